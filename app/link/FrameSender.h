// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <deque>
#include <mutex>

#include "link/Frame.h"

namespace kubrio::link {

class KitEndpoint;

// One sender: its frames reach the kit in call order, never closer than the frame pause.
class FrameSender {
 public:
  virtual ~FrameSender() = default;
  virtual bool send(const Frame& frame) = 0;
};

// For worker threads: sends at once, then blocks the calling thread for the pause.
// A failed send returns false without pausing.
class BlockingSender final : public FrameSender {
 public:
  BlockingSender(KitEndpoint& endpoint, std::chrono::milliseconds pause);
  bool send(const Frame& frame) override;

 private:
  KitEndpoint& endpoint_;
  std::chrono::milliseconds pause_;
  std::mutex mutex_;  // keeps the order and the pause when two threads share one sender
};

// For the UI thread, which must never sleep: a frame leaves at once when the sender is idle,
// otherwise it waits in a queue and leaves when the previous frame's pause has passed.
// idle() tells when every queued frame has left and its pause is over.
class PacedSender final : public QObject, public FrameSender {
  Q_OBJECT
 public:
  PacedSender(KitEndpoint& endpoint, std::chrono::milliseconds pause, QObject* parent = nullptr);

  bool send(const Frame& frame) override;
  bool isIdle() const { return queue_.empty() && !pausing_; }
  std::size_t pendingCount() const { return queue_.size(); }
  // Sends what is still queued, blocking, keeping the pacing; used when the program quits.
  void flushBlocking();

 signals:
  void idle();

 private:
  bool transmit(const Frame& frame);
  void pauseOver();
  std::chrono::nanoseconds pauseLeft() const;

  KitEndpoint& endpoint_;
  std::chrono::milliseconds pause_;
  std::deque<Frame> queue_;
  bool pausing_ = false;
  QElapsedTimer lastSent_;
  QTimer pauseTimer_;
};

}  // namespace kubrio::link
