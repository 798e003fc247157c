// SPDX-License-Identifier: GPL-3.0-or-later
// kitsim's window at true time on the offscreen platform, printed as "name: value":
// - the floor view's paint time with 100 frames/s arriving over loopback, with a fresh trail and
//   with the longest trail the model keeps;
// - under a flood of frames (one thread sending as fast as it can), the longest gap between two
//   paints and how many frames per second were taken meanwhile (alone with --flood, to profile).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include "KitModel.h"
#include "KitSim.h"
#include "KitSimWindow.h"
#include "KitView.h"
#include "SimClock.h"
#include "fixtures/FrameReceiver.h"
#include "kitsim/KitFrames.h"
#include "link/FrameDecoder.h"

using namespace kubrio;
using namespace std::chrono_literals;
namespace kit = test::kit;

namespace {

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Times every paint of the watched widget by delivering it itself.
class PaintTimer : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || inside_) return false;
    inside_ = true;
    const qint64 start = clock_.nsecsElapsed();
    const double cpuStart = threadCpuMs();
    starts_.push_back(start);
    watched->event(event);
    paints_.push_back((clock_.nsecsElapsed() - start) / 1e6);
    cpu_.push_back(threadCpuMs() - cpuStart);
    inside_ = false;
    return true;
  }
  void reset() {
    clock_.start();
    paints_.clear();
    cpu_.clear();
    starts_.clear();
  }
  // Of the wall time, or of the time this thread ran (what the paint itself cost, whatever else
  // the machine was doing).
  double percentile(double p, bool cpu = false) const {
    if (paints_.empty()) return -1;
    std::vector<double> sorted = cpu ? cpu_ : paints_;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * sorted.size()))];
  }
  double worst() const {
    return paints_.empty() ? -1 : *std::max_element(paints_.begin(), paints_.end());
  }
  double longestGapMs() const {
    qint64 worst = 0;
    for (std::size_t i = 1; i < starts_.size(); ++i)
      worst = std::max(worst, starts_[i] - starts_[i - 1]);
    return worst / 1e6;
  }
  std::size_t count() const { return paints_.size(); }

 private:
  QElapsedTimer clock_;
  std::vector<double> paints_;
  std::vector<double> cpu_;
  std::vector<qint64> starts_;
  bool inside_ = false;
};

// Sends drive frames to 127.0.0.1:port from its own thread, `perSecond` of them (0: flat out).
class Sender {
 public:
  Sender(quint16 port, int perSecond) {
    thread_ = std::thread([this, port, perSecond] {
      const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
      sockaddr_in to{};
      to.sin_family = AF_INET;
      to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      to.sin_port = htons(port);
      std::vector<QByteArray> frames;
      for (uint16_t move : {2, 5, 2, 6}) frames.push_back(kit::drive(move, 100, 100));
      auto next = std::chrono::steady_clock::now();
      for (std::size_t i = 0; !stop_; ++i) {
        const QByteArray& f = frames[i % frames.size()];
        ::sendto(fd, f.constData(), static_cast<std::size_t>(f.size()), 0,
                 reinterpret_cast<const sockaddr*>(&to), sizeof to);
        if (perSecond > 0) {
          next += std::chrono::microseconds(1000000 / perSecond);
          std::this_thread::sleep_until(next);
        }
      }
      ::close(fd);
    });
  }
  ~Sender() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct Rig {
  Rig()
      : sim(kitsim::Options{.port = 0, .window = true, .mute = true}, nullptr, model, clock),
        window(nullptr) {
    sim.bind(nullptr);
    window = std::make_unique<kitsim::KitSimWindow>(model, clock, sim, true);
    window->resize(1280, 800);
    window->show();
    window->view()->installEventFilter(&timer);
    // The world's time: real time from `offset` on.
    QObject::connect(&tick, &QTimer::timeout,
                     [this] { clock.setManualMs(offset + real.elapsed()); });
    real.start();
    tick.start(1);
  }
  quint16 port() const { return static_cast<quint16>(sim.address().section(':', -1).toUInt()); }

  kitsim::KitModel model;
  kitsim::SimClock clock{kitsim::SimClock::Kind::Manual};
  kitsim::KitSim sim;
  PaintTimer timer;  // outlives the window it watches
  std::unique_ptr<kitsim::KitSimWindow> window;
  QElapsedTimer real;
  QTimer tick;
  qint64 offset = 0;
};

void printPaints(const char* name, const PaintTimer& t, double seconds) {
  std::printf("kitsim_paint_ms_median_%s: %.2f\n", name, t.percentile(0.5));
  std::printf("kitsim_paint_ms_p99_%s: %.2f\n", name, t.percentile(0.99));
  std::printf("kitsim_paint_ms_worst_%s: %.2f\n", name, t.worst());
  std::printf("kitsim_paint_cpu_ms_median_%s: %.2f\n", name, t.percentile(0.5, true));
  std::printf("kitsim_paint_cpu_ms_p99_%s: %.2f\n", name, t.percentile(0.99, true));
  std::printf("kitsim_paints_per_s_%s: %.1f\n", name, t.count() / seconds);
}

void runSteady(Rig& rig) {
  // 100 frames/s, the trail growing from nothing.
  rig.timer.reset();
  {
    Sender sender(rig.port(), 100);
    test::FrameReceiver::pump(5s);
  }
  printPaints("100fps", rig.timer, 5.0);

  // The same with the longest trail the model keeps: twenty minutes of line following first.
  rig.model.resetCar();
  rig.model.apply(link::decodeFrame(kit::mode(3)), rig.model.nowMs());
  rig.offset = 20 * 60 * 1000;
  rig.model.advanceTo(rig.offset + rig.real.elapsed());
  rig.model.apply(link::decodeFrame(kit::mode(2)), rig.model.nowMs());
  std::printf("kitsim_trail_points: %zu\n", rig.model.trail().size());
  rig.timer.reset();
  {
    Sender sender(rig.port(), 100);
    test::FrameReceiver::pump(5s);
  }
  printPaints("100fps_full_trail", rig.timer, 5.0);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  Rig rig;
  test::FrameReceiver::pump(300ms);
  const bool floodOnly = argc > 1 && std::string_view(argv[1]) == "--flood";
  if (!floodOnly) runSteady(rig);

  // A flood: the window must keep painting at its rate.
  rig.timer.reset();
  const qint64 before = rig.sim.Received();
  {
    Sender sender(rig.port(), 0);
    test::FrameReceiver::pump(3s);
  }
  std::printf("kitsim_flood_frames_taken_per_s: %.0f\n", (rig.sim.Received() - before) / 3.0);
  std::printf("kitsim_flood_longest_paint_gap_ms: %.1f\n", rig.timer.longestGapMs());
  std::printf("kitsim_flood_paints_per_s: %.1f\n", rig.timer.count() / 3.0);
  return 0;
}
