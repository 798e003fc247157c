// SPDX-License-Identifier: GPL-3.0-or-later
// Number keys and pad buttons to movements, without widgets.
#include <gtest/gtest.h>

#include "car/KeyMoves.h"

using namespace kubrio::car;

namespace {

TEST(KeyMoves, KeysDriveTheirMoveAndOtherCharactersLetGo) {
  struct Case {
    const char* text;
    bool drives;
    CarMove held;
  };
  const Case cases[] = {
      {"5", true, FRENTE},          {"2", true, TRAS},         {"6", true, FRENTE_DIREITA},
      {"4", true, FRENTE_ESQUERDA}, {"3", true, TRAS_DIREITA}, {"1", true, TRAS_ESQUERDA},
      {"0", false, PARADO},         {"7", false, PARADO},      {"a", false, PARADO},
      {" ", false, PARADO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    KeyMoves keys;
    // Each row starts with forward held, so PARADO afterwards means that the key let go and not
    // that nothing was ever pressed.
    keys.press(QLatin1Char('5'));
    const QString text = QString::fromLatin1(c.text);
    // Checked before at(0) is read: press is given a character only if the text counts as one, and
    // an empty text does not.
    ASSERT_TRUE(KeyMoves::isCharacter(text));
    EXPECT_EQ(keys.press(text.at(0)), c.drives);
    EXPECT_EQ(keys.held(), c.held);
    keys.release();
    EXPECT_EQ(keys.held(), PARADO);
  }
  // Arrows, function keys, modifiers and Escape bring no character: they change nothing.
  for (const QString& text : {QString(), QStringLiteral("\x1b"), QStringLiteral("\t")})
    EXPECT_FALSE(KeyMoves::isCharacter(text));
}

TEST(KeyMoves, EachMoveHasOneKeyAndOneButton) {
  const struct {
    CarMove move;
    char key;
    const char* button;
  } table[] = {{FRENTE, '5', "BtFrente"},         {FRENTE_ESQUERDA, '4', "BtFreEsq"},
               {FRENTE_DIREITA, '6', "BtFreDir"}, {TRAS, '2', "BtTras"},
               {TRAS_ESQUERDA, '1', "BtTrasEsq"}, {TRAS_DIREITA, '3', "BtTrasDir"}};
  // Stops the test on a different size, since the loop reads both tables with the same index. The
  // order of the entries is compared too, so moving one breaks this test.
  ASSERT_EQ(KeyMoves::entries().size(), std::size(table));
  for (size_t i = 0; i < std::size(table); ++i) {
    const KeyMoves::Entry& e = KeyMoves::entries()[i];
    EXPECT_EQ(e.move, table[i].move) << i;
    EXPECT_EQ(e.key, table[i].key) << i;
    EXPECT_STREQ(e.button, table[i].button) << i;
    // Compares addresses: forKey must return the entry inside entries() and not a copy of it.
    EXPECT_EQ(KeyMoves::forKey(QLatin1Char(e.key)), &e) << i;
  }
}

TEST(KeyMoves, ForwardWinsThenLeftThenRight) {
  // Builds the set of pressed buttons, with one bit for each movement, indexed by its enum value.
  auto held = [](std::initializer_list<CarMove> moves) {
    KeyMoves::Held h;
    for (CarMove m : moves) h.set(m);
    return h;
  };
  struct Case {
    KeyMoves::Held buttons;
    CarMove key;
    CarMove move;
  };
  // The held key counts like one more button. Straight forward beats all, straight back beats its
  // two diagonals, and left beats right. In the last row the key's forward right beats the
  // button's straight back.
  const Case cases[] = {
      {held({}), PARADO, PARADO},
      {held({}), TRAS_ESQUERDA, TRAS_ESQUERDA},
      {held({FRENTE}), TRAS_ESQUERDA, FRENTE},
      {held({TRAS_DIREITA}), TRAS, TRAS},
      {held({FRENTE_DIREITA, FRENTE_ESQUERDA}), PARADO, FRENTE_ESQUERDA},
      {held({TRAS_DIREITA, TRAS_ESQUERDA, TRAS}), PARADO, TRAS},
      {held({TRAS}), FRENTE_DIREITA, FRENTE_DIREITA},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KeyMoves::move(c.buttons, c.key), c.move)
        << c.buttons.to_string() << " key " << int(c.key);
}

// False is the direction switch at rest and gives forward; true gives backward.
TEST(KeyMoves, MotorLabTurnsForwardOrBackward) {
  EXPECT_EQ(KeyMoves::motorLabMove(false), FRENTE);
  EXPECT_EQ(KeyMoves::motorLabMove(true), TRAS);
}

}  // namespace
