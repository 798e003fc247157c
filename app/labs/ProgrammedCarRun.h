// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/FrameSender.h"
#include "link/Timing.h"
#include "store/RowId.h"

namespace kubrio::link {
class KitSession;
class KitEndpoint;
}  // namespace kubrio::link

namespace kubrio::labs {

// One step of a programmed-car lab as read from its event row, cut to the fields' widths.
struct ProgrammedCarStep {
  store::RowId event = 0;  // the event row it was read from
  uint8_t order = 0;
  uint16_t move = 0;
  uint16_t speed = 0;
  uint16_t curve = 0;
  uint8_t time = 0;  // units of Timing::progCarUnit
};

// The programmed-car run on its own worker thread and its own blocking sender, so the window
// never waits for a step. The worker gets its inputs when it starts and works on its own copy:
// it reads no widget and nothing the activity changes. It owns the drive packet while
// progCarRunning is set. End (and the destructor) cuts the step short, lets its stop packet go and
// joins the worker.
class ProgrammedCarRun {
 public:
  // Reads the steps on the worker; may throw.
  using StepSource = std::function<std::vector<ProgrammedCarStep>()>;
  // Called on the worker when the run has ended; error is empty on success.
  using Done = std::function<void(const std::string& error)>;
  // Called on the worker as each step starts, with the id of its event: the page finds the row
  // by id, so a list that changed meanwhile is never lit at the wrong row.
  using StepStarted = std::function<void(store::RowId event)>;

  ProgrammedCarRun(link::KitSession& session, link::KitEndpoint& endpoint,
                   const link::Timing& timing);
  ~ProgrammedCarRun();
  ProgrammedCarRun(const ProgrammedCarRun&) = delete;
  ProgrammedCarRun& operator=(const ProgrammedCarRun&) = delete;

  // Sets progCarRunning and starts the worker; false when a run is still going on.
  bool start(StepSource source, Done done, StepStarted started = {});
  bool busy() const;
  // The user's "STOP": like End, but returns at once; the run's Done still comes.
  void requestStop() { interrupt(); }
  // Ends a run in progress: the step's wait is cut short, its stop packet sent, no further step
  // started, and the worker joined before this returns. Nothing when no run is going on.
  void end();

 private:
  void interrupt();
  bool stopping() const;
  void runSteps(const StepSource& source, const StepStarted& started);
  void runStep(const ProgrammedCarStep& step);
  // Waits until the deadline; false when interrupted first.
  bool waitUntil(std::chrono::steady_clock::time_point deadline);

  link::KitSession& session_;
  link::BlockingSender sender_;
  link::Timing timing_;
  std::thread worker_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool running_ = false;
};

}  // namespace kubrio::labs
