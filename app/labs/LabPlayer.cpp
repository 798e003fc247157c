// SPDX-License-Identifier: GPL-3.0-or-later
#include "labs/LabPlayer.h"

#include <algorithm>
#include <utility>

#include "link/KitSession.h"

namespace kubrio::labs {

namespace {
// One decimal with a comma, whatever the machine's locale.
QString oneDecimalHz(double v) {
  // QString::number writes a dot in any locale, so the replacement finds it: 2.5 becomes 2,5Hz.
  return QString::number(v, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')) +
         QStringLiteral("Hz");
}
}  // namespace

// Keeps the callbacks and sends nothing. The play, loop and exit calls only change mode_ and its
// flags; update(), called tick after tick, compares mode_ with lastMode_ and sends the frames that
// follow from the difference.
LabPlayer::LabPlayer(link::KitSession& session, int kind, LoadEvents loadEvents,
                     Switched playChanged, Switched loopChanged)
    : session_(session),
      kind_(kind),
      loadEvents_(std::move(loadEvents)),
      playChanged_(std::move(playChanged)),
      loopChanged_(std::move(loopChanged)) {}

LabMode LabPlayer::modeFor(bool playing) const {
  if (!playing) return MLAB_MODE_STOP;
  // One event is always played once.
  return looping_ && !single_ ? MLAB_MODE_PLAY_LOOP : MLAB_MODE_PLAY_ONCE;
}

void LabPlayer::playOnce() {
  // A toggle: called during a play, it asks for the stop.
  playing_ = !playing_;
  mode_ = modeFor(playing_);
  if (playChanged_) playChanged_(playing_);
}

void LabPlayer::playLoop() {
  // mode_ stays as it is, so a play under way keeps its mode until modeFor is next asked.
  looping_ = !looping_;
  if (loopChanged_) loopChanged_(looping_);
}

void LabPlayer::setLabMode(bool playing) {
  // Unlike playOnce, this does not call playChanged_, so that callback can use it without calling
  // itself again.
  mode_ = modeFor(playing);
  playing_ = playing;
}

void LabPlayer::exit() {
  playing_ = false;
  looping_ = false;
  // The stop frame, if one is due, is left to the next update().
  mode_ = MLAB_MODE_STOP;
}

void LabPlayer::playEvent(const store::LabEvent& event) {
  if (busy()) return;
  single_ = true;
  pending_ = {payloadOf(kind_, event)};
  // With sending_ already set, update() sends this one event instead of loading the whole list.
  sending_ = true;
  next_ = 0;
  totalMs_ = 0;
  playOnce();
}

bool LabPlayer::sendNextEvent() {
  // The link gone mid-send: the events not sent yet stay unsent, the play starts with the rest.
  if (next_ >= pending_.size() || !session_.linkUp()) return false;
  const link::LabEventPayload& e = pending_[next_++];
  link::sendFrame(session_.uiSender(), link::CMD_LAB, link::LAB_SUB_EVENT, e.toBytes(), 7);
  // Only events really sent count towards the play's length: 500 ms and 300 ms make 800.
  totalMs_ += e.time;
  if (sent_) sent_();
  return true;
}

void LabPlayer::sendStop() {
  link::sendFrameByte(session_.uiSender(), link::CMD_LAB, link::LAB_SUB_STOP, MLAB_MODE_STOP);
  startStampDue_ = false;
  kitStartedAt_.reset();
}

void LabPlayer::update() {
  // With two events, the first two ticks send one each and the third finds none left and sends
  // PLAY. Until then lastMode_ stays at STOP, which brings each tick back into this branch.
  if (lastMode_ != mode_) {
    if (lastMode_ == MLAB_MODE_STOP) {
      // A play is starting: its events first, one frame per tick.
      if (!sending_) {
        pending_.clear();
        if (loadEvents_)
          for (const store::LabEvent& e : loadEvents_()) pending_.push_back(payloadOf(kind_, e));
        next_ = 0;
        totalMs_ = 0;
        sending_ = true;
      }
      if (sendNextEvent()) return;
      sending_ = false;
    }
    if (mode_ == MLAB_MODE_STOP) {
      sendStop();
    } else {
      link::sendFrameByte(session_.uiSender(), link::CMD_LAB, link::LAB_SUB_PLAY, mode_);
      kitStartedAt_ = Clock::now();
      startedAt_ = *kitStartedAt_;
      startStampDue_ = true;
    }
    lastMode_ = mode_;
    if (sent_) sent_();
  } else if (sending_) {
    // Stopped, left or quit while the events were going out: the rest is dropped and the kit
    // hears one stop.
    sending_ = false;
    pending_.clear();
    next_ = 0;
    single_ = false;
    sendStop();
  } else if (startStampDue_) {
    // The play's time is counted from the tick after the PLAY frame, while kitStartedAt_ keeps the
    // moment of sending.
    startedAt_ = Clock::now();
    startStampDue_ = false;
  }
  // Looping plays do not end by time. A play with no events has a length of 0 and ends in the same
  // tick that starts it.
  if (mode_ == MLAB_MODE_PLAY_ONCE && lastMode_ == mode_ && timedOut(startedAt_, totalMs_)) {
    const bool single = std::exchange(single_, false);
    // mode_ is not changed here directly; the check below reads what the callback left in it.
    if (playChanged_) playChanged_(false);
    // One event played on its own ends as the kit's single play does: without a stop frame.
    if (single && mode_ == MLAB_MODE_STOP) {
      // Making lastMode_ equal to mode_ hides the change from the next update(). After a whole-lab
      // play they still differ, so that update() sends the stop.
      lastMode_ = MLAB_MODE_STOP;
      kitStartedAt_.reset();
    }
  }
  if (lastMode_ == MLAB_MODE_STOP && !sending_) single_ = false;
}

link::LabEventPayload LabPlayer::payloadOf(int kind, const store::LabEvent& event) {
  link::LabEventPayload p;
  p.id = static_cast<uint8_t>(event.order);
  if (kind == link::KBRIO_LABBUZZER) {
    p.device = link::kDeviceBuzzer;
    p.frequency = noteFrequency(event.buzzerNote);
    p.time = static_cast<uint16_t>(event.buzzerTimeMs);
  } else if (kind == link::KBRIO_LABLED) {
    p.device = ledDevice(event.ledColor);
    p.frequency = static_cast<uint16_t>(event.ledBlink);
    p.time = static_cast<uint16_t>(event.ledTimeMs);
  }
  return p;
}

bool LabPlayer::timedOut(Clock::time_point start, uint32_t timeoutMs, Clock::time_point now) {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - start);
  return elapsed.count() >= static_cast<int64_t>(timeoutMs);
}

uint16_t LabPlayer::noteFrequency(int note) {
  // Notes out of range take the nearest end of the table, so -1 plays as note 0. A table step of
  // 10 gives 10 * 35 + 500 = 850 Hz.
  const int i = std::clamp(note, 0, link::kNoteCount - 1);
  return static_cast<uint16_t>(link::kNoteSteps[static_cast<size_t>(i)] * 35 + 500);
}

uint8_t LabPlayer::ledDevice(int color) {
  // An unknown colour falls back to red.
  if (color < 0 || color >= link::kLedColorCount) return link::kDeviceLedRed;
  return link::kLedColorDevices[static_cast<size_t>(color)];
}

QString LabPlayer::noteText(int note) {
  return QString::number(noteFrequency(note)) + QStringLiteral("Hz");
}

QString LabPlayer::blinkText(int blink) {
  if (blink <= 0) return QStringLiteral("OFF");
  // Steps of a half up to 9, then whole ones: 9 gives 4,5Hz, 10 gives 5,0Hz and 15 gives 10,0Hz.
  if (blink <= 9) return oneDecimalHz(blink / 2.0);
  if (blink <= 15) return oneDecimalHz(blink - 5);
  return QStringLiteral("ON");
}

}  // namespace kubrio::labs
