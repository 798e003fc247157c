// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUdpSocket>
#include <chrono>
#include <cmath>

#include "KitModel.h"
#include "KitSim.h"
#include "KitSimWindow.h"
#include "KitView.h"
#include "SimClock.h"
#include "TonePlayer.h"
#include "fixtures/FrameReceiver.h"
#include "kitsim/KitFrames.h"

namespace kubrio::kitsim {
namespace {

namespace kit = test::kit;
using namespace std::chrono_literals;

const QColor kCarBody(0x1E, 0x5F, 0xD0);

// Centre of the pixels painted in the car's body colour; (-1, -1) when there are none.
QPointF carCentreInPicture(const QImage& picture) {
  double sx = 0;
  double sy = 0;
  int n = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (picture.pixelColor(x, y) == kCarBody) {
        sx += x;
        sy += y;
        ++n;
      }
    }
  }
  return n == 0 ? QPointF(-1, -1) : QPointF(sx / n, sy / n);
}

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// The window on the offscreen platform, listening on a loopback port, its time set by the test.
struct WindowRig {
  WindowRig() : sim(Options{.port = 0, .window = true, .mute = true}, nullptr, model, clock) {
    QString problem;
    EXPECT_TRUE(sim.bind(&problem)) << problem.toStdString();
    window = std::make_unique<KitSimWindow>(model, clock, sim, true);
    window->resize(1000, 700);
    window->show();
    EXPECT_TRUE(sender.bind(QHostAddress::LocalHost, 0));
  }
  quint16 port() const { return static_cast<quint16>(sim.address().section(':', -1).toUInt()); }
  // Sends one datagram at simulated time atMs and waits until the simulator has taken it.
  bool send(qint64 atMs, const QByteArray& datagram) {
    clock.setManualMs(atMs);
    const qint64 before = sim.Received();
    sender.writeDatagram(datagram, QHostAddress::LocalHost, port());
    return test::waitUntil([&] { return sim.Received() > before; }, 5s);
  }
  QImage picture(qint64 atMs) {
    clock.setManualMs(atMs);
    window->refresh();
    return window->view()->grab().toImage();
  }

  KitModel model;
  SimClock clock{SimClock::Kind::Manual};
  KitSim sim;
  std::unique_ptr<KitSimWindow> window;
  QUdpSocket sender;
};

struct Recorded {
  qint64 atMs;
  QByteArray datagram;
};

TEST(KitSimWindow, DrawsTheCarWhereTheRecordedFramesDroveIt) {
  WindowRig rig;
  const Pose start = rig.model.carPose();
  // Explorer, manual mode, forward-left for 1.5 s at speed 100 and curve 100 (an arc of radius
  // 0.15 m, 3 rad), then stop; a bad frame in between changes nothing.
  const std::vector<Recorded> recorded = {
      {0, kit::context(link::KBRIO_EXPLORADOR)},
      {0, kit::mode(2)},
      {0, kit::drive(5, 100, 100)},
      {800, kit::badCrc(kit::drive(2, 100, 100))},
      {1500, kit::drive(0, 100, 100)},
  };
  for (const Recorded& r : recorded) ASSERT_TRUE(rig.send(r.atMs, r.datagram));

  const QImage picture = rig.picture(2500);
  const QPointF expected(start.x + 0.15 * std::sin(3.0), start.y + 0.15 * (1 - std::cos(3.0)));
  KitView* view = rig.window->view();
  const double scale = view->floorRect().width() / Floor::kWidthM;
  // Within 2 cm: the body is drawn around the axle; the arrow on it takes a little off its front.
  EXPECT_LT(distance(carCentreInPicture(picture), view->floorToView(expected)), 0.02 * scale)
      << "car drawn at " << carCentreInPicture(picture).x() << ","
      << carCentreInPicture(picture).y();

  const QStringList lines = rig.window->findChild<QPlainTextEdit*>(QStringLiteral("MemoKitSim"))
                                ->toPlainText()
                                .split('\n');
  ASSERT_EQ(lines.size(), static_cast<int>(recorded.size()));
  EXPECT_TRUE(lines[3].contains(QStringLiteral("CRC ERRADO"))) << lines[3].toStdString();

  // Back to the start: drawn there.
  rig.window->findChild<QPushButton*>(QStringLiteral("BtSimReset"))->click();
  EXPECT_LT(distance(carCentreInPicture(rig.picture(2600)), view->floorToView(start.point())),
            0.02 * scale);
  EXPECT_EQ(rig.model.trail().size(), 1u);
}

// The buzzer's tone without any audio device: exactly the note's length, flipping at its pitch.
TEST(ToneSource, SquareWaveOfTheNoteForItsLength) {
  QAudioFormat format;
  format.setSampleRate(8000);
  format.setChannelCount(1);
  format.setSampleFormat(QAudioFormat::Int16);
  ToneSource tone;
  tone.begin(format, 1000, 250);  // 2000 frames, 8 per period
  QByteArray pcm;
  char buffer[1000];
  for (qint64 n; (n = tone.read(buffer, sizeof buffer)) > 0;) pcm.append(buffer, n);
  ASSERT_EQ(pcm.size(), 2000 * 2);
  const auto* samples = reinterpret_cast<const qint16*>(pcm.constData());
  int flips = 0;
  for (int i = 1; i < 2000; ++i) flips += (samples[i] > 0) != (samples[i - 1] > 0);
  EXPECT_EQ(flips, 2 * 250 - 1);  // two per period, 250 periods
  EXPECT_GT(samples[0], 0);
}

}  // namespace
}  // namespace kubrio::kitsim
