// SPDX-License-Identifier: GPL-3.0-or-later
#include "car/KeyMoves.h"

namespace kubrio::car {

// One fixed table serves both the key lookup and the choice of the winning move, and both scan it
// from the top, so the row order sets priority. A key press stores the matching row's move in
// held_, and move() takes that key move together with the held pad buttons.
const std::array<KeyMoves::Entry, 6>& KeyMoves::entries() {
  static const std::array<Entry, 6> table = {{
      {FRENTE, '5', "BtFrente", QT_TRANSLATE_NOOP("KeyMoves", "F"),
       QT_TRANSLATE_NOOP("KeyMoves", "Frente")},
      {FRENTE_ESQUERDA, '4', "BtFreEsq", QT_TRANSLATE_NOOP("KeyMoves", "FE"),
       QT_TRANSLATE_NOOP("KeyMoves", "Frente à esquerda")},
      {FRENTE_DIREITA, '6', "BtFreDir", QT_TRANSLATE_NOOP("KeyMoves", "FD"),
       QT_TRANSLATE_NOOP("KeyMoves", "Frente à direita")},
      {TRAS, '2', "BtTras", QT_TRANSLATE_NOOP("KeyMoves", "T"),
       QT_TRANSLATE_NOOP("KeyMoves", "Trás")},
      {TRAS_ESQUERDA, '1', "BtTrasEsq", QT_TRANSLATE_NOOP("KeyMoves", "TE"),
       QT_TRANSLATE_NOOP("KeyMoves", "Trás à esquerda")},
      {TRAS_DIREITA, '3', "BtTrasDir", QT_TRANSLATE_NOOP("KeyMoves", "TD"),
       QT_TRANSLATE_NOOP("KeyMoves", "Trás à direita")},
  }};
  return table;
}

const KeyMoves::Entry* KeyMoves::forKey(QChar key) {
  for (const Entry& e : entries())
    if (key == QLatin1Char(e.key)) return &e;
  return nullptr;
}

// The first row held by button or key wins: with '2' down and the FRENTE_ESQUERDA button held, the
// second row matches before the fourth, so the car goes forward left.
CarMove KeyMoves::move(const Held& buttons, CarMove key) {
  for (const Entry& e : entries())
    if (buttons.test(e.move) || key == e.move) return e.move;
  return PARADO;
}

CarMove KeyMoves::motorLabMove(bool counterClockwise) { return counterClockwise ? TRAS : FRENTE; }

bool KeyMoves::isCharacter(const QString& text) { return !text.isEmpty() && text.at(0).isPrint(); }

// A miss also overwrites the held move, so 'x' pressed while '5' drives leaves PARADO.
bool KeyMoves::press(QChar key) {
  const Entry* e = forKey(key);
  held_ = e ? e->move : PARADO;
  return e != nullptr;
}

}  // namespace kubrio::car
