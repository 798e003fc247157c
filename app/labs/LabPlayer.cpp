/*
 * Turns clicks on a buzzer or LED lab into frames for the kit. The click methods only record the
 * wanted mode; update() compares it with the last one sent and transmits on a difference, so a
 * click takes effect at the next tick. When one pass runs out, update() reports through
 * playChanged_, and the listener must answer with setLabMode(false) for the stop frame to follow.
 */
#include "labs/LabPlayer.h"

#include <algorithm>

#include "link/FrameSender.h"

namespace kubrio::labs {

namespace {
// One decimal with a comma, whatever the machine's locale.
QString oneDecimalHz(double v) {
  return QString::number(v, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')) +
         QStringLiteral("Hz");
}
}  // namespace

LabPlayer::LabPlayer(link::FrameSender& sender, SendEvents sendEvents, Switched playChanged,
                     Switched loopChanged)
    : sender_(sender),
      sendEvents_(std::move(sendEvents)),
      playChanged_(std::move(playChanged)),
      loopChanged_(std::move(loopChanged)) {}

LabMode LabPlayer::modeFor(bool playing) const {
  if (!playing) return MLAB_MODE_STOP;
  return looping_ ? MLAB_MODE_PLAY_LOOP : MLAB_MODE_PLAY_ONCE;
}

void LabPlayer::playOnce() {
  playing_ = !playing_;
  mode_ = modeFor(playing_);
  if (playChanged_) playChanged_(playing_);
}

void LabPlayer::playLoop() {
  looping_ = !looping_;
  if (loopChanged_) loopChanged_(looping_);
}

void LabPlayer::setLabMode(bool playing) {
  mode_ = modeFor(playing);
  playing_ = playing;
}

void LabPlayer::exit() {
  playing_ = false;
  looping_ = false;
  mode_ = MLAB_MODE_STOP;
}

void LabPlayer::update() {
  if (lastMode_ != mode_) {
    // Events go out only when leaving STOP, ahead of the play frame. An empty lab leaves totalMs_
    // at 0, so a single pass times out in this same tick.
    if (lastMode_ == MLAB_MODE_STOP) {
      totalMs_ = 0;
      if (sendEvents_) sendEvents_(totalMs_);
    }
    if (mode_ == MLAB_MODE_STOP) {
      link::sendFrameByte(sender_, link::CMD_LAB, link::LAB_SUB_STOP, MLAB_MODE_STOP);
      startStampDue_ = false;
    } else {
      link::sendFrameByte(sender_, link::CMD_LAB, link::LAB_SUB_PLAY, mode_);
      startedAt_ = Clock::now();
      startStampDue_ = true;
    }
    lastMode_ = mode_;
  } else if (startStampDue_) {
    startedAt_ = Clock::now();
    startStampDue_ = false;
  }
  if (mode_ != MLAB_MODE_STOP && !looping_ && timedOut(startedAt_, totalMs_)) {
    if (playChanged_) playChanged_(false);
  }
}

bool LabPlayer::timedOut(Clock::time_point start, uint32_t timeoutMs, Clock::time_point now) {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - start);
  return elapsed.count() >= static_cast<int64_t>(timeoutMs);
}

// Leaves mode_ and lastMode_ alone, so update() neither times this single event nor sends a stop
// for it.
void LabPlayer::playEvent(const link::LabEventPayload& event) {
  link::sendFrame(sender_, link::CMD_LAB, link::LAB_SUB_EVENT, event.toBytes(), 7);
  link::sendFrameByte(sender_, link::CMD_LAB, link::LAB_SUB_PLAY, MLAB_MODE_PLAY_ONCE);
}

uint16_t LabPlayer::noteFrequency(int note) {
  const int i = std::clamp(note, 0, link::kNoteCount - 1);
  // Step 1 gives 1 * 35 + 500 = 535 Hz.
  return static_cast<uint16_t>(link::kNoteSteps[static_cast<size_t>(i)] * 35 + 500);
}

uint8_t LabPlayer::ledDevice(int color) {
  if (color < 0 || color >= link::kLedColorCount) return link::kDeviceLedRed;
  return link::kLedColorDevices[static_cast<size_t>(color)];
}

QString LabPlayer::noteText(int note) {
  return QString::number(noteFrequency(note)) + QStringLiteral("Hz");
}

QString LabPlayer::blinkText(int blink) {
  if (blink <= 0) return QStringLiteral("OFF");
  // Half-hertz steps up to 9 (3 gives "1,5Hz", 9 gives "4,5Hz"), then whole hertz: 10 gives
  // "5,0Hz", 15 gives "10,0Hz".
  if (blink <= 9) return oneDecimalHz(blink / 2.0);
  if (blink <= 15) return oneDecimalHz(blink - 5);
  return QStringLiteral("ON");
}

}  // namespace kubrio::labs
