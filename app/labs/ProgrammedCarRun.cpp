// SPDX-License-Identifier: GPL-3.0-or-later
#include "labs/ProgrammedCarRun.h"

#include <QCoreApplication>
#include <exception>

#include "link/KitSession.h"

namespace kubrio::labs {

ProgrammedCarRun::ProgrammedCarRun(link::KitSession& session, link::KitEndpoint& endpoint,
                                   const link::Timing& timing)
    : session_(session), sender_(endpoint, timing.framePause), timing_(timing) {}

ProgrammedCarRun::~ProgrammedCarRun() { end(); }

void ProgrammedCarRun::end() {
  interrupt();
  if (worker_.joinable()) worker_.join();
}

bool ProgrammedCarRun::busy() const {
  std::lock_guard lock(mutex_);
  return running_;
}

void ProgrammedCarRun::interrupt() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
}

bool ProgrammedCarRun::stopping() const {
  std::lock_guard lock(mutex_);
  return stop_;
}

bool ProgrammedCarRun::start(StepSource source, Done done, StepStarted started) {
  {
    std::lock_guard lock(mutex_);
    if (running_) return false;
    running_ = true;
    stop_ = false;
  }
  if (worker_.joinable()) worker_.join();  // the last run has ended; reap its thread
  session_.progCarRunning = true;
  worker_ = std::thread([this, source = std::move(source), done = std::move(done),
                         started = std::move(started)] {
    std::string error;
    try {
      runSteps(source, started);
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
      error = QCoreApplication::translate("ProgrammedCarRun", "Erro desconhecido").toStdString();
    }
    // A failed step must not leave the lab locked: the flag clears on every way out.
    session_.progCarRunning = false;
    {
      std::lock_guard lock(mutex_);
      running_ = false;
    }
    if (done) done(error);
  });
  return true;
}

void ProgrammedCarRun::runSteps(const StepSource& source, const StepStarted& started) {
  // The rows are read at once and the result closed, so the connection lock is not held
  // while the car drives.
  const std::vector<ProgrammedCarStep> steps = source();
  for (const ProgrammedCarStep& step : steps) {
    if (stopping()) return;
    if (started) started(step.event);
    runStep(step);
    if (!waitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(1))) return;
  }
}

void ProgrammedCarRun::runStep(const ProgrammedCarStep& step) {
  link::DrivePacket packet;
  packet.command = step.move;
  packet.speed = step.speed;
  packet.curve = step.curve;
  session_.sendCarPacket(sender_, packet);
  const auto start = std::chrono::steady_clock::now();
  waitUntil(start + timing_.progCarUnit * static_cast<int>(step.time));
  // Also when interrupted: the car must not be left driving.
  packet.command = 0;
  session_.sendCarPacket(sender_, packet);
}

bool ProgrammedCarRun::waitUntil(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  return !wake_.wait_until(lock, deadline, [this] { return stop_; });
}

}  // namespace kubrio::labs
