// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "link/Frame.h"
#include "link/KitSession.h"
#include "link/KitVocabulary.h"
#include "store/LabStore.h"

namespace kubrio::link {
class KitSession;
}

namespace kubrio::labs {

using link::LabMode;
using enum link::LabMode;
using link::kLedColorCount;
using link::kLedColorItems;
using link::kLedColorNames;
using link::kMoveCount;
using link::kMoveNames;
using link::kNoteCount;
using link::kNoteNames;

// The buzzer and LED lab player. Update runs on every control-loop tick while a buzzer or LED
// lab is active; everything goes out through the UI thread's sender. A starting play sends one
// event frame per tick (the loop ticks again only once the last frame's pause has passed, as a
// blocking sender would), so the page can tell how far the sending is, and leaving or quitting
// drops the frames not sent yet instead of waiting for them.
class LabPlayer final : public link::TickTarget {
 public:
  using Clock = std::chrono::steady_clock;
  // The events of the open lab file, in their order.
  using LoadEvents = std::function<std::vector<store::LabEvent>()>;
  // The play (or loop) switch changed: the page shows it.
  using Switched = std::function<void(bool on)>;

  // `kind`: the lab's KitContext (5 buzzer, 6 LED), which says how an event goes to the kit.
  LabPlayer(link::KitSession& session, int kind, LoadEvents loadEvents, Switched playChanged,
            Switched loopChanged);
  // Told after each event frame and after the start frame, so the page follows the kit at once.
  void setOnSent(std::function<void()> sent) { sent_ = std::move(sent); }

  void playOnce();
  void playLoop();
  void setLabMode(bool playing);
  void exit();
  void update() override;
  // One event played on its own: a play of that one event, shown and stopped like any play.
  // It ends without a stop frame, as the kit's single play does. Ignored while a play runs.
  void playEvent(const store::LabEvent& event);

  LabMode mode() const { return mode_; }
  LabMode lastMode() const { return lastMode_; }
  bool looping() const { return looping_; }
  // A play (of the lab or of one event) is under way, from the click to its stop frame.
  bool busy() const { return playing_ || lastMode_ != MLAB_MODE_STOP || sending_; }
  bool playingOneEvent() const { return single_; }
  // The event frames of a starting play are going out: `eventsSent()` of `eventsToSend()`.
  bool sending() const { return sending_; }
  std::size_t eventsSent() const { return next_; }
  std::size_t eventsToSend() const { return pending_.size(); }
  // When the start frame left: the kit's pass begins there. Empty until it has left.
  std::optional<Clock::time_point> kitStartedAt() const { return kitStartedAt_; }
  // When the time-out counts from: after the start frame's pause, as with a blocking sender.
  Clock::time_point startedAt() const { return startedAt_; }

  // An event of a `kind` lab as the kit receives it: its order as id, the kit device of the
  // buzzer or of its LED colour, its time, and the tone of its note or its blink code.
  static link::LabEventPayload payloadOf(int kind, const store::LabEvent& event);

  static bool timedOut(Clock::time_point start, uint32_t timeoutMs,
                       Clock::time_point now = Clock::now());

  // Note index to tone in Hz. An index outside 0..23 is clamped to the table: below 0 plays
  // the lowest note (535 Hz), above 23 the highest (1970 Hz).
  static uint16_t noteFrequency(int note);
  // LED colour index to kit device: 1 green (5), 2 yellow (4), anything else red (3).
  static uint8_t ledDevice(int color);
  static QString noteText(int note);    // "535Hz"
  static QString blinkText(int blink);  // "OFF", "1,5Hz", "10,0Hz", "ON"

 private:
  LabMode modeFor(bool playing) const;
  // Sends the next event frame of the starting play; false once there is none left to send.
  bool sendNextEvent();
  void sendStop();

  link::KitSession& session_;
  int kind_;
  LoadEvents loadEvents_;
  Switched playChanged_;
  Switched loopChanged_;
  std::function<void()> sent_;
  bool playing_ = false;
  bool looping_ = false;
  bool single_ = false;
  LabMode mode_ = MLAB_MODE_STOP;
  LabMode lastMode_ = MLAB_MODE_STOP;
  // The starting play's event frames and how many have gone.
  bool sending_ = false;
  std::vector<link::LabEventPayload> pending_;
  std::size_t next_ = 0;
  std::optional<Clock::time_point> kitStartedAt_;
  Clock::time_point startedAt_{};
  uint32_t totalMs_ = 0;
  // The start frame's pause is still running on the tick that sent it: the next tick re-stamps
  // startedAt_, so the time-out counts from the end of that pause, as with a blocking sender.
  bool startStampDue_ = false;
};

}  // namespace kubrio::labs
