#include "labs/ProgCarRun.h"

#include <exception>

#include "link/KitSession.h"

namespace kubrio::labs {

TProgCarRun::TProgCarRun(link::KitSession& session, link::KitEndpoint& endpoint,
                         const link::Timing& timing)
    : session_(session), sender_(endpoint, timing.framePause), timing_(timing) {}

TProgCarRun::~TProgCarRun() { End(); }

void TProgCarRun::End() {
  Interrupt();
  if (worker_.joinable()) worker_.join();
}

bool TProgCarRun::Busy() const {
  std::lock_guard lock(mutex_);
  return running_;
}

void TProgCarRun::Interrupt() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
}

bool TProgCarRun::Stopping() const {
  std::lock_guard lock(mutex_);
  return stop_;
}

bool TProgCarRun::Start(StepSource source, Done done, StepStarted started) {
  {
    std::lock_guard lock(mutex_);
    if (running_) return false;
    running_ = true;
    stop_ = false;
  }
  if (worker_.joinable()) worker_.join();  // the last run has ended; reap its thread
  session_.FlagPlayAll = true;
  worker_ = std::thread([this, source = std::move(source), done = std::move(done),
                         started = std::move(started)] {
    std::string error;
    try {
      PlayProgCar(source, started);
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
      error = "Erro desconhecido";
    }
    // A failed step must not leave the lab locked: the flag clears on every way out.
    session_.FlagPlayAll = false;
    {
      std::lock_guard lock(mutex_);
      running_ = false;
    }
    if (done) done(error);
  });
  return true;
}

void TProgCarRun::PlayProgCar(const StepSource& source, const StepStarted& started) {
  // The rows are read at once and the result closed, so the connection lock is not held
  // while the car drives.
  const std::vector<TProgCarStep> steps = source();
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (Stopping()) return;
    if (started) started(i);
    RunProgCarStep(steps[i]);
    if (!WaitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(1))) return;
  }
}

void TProgCarRun::RunProgCarStep(const TProgCarStep& step) {
  link::TPackCar packet;
  packet.command = step.mov;
  packet.speed = step.vel;
  packet.curve = step.curve;
  session_.ProgCarTime = step.time;
  session_.SendCarPacket(sender_, packet);
  const auto start = std::chrono::steady_clock::now();
  WaitUntil(start + timing_.progCarUnit * static_cast<int>(step.time));
  // Also when interrupted: the car must not be left driving.
  packet.command = 0;
  session_.SendCarPacket(sender_, packet);
}

bool TProgCarRun::WaitUntil(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  return !wake_.wait_until(lock, deadline, [this] { return stop_; });
}

}  // namespace kubrio::labs
