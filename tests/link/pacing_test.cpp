// SPDX-License-Identifier: GPL-3.0-or-later
// Pacing over real UDP on loopback: two senders (the UI thread's paced queue and a worker's
// blocking sender) share one endpoint; each sender's frames arrive whole, in call order, never
// closer than the pause, and the UI thread keeps running while its frames wait.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <thread>

#include "fixtures/FrameReceiver.h"
#include "fixtures/KitLinkRig.h"
#include "link/Crc8.h"
#include "link/Frame.h"
#include "link/FrameSender.h"
#include "link/KitEndpoint.h"

namespace kubrio::link {
namespace {

constexpr std::chrono::milliseconds kPause{100};  // true time
constexpr int kPerSender = 6;

TEST(PacingTest, TwoSendersOverLoopback) {
  test::FrameReceiver kit;
  KitEndpoint endpoint(test::loopbackKit(kit.port()));
  PacedSender ui(endpoint, kPause);
  BlockingSender worker(endpoint, kPause);

  // The UI thread's frames carry sub 0, the worker's sub 1; the payload is the call index.
  std::thread run([&] {
    for (int i = 0; i < kPerSender; ++i) sendFrameByte(worker, CMD_LAB, 1, uint8_t(i));
  });
  for (int i = 0; i < kPerSender; ++i) sendFrameByte(ui, CMD_LAB, 0, uint8_t(i));
  EXPECT_FALSE(ui.isIdle());

  // While the queue drains the event loop keeps turning: a 5 ms timer fires many times.
  int turns = 0;
  QTimer beat;
  QObject::connect(&beat, &QTimer::timeout, [&] { ++turns; });
  beat.start(5);
  ASSERT_TRUE(kit.waitFor(2 * kPerSender, std::chrono::seconds(5)));
  run.join();
  EXPECT_GT(turns, 40) << "the UI thread was blocked while its frames waited";
  EXPECT_TRUE(QTest::qWaitFor([&] { return ui.isIdle(); }, 2000));

  std::vector<test::FrameReceiver::Received> bySender[2];
  for (const auto& f : kit.frames()) {
    ASSERT_EQ(f.bytes.size(), 12u);
    EXPECT_EQ(f.bytes[11], crc8(f.bytes.data(), 11));
    ASSERT_LT(f.sub(), 2);
    bySender[f.sub()].push_back(f);
  }
  for (const auto& frames : bySender) {
    ASSERT_EQ(frames.size(), size_t(kPerSender));
    for (int i = 0; i < kPerSender; ++i) {
      EXPECT_EQ(frames[i].at_(2), i) << "call order";
      if (i > 0) {
        EXPECT_GE(frames[i].at - frames[i - 1].at, kPause) << i;
      }
    }
  }
}

// The quit path: what is still queued leaves, paced, before flushBlocking returns.
TEST(PacingTest, FlushBlockingSendsTheQueue) {
  test::FrameReceiver kit;
  KitEndpoint endpoint(test::loopbackKit(kit.port()));
  PacedSender ui(endpoint, kPause);
  for (int i = 0; i < 3; ++i) sendFrameByte(ui, CMD_CAR, CAR_SUB_STOP, uint8_t(i));
  ui.flushBlocking();
  EXPECT_TRUE(ui.isIdle());
  ASSERT_TRUE(kit.waitFor(3, std::chrono::milliseconds(500)));
  const auto frames = kit.frames();
  for (int i = 1; i < 3; ++i) EXPECT_GE(frames[i].at - frames[i - 1].at, kPause);
}

}  // namespace
}  // namespace kubrio::link
