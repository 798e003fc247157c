// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QString>
#include <array>
#include <bitset>

#include "car/CarVocabulary.h"

namespace kubrio::car {

// Which movement a number key or a pad button drives, in one table, and the key held now.
// "1" to "6" lie as on a keypad: 4 5 6 forward, 1 2 3 backward.
class KeyMoves {
 public:
  struct Entry {
    CarMove move;
    char key;
    const char* button;  // the pad button's objectName
    const char* text;    // what the button shows (translated where shown, context "KeyMoves")
    const char* spoken;  // its accessible name (the same)
  };
  // The moves whose pad buttons are held, by CarMove.
  using Held = std::bitset<FRENTE_DIREITA + 1>;

  // In the order in which a held move wins over another: forward first.
  static const std::array<Entry, 6>& entries();
  static const Entry* forKey(QChar key);
  // The movement of the held buttons and the held key; PARADO when nothing drives.
  static CarMove move(const Held& buttons, CarMove key);
  // The motor lab turns its motor forward, or backward when the direction is counter-clockwise.
  static CarMove motorLabMove(bool counterClockwise);
  // Only keys that produce a character count; arrows, function and modifier keys change nothing.
  static bool isCharacter(const QString& text);

  // A character key: a number key drives its move, any other character lets go of the one held.
  // Returns whether the key drives.
  bool press(QChar key);
  void release() { held_ = PARADO; }
  CarMove held() const { return held_; }

 private:
  CarMove held_ = PARADO;
};

}  // namespace kubrio::car
