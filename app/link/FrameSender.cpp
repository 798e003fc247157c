#include "link/FrameSender.h"

#include <thread>

#include "link/KitEndpoint.h"

namespace kubrio::link {

BlockingSender::BlockingSender(KitEndpoint& endpoint, std::chrono::milliseconds pause)
    : endpoint_(endpoint), pause_(pause) {}

bool BlockingSender::send(const Frame& frame) {
  std::lock_guard lock(mutex_);
  if (!endpoint_.Send(frame.data(), frame.size())) return false;
  std::this_thread::sleep_for(pause_);
  return true;
}

PacedSender::PacedSender(KitEndpoint& endpoint, std::chrono::milliseconds pause, QObject* parent)
    : QObject(parent), endpoint_(endpoint), pause_(pause) {
  pauseTimer_.setSingleShot(true);
  pauseTimer_.setTimerType(Qt::PreciseTimer);
  connect(&pauseTimer_, &QTimer::timeout, this, &PacedSender::PauseOver);
}

bool PacedSender::send(const Frame& frame) {
  if (IsIdle()) return Transmit(frame);
  queue_.push_back(frame);
  return true;
}

bool PacedSender::Transmit(const Frame& frame) {
  if (!endpoint_.Send(frame.data(), frame.size())) return false;
  lastSent_.start();
  pausing_ = true;
  pauseTimer_.start(pause_);
  return true;
}

std::chrono::nanoseconds PacedSender::PauseLeft() const {
  return std::chrono::nanoseconds(pause_) - std::chrono::nanoseconds(lastSent_.nsecsElapsed());
}

void PacedSender::PauseOver() {
  // A precise timer may still wake a little early; never let two frames come closer.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(PauseLeft());
  if (left.count() > 0) {
    pauseTimer_.start(left);
    return;
  }
  pausing_ = false;
  while (!queue_.empty() && !pausing_) {
    const Frame next = queue_.front();
    queue_.pop_front();
    Transmit(next);  // a failed send is dropped without a pause, like the blocking form
  }
  if (IsIdle()) emit Idle();
}

void PacedSender::FlushBlocking() {
  if (pausing_) {
    pauseTimer_.stop();
    const auto left = PauseLeft();
    if (left.count() > 0) std::this_thread::sleep_for(left);
    pausing_ = false;
  }
  while (!queue_.empty()) {
    const Frame next = queue_.front();
    queue_.pop_front();
    if (endpoint_.Send(next.data(), next.size())) std::this_thread::sleep_for(pause_);
  }
}

}  // namespace kubrio::link
