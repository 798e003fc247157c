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

// Sends every event of the open lab file and sets tEvt to their total duration in ms.
using FnCallbackEvts = std::function<void(uint32_t& tEvt)>;
using FnCallbackPlay = std::function<void(bool state)>;

// The buzzer and LED lab player. Update runs on every control-loop tick while a buzzer or LED
// lab is active; everything goes out through the UI thread's sender.
class LabPlayer final : public link::TickTarget {
 public:
  using Clock = std::chrono::steady_clock;

  LabPlayer(link::FrameSender& UDP, FnCallbackEvts SendEvents, FnCallbackPlay SetBtPlay,
            FnCallbackPlay SetBtPlayLoop);

  void playOnce();
  void playLoop();
  void setLabMode(bool playing);
  void exit();
  void update() override;
  void playEvent(const link::LabEventPayload& evt);

  static bool timeoutCheck(Clock::time_point tIni, uint32_t timeoutMs,
                           Clock::time_point now = Clock::now());

  // Note index to tone in Hz. An index outside 0..23 is clamped to the table: below 0 plays
  // the lowest note (535 Hz), above 23 the highest (1970 Hz).
  static uint16_t calcBuzFreq(int value);
  // LED colour index to kit device: 1 green (5), 2 yellow (4), anything else red (3).
  static uint8_t ledSelect(int idx);
  static QString updateLbBuzFreq(int value);  // "535Hz"
  static QString updateLbLedFreq(int value);  // "OFF", "1,5Hz", "10,0Hz", "ON"

  bool FlagPlay = false;
  bool FlagLoop = false;
  LabMode labMode = MLAB_MODE_STOP;
  LabMode lastLabMode = MLAB_MODE_STOP;
  Clock::time_point tIni{};
  uint32_t timeoutEvt = 0;

 private:
  LabMode modeFor(bool playing) const;

  link::FrameSender& udpSrv;
  FnCallbackEvts sendAllEvents;
  FnCallbackPlay setBtLabPlay;
  FnCallbackPlay setBtLabPlayLoop;
  // The start frame waits behind the event frames in the paced queue; the control loop's
  // next tick comes only once they have all left, so that tick re-stamps tIni and the
  // time-out counts from the start frame, as it would with a blocking sender.
  bool startStampDue_ = false;
};

}  // namespace kubrio::labs
