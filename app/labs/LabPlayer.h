#pragma once

#include <QString>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>

#include "link/Frame.h"
#include "link/KitSession.h"
#include "link/KitVocabulary.h"

namespace kubrio::link {
class FrameSender;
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
// lab is active; everything goes out through the UI thread's sender.
class LabPlayer final : public link::TickTarget {
 public:
  using Clock = std::chrono::steady_clock;
  // Sends every event of the open lab file and sets `totalMs` to their total duration.
  using SendEvents = std::function<void(uint32_t& totalMs)>;
  // The play (or loop) switch changed: the page shows it.
  using Switched = std::function<void(bool on)>;

  LabPlayer(link::FrameSender& sender, SendEvents sendEvents, Switched playChanged,
            Switched loopChanged);

  void playOnce();
  void playLoop();
  void setLabMode(bool playing);
  void exit();
  void update() override;
  void playEvent(const link::LabEventPayload& event);

  LabMode mode() const { return mode_; }
  LabMode lastMode() const { return lastMode_; }
  bool looping() const { return looping_; }
  // When the kit was told to play: the time-out counts from here.
  Clock::time_point startedAt() const { return startedAt_; }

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

  link::FrameSender& sender_;
  SendEvents sendEvents_;
  Switched playChanged_;
  Switched loopChanged_;
  bool playing_ = false;
  bool looping_ = false;
  LabMode mode_ = MLAB_MODE_STOP;
  LabMode lastMode_ = MLAB_MODE_STOP;
  Clock::time_point startedAt_{};
  uint32_t totalMs_ = 0;
  // The start frame waits behind the event frames in the paced queue; the control loop's
  // next tick comes only once they have all left, so that tick re-stamps startedAt_ and the
  // time-out counts from the start frame, as it would with a blocking sender.
  bool startStampDue_ = false;
};

}  // namespace kubrio::labs
