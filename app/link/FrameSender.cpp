// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/FrameSender.h"

#include <thread>

#include "link/KitEndpoint.h"

namespace kubrio::link {

// Hands frames to the endpoint with a pause after each successful send. BlockingSender sleeps in
// the caller's thread, while PacedSender lets a timer run the pause and queues what arrives
// meanwhile. There pausing_ and the queue together decide whether a frame leaves now, and
// pauseOver moves the queue on and reports idle.
BlockingSender::BlockingSender(KitEndpoint& endpoint, std::chrono::milliseconds pause)
    : endpoint_(endpoint), pause_(pause) {}

bool BlockingSender::send(const Frame& frame) {
  // Held through the sleep too, or a second thread could send within the pause.
  std::lock_guard lock(mutex_);
  if (!endpoint_.send(frame.data(), frame.size())) return false;
  std::this_thread::sleep_for(pause_);
  return true;
}

PacedSender::PacedSender(KitEndpoint& endpoint, std::chrono::milliseconds pause, QObject* parent)
    : QObject(parent), endpoint_(endpoint), pause_(pause) {
  pauseTimer_.setSingleShot(true);
  pauseTimer_.setTimerType(Qt::PreciseTimer);
  connect(&pauseTimer_, &QTimer::timeout, this, &PacedSender::pauseOver);
}

bool PacedSender::send(const Frame& frame) {
  if (isIdle()) return transmit(frame);
  queue_.push_back(frame);
  // True means queued here; if the later send fails, the caller is not told.
  return true;
}

bool PacedSender::transmit(const Frame& frame) {
  if (!endpoint_.send(frame.data(), frame.size())) return false;
  lastSent_.start();
  pausing_ = true;
  pauseTimer_.start(pause_);
  return true;
}

std::chrono::nanoseconds PacedSender::pauseLeft() const {
  return std::chrono::nanoseconds(pause_) - std::chrono::nanoseconds(lastSent_.nsecsElapsed());
}

void PacedSender::pauseOver() {
  // A precise timer may still wake a little early; never let two frames come closer.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(pauseLeft());
  // Rounding up matters: 0.3 ms left becomes 1 ms, where truncation would give 0 and release the
  // next frame early.
  if (left.count() > 0) {
    pauseTimer_.start(left);
    return;
  }
  pausing_ = false;
  // A successful transmit sets pausing_, which ends the loop after one frame.
  while (!queue_.empty() && !pausing_) {
    const Frame next = queue_.front();
    queue_.pop_front();
    transmit(next);  // a failed send is dropped without a pause, like the blocking form
  }
  if (isIdle()) emit idle();
}

void PacedSender::flushBlocking() {
  if (pausing_) {
    // Stopped so that pauseOver does not fire later for a pause slept through here; idle() is not
    // emitted on this path.
    pauseTimer_.stop();
    const auto left = pauseLeft();
    if (left.count() > 0) std::this_thread::sleep_for(left);
    pausing_ = false;
  }
  while (!queue_.empty()) {
    const Frame next = queue_.front();
    queue_.pop_front();
    if (endpoint_.send(next.data(), next.size())) std::this_thread::sleep_for(pause_);
  }
}

}  // namespace kubrio::link
