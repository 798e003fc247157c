// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The kit's vocabulary: every value a frame carries and the name it is shown under. The kit and
// its firmware use these numbers, so they never change; the car controller, the lab player, the
// event editor and the frame decoder all read them from here. The names a screen shows as words
// are marked for translation (context "KitVocabulary") and translated where shown; frames, files
// and kitsim's lines keep them as the kit names them.

#include <QtGlobal>
#include <array>
#include <cstdint>

namespace kubrio::link {

// The activity the user is in; its value is what context frames carry.
enum KitContext : uint8_t {
  KBRIO_RESERVED = 0,
  KBRIO_EXPLORADOR = 1,
  KBRIO_INTELIGENTE = 2,
  KBRIO_SENSECAR = 3,
  KBRIO_LABMOTOR = 4,
  KBRIO_LABBUZZER = 5,
  KBRIO_LABLED = 6,
  KBRIO_LABPROG = 7,
};
inline constexpr std::array<const char*, 8> kActivityNames = {
    "KBRIO_RESERVED", "KBRIO_EXPLORADOR", "KBRIO_INTELIGENTE", "KBRIO_SENSECAR",
    "KBRIO_LABMOTOR", "KBRIO_LABBUZZER",  "KBRIO_LABLED",      "KBRIO_LABPROG"};

// Command codes and their sub-codes.
inline constexpr uint8_t CMD_CONTEXT = 0;
inline constexpr uint8_t CTX_SUB_SET = 1;
inline constexpr uint8_t CMD_SERVO = 1;
inline constexpr uint8_t SERVO_SUB_CLAW = 0;
inline constexpr uint8_t SERVO_SUB_ARM = 1;
inline constexpr uint8_t CMD_CAR = 2;
inline constexpr uint8_t CAR_SUB_DRIVE = 0;
inline constexpr uint8_t CAR_SUB_MODE = 1;
inline constexpr uint8_t CAR_SUB_STOP = 2;
inline constexpr uint8_t CMD_LAB = 3;
inline constexpr uint8_t LAB_SUB_EVENT = 0;
inline constexpr uint8_t LAB_SUB_STOP = 1;
inline constexpr uint8_t LAB_SUB_PLAY = 2;

enum CarType : uint8_t {
  MCAR_TYPE_RESERVED = 0,
  MCAR_TYPE_2_WHEEL = 1,
  MCAR_TYPE_4_WHEEL_FRONT_DRIVE = 2,
  MCAR_TYPE_4_WHEEL_BACK_DRIVE = 3,
};

enum SensorKind : uint8_t { SENSE_CAR_LDR = 0, SENSE_CAR_IRD = 1 };

// The kit's car task; the number is sent to the kit as is.
enum CarTaskMode : uint8_t {
  MCAR_MODE_SERVO = 0,
  MCAR_MODE_STOP = 1,
  MCAR_MODE_MANUAL = 2,
  MCAR_MODE_IRD_FOLLOW = 3,
  MCAR_MODE_IRD_REJECT = 4,
  MCAR_MODE_LDR_SINGLE_FOLLOW = 5,
  MCAR_MODE_LDR_SINGLE_REJECT = 6,
  MCAR_MODE_LDR_DUAL_FOLLOW = 7,
  MCAR_MODE_LDR_DUAL_REJECT = 8,
  MCAR_MODE_INTELLIGENT = 9,
  MCAR_MODE_NONE = 255,  // nothing reported yet
};
inline constexpr std::array<const char*, 10> kCarModeNames = {"MCAR_MODE_SERVO",
                                                              "MCAR_MODE_STOP",
                                                              "MCAR_MODE_MANUAL",
                                                              "MCAR_MODE_IRD_FOLLOW",
                                                              "MCAR_MODE_IRD_REJECT",
                                                              "MCAR_MODE_LDR_SINGLE_FOLLOW",
                                                              "MCAR_MODE_LDR_SINGLE_REJECT",
                                                              "MCAR_MODE_LDR_DUAL_FOLLOW",
                                                              "MCAR_MODE_LDR_DUAL_REJECT",
                                                              "MCAR_MODE_INTELLIGENT"};

// The servo ranges the explorer's sliders give and the simulator draws.
inline constexpr int kClawMin = 85;
inline constexpr int kClawMax = 140;
inline constexpr int kArmMin = 15;
inline constexpr int kArmMax = 90;

// The kit's own board model in the firmware catalogue and the firmware table.
inline constexpr int32_t kKitBoardModel = 3;

// Movement code of a drive packet; the names are also what the programmed-car editor lists.
enum CarMove : uint8_t {
  PARADO = 0,
  TRAS = 1,
  FRENTE = 2,
  TRAS_ESQUERDA = 3,
  TRAS_DIREITA = 4,
  FRENTE_ESQUERDA = 5,
  FRENTE_DIREITA = 6,
};
inline constexpr int kMoveCount = 7;
inline constexpr std::array<const char*, kMoveCount> kMoveNames = {
    QT_TRANSLATE_NOOP("KitVocabulary", "PARADO"),
    QT_TRANSLATE_NOOP("KitVocabulary", "TRAS"),
    QT_TRANSLATE_NOOP("KitVocabulary", "FRENTE"),
    QT_TRANSLATE_NOOP("KitVocabulary", "TRAS_ESQUERDA"),
    QT_TRANSLATE_NOOP("KitVocabulary", "TRAS_DIREITA"),
    QT_TRANSLATE_NOOP("KitVocabulary", "FRENTE_ESQUERDA"),
    QT_TRANSLATE_NOOP("KitVocabulary", "FRENTE_DIREITA")};

// The play mode the lab player keeps and sends to the kit as one byte.
enum LabMode : uint8_t {
  MLAB_MODE_STANDBY = 0,
  MLAB_MODE_STOP = 1,
  MLAB_MODE_PLAY_ONCE = 2,
  MLAB_MODE_PLAY_LOOP = 3,
  MLAB_MODE_LOOP_STOP = 4,
};
inline constexpr std::array<const char*, 5> kLabModeNames = {
    "MLAB_MODE_STANDBY", "MLAB_MODE_STOP", "MLAB_MODE_PLAY_ONCE", "MLAB_MODE_PLAY_LOOP",
    "MLAB_MODE_LOOP_STOP"};

// Lab event devices.
inline constexpr uint8_t kDeviceBuzzer = 2;
inline constexpr uint8_t kDeviceLedRed = 3;
inline constexpr uint8_t kDeviceLedYellow = 4;
inline constexpr uint8_t kDeviceLedGreen = 5;
inline constexpr std::array<const char*, 6> kDeviceNames = {
    "",
    "",
    QT_TRANSLATE_NOOP("KitVocabulary", "buzzer"),
    QT_TRANSLATE_NOOP("KitVocabulary", "LED vermelho"),
    QT_TRANSLATE_NOOP("KitVocabulary", "LED amarelo"),
    QT_TRANSLATE_NOOP("KitVocabulary", "LED verde")};

// The LED colours as a lab stores them (`LedColor`): 0 red, 1 green, 2 yellow.
inline constexpr int kLedColorCount = 3;
inline constexpr std::array<uint8_t, kLedColorCount> kLedColorDevices = {
    kDeviceLedRed, kDeviceLedGreen, kDeviceLedYellow};
inline constexpr std::array<const char*, kLedColorCount> kLedColorItems = {
    QT_TRANSLATE_NOOP("KitVocabulary", "LED Vermelho"),
    QT_TRANSLATE_NOOP("KitVocabulary", "LED Verde"),
    QT_TRANSLATE_NOOP("KitVocabulary", "LED Amarelo")};  // the editor's list
inline constexpr std::array<const char*, kLedColorCount> kLedColorNames = {
    "Led vermelho", "Led verde", "Led amarelo"};  // the event summaries, stored: never translated

// The buzzer's notes as a lab stores them (`BuzFreq`, 0..23); a note's tone is
// step * 35 + 500 Hz.
inline constexpr int kNoteCount = 24;
inline constexpr std::array<uint16_t, kNoteCount> kNoteSteps = {
    1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 31, 34, 36, 39, 42};
inline constexpr std::array<const char*, kNoteCount> kNoteNames = {
    QT_TRANSLATE_NOOP("KitVocabulary", "(1)DÓ"),   QT_TRANSLATE_NOOP("KitVocabulary", "(1)DÓ#"),
    QT_TRANSLATE_NOOP("KitVocabulary", "(1)RÉ"),   QT_TRANSLATE_NOOP("KitVocabulary", "(1)RÉ#"),
    QT_TRANSLATE_NOOP("KitVocabulary", "(1)MI"),   QT_TRANSLATE_NOOP("KitVocabulary", "(1)FÁ"),
    QT_TRANSLATE_NOOP("KitVocabulary", "(1)FÁ#"),  QT_TRANSLATE_NOOP("KitVocabulary", "(1)SOL"),
    QT_TRANSLATE_NOOP("KitVocabulary", "(1)SOL#"), QT_TRANSLATE_NOOP("KitVocabulary", "(1)LÁ"),
    QT_TRANSLATE_NOOP("KitVocabulary", "(1)LÁ#"),  QT_TRANSLATE_NOOP("KitVocabulary", "(1)SI"),
    QT_TRANSLATE_NOOP("KitVocabulary", "(2)DÓ"),   QT_TRANSLATE_NOOP("KitVocabulary", "(2)DÓ#"),
    QT_TRANSLATE_NOOP("KitVocabulary", "(2)RÉ"),   QT_TRANSLATE_NOOP("KitVocabulary", "(2)RÉ#"),
    QT_TRANSLATE_NOOP("KitVocabulary", "(2)MI"),   QT_TRANSLATE_NOOP("KitVocabulary", "(2)FÁ"),
    QT_TRANSLATE_NOOP("KitVocabulary", "(2)FÁ#"),  QT_TRANSLATE_NOOP("KitVocabulary", "(2)SOL"),
    QT_TRANSLATE_NOOP("KitVocabulary", "(2)SOL#"), QT_TRANSLATE_NOOP("KitVocabulary", "(2)LÁ"),
    QT_TRANSLATE_NOOP("KitVocabulary", "(2)LÁ#"),  QT_TRANSLATE_NOOP("KitVocabulary", "(2)SI")};

}  // namespace kubrio::link
