// SPDX-License-Identifier: GPL-3.0-or-later
// Car driving figures at true time, printed as "name: value":
// - pad press to drive frame arrival at a loopback kit, while stop packets stream;
// - the longest stall of the UI thread while driving with the claw and arm moving.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <random>

#include "car/ArmPanel.h"
#include "car/CarActivityPage.h"
#include "car/MotorPanel.h"
#include "car/PadPanel.h"
#include "fixtures/KitLinkRig.h"

using namespace kubrio;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// The car activity page with its panels on the kit link rig at true time.
struct Bench : test::KitLinkRig {
  QWidget window;
  car::CarActivityPage* page = nullptr;
  car::PadPanel* pad = nullptr;

  Bench() : KitLinkRig(link::Timing{}) {
    page = new car::CarActivityPage(session, loop, timing);
    pad = page->findChild<car::PadPanel*>();
    QObject::connect(page, &car::CarActivityPage::activityPageRequested,
                     [this] { page->onPageShown(); });
    QObject::connect(page, &car::CarActivityPage::barsRequested, [this](bool carBars) {
      if (carBars) pad->setFixedHeight(300);  // 60% of a 500-high window
    });
    auto* col = new QVBoxLayout(&window);
    col->addWidget(page);
    window.resize(480, 900);
    window.show();
    linkUp();
    page->prepareForEntry();
    page->enterCarActivity(0);
    test::FrameReceiver::pump(300ms);
    find<QAbstractButton>("SwCarStart")->click();
    test::FrameReceiver::pump(1300ms);  // past the start switch's re-arms
  }
  ~Bench() {
    loop.setLinkState(link::LinkState::Down);
    delete page;
  }
  template <typename T = QWidget>
  T* find(const char* name) {
    return window.findChild<T*>(QString::fromLatin1(name));
  }

  // The arrival of the first drive packet with movement `move` from frame `from` on.
  bool waitDrive(std::size_t from, int move, Clock::time_point& at) {
    const auto f =
        test::waitFrame(rx, from, [move](const auto& d) { return test::isDrive(d, move); });
    if (f) at = f->at;
    return f.has_value();
  }
};

void padLatency() {
  Bench b;
  auto* fwd = b.find("BtFrente");
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> phase(0, 120);
  std::vector<double> ms;
  for (int i = 0; i < 50; ++i) {
    test::FrameReceiver::pump(std::chrono::milliseconds(phase(rng)));
    const std::size_t from = b.rx.count();
    const auto pressed = Clock::now();
    QTest::mousePress(fwd, Qt::LeftButton);
    Clock::time_point at;
    if (!b.waitDrive(from, 2, at)) {
      std::printf("car_pad_latency_error: no drive frame\n");
      return;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(at - pressed).count());
    QTest::mouseRelease(fwd, Qt::LeftButton);
    b.waitDrive(b.rx.count(), 0, at);
  }
  std::sort(ms.begin(), ms.end());
  std::printf("car_pad_to_frame_median_ms: %.1f\n", ms[ms.size() / 2]);
  std::printf("car_pad_to_frame_worst_ms: %.1f\n", ms.back());
}

void uiStall() {
  Bench b;
  auto* claw = b.find<QAbstractButton>("SwCarGarra");
  auto* af = b.find<QSlider>("TrackBarAF");
  auto* sd = b.find<QSlider>("TrackBarSD");
  auto* fwd = b.find("BtFrente");

  // A fast probe timer: any gap beyond its interval is time the UI thread could not run.
  QElapsedTimer since;
  qint64 worstGapNs = 0;
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (since.isValid()) worstGapNs = std::max(worstGapNs, since.nsecsElapsed());
    since.restart();
  });
  int step = 0;
  QTimer mover;
  QObject::connect(&mover, &QTimer::timeout, [&] {
    ++step;
    const int v = step % 40;
    af->setValue(85 + v);
    sd->setValue(15 + v);
  });
  probe.start(2);
  mover.start(20);

  claw->click();  // servo mode: arm and claw frames as the sliders move
  test::FrameReceiver::pump(2000ms);
  claw->click();  // back to the pad: press and release forward while stop packets stream
  for (int i = 0; i < 10; ++i) {
    QTest::mousePress(fwd, Qt::LeftButton);
    test::FrameReceiver::pump(120ms);
    QTest::mouseRelease(fwd, Qt::LeftButton);
    test::FrameReceiver::pump(80ms);
  }
  probe.stop();
  mover.stop();
  std::printf("car_ui_longest_stall_ms: %.1f\n", std::max<double>(0, worstGapNs / 1e6 - 2.0));
  std::printf("car_frames_during_stall_run: %zu\n", b.rx.count());
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  padLatency();
  uiStall();
  return 0;
}
