// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/Switch.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

using kubrio::widgets::Switch;

// Every change reaches the handler, by code or by the user; setting the same state does not.
TEST(switchButton, ReportsEveryChangeAndNothingElse) {
  Switch sw(QStringLiteral("Garra"));
  QSignalSpy spy(&sw, &QAbstractButton::toggled);
  sw.setChecked(false);
  EXPECT_EQ(spy.count(), 0);
  sw.setChecked(true);
  sw.setChecked(true);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_TRUE(spy.at(0).at(0).toBool());

  sw.show();
  QTest::mouseClick(&sw, Qt::LeftButton);
  QTest::keyClick(&sw, Qt::Key_Space);
  ASSERT_EQ(spy.count(), 3);
  EXPECT_FALSE(spy.at(1).at(0).toBool());
  EXPECT_TRUE(spy.at(2).at(0).toBool());

  // A disabled switch still follows the program (the pad's view switch relies on it).
  sw.setEnabled(false);
  sw.setChecked(false);
  EXPECT_EQ(spy.count(), 4);
}

TEST(switchButton, LooksLikeASwitchAndIsAnnounced) {
  Switch sw(QStringLiteral("Modo manual"));
  EXPECT_EQ(sw.sizeHint(), QSize(69, 27));
  EXPECT_TRUE(sw.isCheckable());
  EXPECT_EQ(sw.focusPolicy(), Qt::StrongFocus);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&sw);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Modo manual"));
  EXPECT_TRUE(a->state().checkable);
}
