// SPDX-License-Identifier: GPL-3.0-or-later
// Main screen figures at true time against a loopback kit, printed as "name: value":
// - the longest stall of the UI thread's event loop while a stopped car streams stop packets
//   for 5 s, and while 50 frames wait in the paced queue;
// - stop packets per second heard by the kit in that state.
// The start-up of the real program is timed by ui_bench.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "fixtures/KitLinkRig.h"
#include "link/FrameSender.h"
#include "link/KitLink.h"
#include "link/KitSession.h"
#include "shell/MainWindow.h"
#include "store/DataModule.h"

using namespace kubrio;
using namespace std::chrono_literals;

namespace {

// Longest gap between turns of the event loop, seen by a 1 ms timer.
class StallProbe {
 public:
  StallProbe() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const qint64 now = clock_.nsecsElapsed();
      worst_ = std::max(worst_, now - last_);
      last_ = now;
    });
    timer_.setTimerType(Qt::PreciseTimer);
  }
  void start() {
    clock_.start();
    last_ = 0;
    worst_ = 0;
    timer_.start(1);
  }
  double stopMs() {
    timer_.stop();
    return worst_ / 1e6;
  }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0;
  qint64 worst_ = 0;
};

std::unique_ptr<link::KitLink> makeLink(uint16_t kitPort) {
  return std::make_unique<link::KitLink>(test::loopbackKit(kitPort), link::Timing{}, nullptr,
                                         QStringLiteral("KBRIO-BENCH"));
}

int runStreams() {
  test::FrameReceiver kit;
  QTemporaryDir dir;
  store::DataModule db(dir.path().toStdString());
  auto kitLink = makeLink(kit.port());
  auto main = std::make_unique<shell::MainWindow>(*kitLink, &db);
  main->show();
  QCoreApplication::processEvents();
  main->refreshKitLink();

  // The explorer with the car started and nothing pressed.
  main->openMenuEntry(shell::EXPLORADOR);
  test::StoppedCar standIn(main->session());  // for a build whose car pages are not there yet
  auto* start = main->findChild<QAbstractButton*>(QStringLiteral("SwCarStart"));
  if (start) {
    start->setChecked(true);
  } else {
    main->session().activity = link::KBRIO_EXPLORADOR;
    main->session().carTarget = &standIn;
  }
  test::FrameReceiver::pump(1s);  // announcement and mode frames out of the way
  kit.clear();

  StallProbe probe;
  probe.start();
  test::FrameReceiver::pump(5s);
  const double streamStall = probe.stopMs();
  int stops = 0;
  for (const auto& f : kit.frames())
    if (test::isDrive(link::decodeFrame(f.bytes.data(), f.bytes.size()), 0)) ++stops;
  main->session().carTarget = nullptr;

  // Link down, then 50 frames at once into the paced queue.
  main->enableKitLink(false);
  test::FrameReceiver::pump(300ms);
  probe.start();
  for (int i = 0; i < 50; ++i)
    link::sendFrameByte(main->sender(), link::CMD_LAB, link::LAB_SUB_STOP, uint8_t(i));
  QElapsedTimer drain;
  drain.start();
  test::waitUntil([&] { return main->sender().isIdle(); }, 10s);
  const double queueStall = probe.stopMs();

  std::printf("shell_ui_stall_stop_stream_ms: %.1f\n", streamStall);
  std::printf("shell_stop_packets_per_s: %.2f\n", stops / 5.0);
  std::printf("shell_ui_stall_50_queued_ms: %.1f\n", queueStall);
  std::printf("shell_50_queued_drain_s: %.2f\n", drain.elapsed() / 1000.0);
  main.reset();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  return runStreams();
}
