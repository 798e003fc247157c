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

LabPlayer::LabPlayer(link::FrameSender& UDP, FnCallbackEvts SendEvents, FnCallbackPlay SetBtPlay,
                     FnCallbackPlay SetBtPlayLoop)
    : udpSrv(UDP),
      sendAllEvents(std::move(SendEvents)),
      setBtLabPlay(std::move(SetBtPlay)),
      setBtLabPlayLoop(std::move(SetBtPlayLoop)) {}

LabMode LabPlayer::modeFor(bool playing) const {
  if (!playing) return MLAB_MODE_STOP;
  return FlagLoop ? MLAB_MODE_PLAY_LOOP : MLAB_MODE_PLAY_ONCE;
}

void LabPlayer::playOnce() {
  FlagPlay = !FlagPlay;
  labMode = modeFor(FlagPlay);
  if (setBtLabPlay) setBtLabPlay(FlagPlay);
}

void LabPlayer::playLoop() {
  FlagLoop = !FlagLoop;
  if (setBtLabPlayLoop) setBtLabPlayLoop(FlagLoop);
}

void LabPlayer::setLabMode(bool playing) {
  labMode = modeFor(playing);
  FlagPlay = playing;
}

void LabPlayer::exit() {
  FlagPlay = false;
  FlagLoop = false;
  labMode = MLAB_MODE_STOP;
}

void LabPlayer::update() {
  if (lastLabMode != labMode) {
    if (lastLabMode == MLAB_MODE_STOP) {
      timeoutEvt = 0;
      if (sendAllEvents) sendAllEvents(timeoutEvt);
    }
    if (labMode == MLAB_MODE_STOP) {
      link::sendFrameByte(udpSrv, link::CMD_LAB, link::LAB_SUB_STOP, MLAB_MODE_STOP);
      startStampDue_ = false;
    } else {
      link::sendFrameByte(udpSrv, link::CMD_LAB, link::LAB_SUB_PLAY, labMode);
      tIni = Clock::now();
      startStampDue_ = true;
    }
    lastLabMode = labMode;
  } else if (startStampDue_) {
    tIni = Clock::now();
    startStampDue_ = false;
  }
  if (labMode != MLAB_MODE_STOP && !FlagLoop && timeoutCheck(tIni, timeoutEvt)) {
    if (setBtLabPlay) setBtLabPlay(false);
  }
}

bool LabPlayer::timeoutCheck(Clock::time_point tIni, uint32_t timeoutMs, Clock::time_point now) {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - tIni);
  return elapsed.count() >= static_cast<int64_t>(timeoutMs);
}

void LabPlayer::playEvent(const link::LabEventPayload& evt) {
  link::sendFrame(udpSrv, link::CMD_LAB, link::LAB_SUB_EVENT, evt.toBytes(), 7);
  link::sendFrameByte(udpSrv, link::CMD_LAB, link::LAB_SUB_PLAY, MLAB_MODE_PLAY_ONCE);
}

uint16_t LabPlayer::calcBuzFreq(int value) {
  const int i = std::clamp(value, 0, link::kNoteCount - 1);
  return static_cast<uint16_t>(link::kNoteSteps[static_cast<size_t>(i)] * 35 + 500);
}

uint8_t LabPlayer::ledSelect(int idx) {
  if (idx < 0 || idx >= link::kLedColorCount) return link::kDeviceLedRed;
  return link::kLedColorDevices[static_cast<size_t>(idx)];
}

QString LabPlayer::updateLbBuzFreq(int value) {
  return QString::number(calcBuzFreq(value)) + QStringLiteral("Hz");
}

QString LabPlayer::updateLbLedFreq(int value) {
  if (value <= 0) return QStringLiteral("OFF");
  if (value <= 9) return oneDecimalHz(value / 2.0);
  if (value <= 15) return oneDecimalHz(value - 5);
  return QStringLiteral("ON");
}

}  // namespace kubrio::labs
