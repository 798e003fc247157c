/*
 * Keeps the play state of a lab, sends the matching frames, and turns control values into tones,
 * LED numbers and label texts. PlayOnce, SetLabMode and Exit only record the wanted LabMode;
 * Update compares it with lastLabMode and sends frames when they differ. Update therefore has to
 * be called again and again for a play to start, time out or stop.
 */
#include "labs/ULabs.h"

#include <algorithm>

#include "link/FrameSender.h"

namespace kubrio::labs {

namespace {
// Step of each note; the tone is step * 35 + 500 Hz.
constexpr std::array<uint16_t, kNoteCount> kNoteSteps = {
    1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 31, 34, 36, 39, 42};

// One decimal with a comma, whatever the machine's locale.
QString OneDecimalHz(double v) {
  return QString::number(v, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')) +
         QStringLiteral("Hz");
}
}  // namespace

const std::array<const char*, kNoteCount> kNoteNames = {
    "(1)DÓ",   "(1)DÓ#", "(1)RÉ",  "(1)RÉ#", "(1)MI",   "(1)FÁ",  "(1)FÁ#", "(1)SOL",
    "(1)SOL#", "(1)LÁ",  "(1)LÁ#", "(1)SI",  "(2)DÓ",   "(2)DÓ#", "(2)RÉ",  "(2)RÉ#",
    "(2)MI",   "(2)FÁ",  "(2)FÁ#", "(2)SOL", "(2)SOL#", "(2)LÁ",  "(2)LÁ#", "(2)SI"};
const std::array<const char*, kLedColorCount> kLedColorItems = {"LED Vermelho", "LED Verde",
                                                                "LED Amarelo"};
const std::array<const char*, kLedColorCount> kLedColorNames = {"Led vermelho", "Led verde",
                                                                "Led amarelo"};
const std::array<const char*, kMoveCount> kMoveNames = {
    "PARADO",          "TRAS",          "FRENTE", "TRAS_ESQUERDA", "TRAS_DIREITA",
    "FRENTE_ESQUERDA", "FRENTE_DIREITA"};

TLabs::TLabs(link::FrameSender& UDP, TFnCallbackEvts SendEvents, TFnCallbackPlay SetBtPlay,
             TFnCallbackPlay SetBtPlayLoop)
    : UDPSrv(UDP),
      SendAllEvents(std::move(SendEvents)),
      SetBtLabPlay(std::move(SetBtPlay)),
      SetBtLabPlayLoop(std::move(SetBtPlayLoop)) {}

TTaskLabMode TLabs::ModeFor(bool playing) const {
  if (!playing) return MLAB_MODE_STOP;
  return FlagLoop ? MLAB_MODE_PLAY_LOOP : MLAB_MODE_PLAY_ONCE;
}

void TLabs::PlayOnce() {
  FlagPlay = !FlagPlay;
  LabMode = ModeFor(FlagPlay);
  if (SetBtLabPlay) SetBtLabPlay(FlagPlay);
}

// LabMode is not chosen again here: the new flag counts the next time ModeFor runs, but at once in
// Update's time-out check.
void TLabs::PlayLoop() {
  FlagLoop = !FlagLoop;
  if (SetBtLabPlayLoop) SetBtLabPlayLoop(FlagLoop);
}

void TLabs::SetLabMode(bool playing) {
  LabMode = ModeFor(playing);
  FlagPlay = playing;
}

// Calls no button callback and sends nothing itself; since lastLabMode is left alone, the next
// Update still sends the stop frame.
void TLabs::Exit() {
  FlagPlay = false;
  FlagLoop = false;
  LabMode = MLAB_MODE_STOP;
}

void TLabs::Update() {
  if (lastLabMode != LabMode) {
    // Only a start from stop sends the events, and ahead of the play frame; a switch between once
    // and loop sends the play frame alone.
    if (lastLabMode == MLAB_MODE_STOP) {
      timeoutEvt = 0;
      if (SendAllEvents) SendAllEvents(timeoutEvt);
    }
    if (LabMode == MLAB_MODE_STOP) {
      link::SendFrameByte(UDPSrv, link::CMD_LAB, link::LAB_SUB_STOP, MLAB_MODE_STOP);
      FStartStampDue = false;
    } else {
      link::SendFrameByte(UDPSrv, link::CMD_LAB, link::LAB_SUB_PLAY, LabMode);
      tIni = Clock::now();
      FStartStampDue = true;
    }
    lastLabMode = LabMode;
  } else if (FStartStampDue) {
    // The first Update after the play frame that finds the mode unchanged takes the start time
    // again, so the time between those two calls does not count towards the time-out.
    tIni = Clock::now();
    FStartStampDue = false;
  }
  // The end of a single pass is only reported to the callback. LabMode stays as it is here, so the
  // report repeats on each Update until the mode is set to stop.
  if (LabMode != MLAB_MODE_STOP && !FlagLoop && TimeoutCheck(tIni, timeoutEvt)) {
    if (SetBtLabPlay) SetBtLabPlay(false);
  }
}

bool TLabs::TimeoutCheck(Clock::time_point tIni, uint32_t timeoutMs, Clock::time_point now) {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - tIni);
  return elapsed.count() >= static_cast<int64_t>(timeoutMs);
}

// Plays one event outside the LabMode cycle: the state is not touched, so Update neither times
// this play nor sends a stop for it.
void TLabs::PlayEvent(const link::TLabEvent& evt) {
  link::SendFrame(UDPSrv, link::CMD_LAB, link::LAB_SUB_EVENT, evt.ToBytes(), 7);
  link::SendFrameByte(UDPSrv, link::CMD_LAB, link::LAB_SUB_PLAY, MLAB_MODE_PLAY_ONCE);
}

// Index 9 has step 11, so 11 * 35 + 500 = 885 Hz. Values outside the table are clamped: 30 becomes
// 23, the last note, 42 * 35 + 500 = 1970 Hz.
uint16_t TLabs::CalcBuzFreq(int value) {
  const int i = std::clamp(value, 0, kNoteCount - 1);
  return static_cast<uint16_t>(kNoteSteps[static_cast<size_t>(i)] * 35 + 500);
}

// Index 0 and anything out of range give 3.
uint8_t TLabs::LedSelect(int idx) {
  if (idx == 1) return 5;
  if (idx == 2) return 4;
  return 3;
}

QString TLabs::UpdateLbBuzFreq(int value) {
  return QString::number(CalcBuzFreq(value)) + QStringLiteral("Hz");
}

// Half-hertz steps up to 9, whole ones from 10: 1 is "0,5Hz", 9 is "4,5Hz", 10 is "5,0Hz" and 15
// is "10,0Hz". Above that the text is "ON".
QString TLabs::UpdateLbLedFreq(int value) {
  if (value <= 0) return QStringLiteral("OFF");
  if (value <= 9) return OneDecimalHz(value / 2.0);
  if (value <= 15) return OneDecimalHz(value - 5);
  return QStringLiteral("ON");
}

}  // namespace kubrio::labs
