// SPDX-License-Identifier: GPL-3.0-or-later
// What the student sees of the keys and the servo sliders: a held number key lights its pad
// button as the mouse does, each button shows its key, the arm and claw sliders their values.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QSlider>

#include "car/CarRig.h"
#include "car/PadButton.h"

using namespace kubrio;
using test::CarRig;

namespace {

void sendKey(CarRig& r, QEvent::Type type, char key) {
  if (type == QEvent::KeyPress)
    r.keyDown(Qt::Key(Qt::Key_0 + (key - '0')), QString(QLatin1Char(key)));
  else
    r.keyUp();
}

TEST(PadFeedbackTest, HeldKeyLightsItsButtonAsAMousePress) {
  const std::pair<char, const char*> keys[] = {{'1', "BtTrasEsq"}, {'2', "BtTras"},
                                               {'3', "BtTrasDir"}, {'4', "BtFreEsq"},
                                               {'5', "BtFrente"},  {'6', "BtFreDir"}};
  CarRig r;
  r.linkUp();
  r.menu(0);
  r.sw("SwCarStart")->click();
  ASSERT_TRUE(r.W("LayoutAcel")->isEnabled());
  for (const auto& [key, name] : keys) {
    auto* b = r.W<car::PadButton>(name);
    EXPECT_EQ(b->keyHint(), QString(QLatin1Char(key))) << name;
    const QImage idle = b->grab().toImage();
    b->setDown(true);  // what a mouse press does to the button
    const QImage byMouse = b->grab().toImage();
    b->setDown(false);
    ASSERT_NE(idle, byMouse);

    sendKey(r, QEvent::KeyPress, key);
    EXPECT_TRUE(b->shownPressed()) << name;
    EXPECT_FALSE(b->isDown()) << name;  // the drive reads the key, never a pretended click
    EXPECT_EQ(b->grab().toImage(), byMouse) << name;
    for (const auto& [otherKey, other] : keys) {
      if (otherKey != key) {
        EXPECT_FALSE(r.W<car::PadButton>(other)->shownPressed()) << other;
      }
    }
    sendKey(r, QEvent::KeyRelease, key);
    EXPECT_FALSE(b->shownPressed()) << name;
    EXPECT_EQ(b->grab().toImage(), idle) << name;
  }
  // A key that does not drive lets go of the lit button; losing the window does too.
  sendKey(r, QEvent::KeyPress, '5');
  sendKey(r, QEvent::KeyPress, '9');
  EXPECT_FALSE(r.W<car::PadButton>("BtFrente")->shownPressed());
  sendKey(r, QEvent::KeyPress, '5');
  r.page->releaseAllInputs();
  EXPECT_FALSE(r.W<car::PadButton>("BtFrente")->shownPressed());
}

TEST(PadFeedbackTest, ArmAndClawSlidersShowTheirValues) {
  const std::pair<const char*, const char*> sliders[] = {{"TrackBarSD", "LbArmVal"},
                                                         {"TrackBarAF", "LbClawVal"}};
  CarRig r;
  for (const auto& [slider, label] : sliders) {
    auto* s = r.W<QSlider>(slider);
    EXPECT_EQ(r.text(label), QStringLiteral("90")) << slider;
    s->setValue(s->minimum());
    EXPECT_EQ(r.text(label), QString::number(s->minimum())) << slider;
  }
}

// The row's label is part of the switch's target; a disabled row takes no click.
TEST(PadFeedbackTest, SwitchRowLabelTogglesItsSwitch) {
  CarRig r;
  r.linkUp();
  r.menu(0);
  QTest::mouseClick(r.W("LbCarStart"), Qt::LeftButton);
  EXPECT_TRUE(r.sw("SwCarStart")->isChecked());
  EXPECT_EQ(r.text("LbCarStart"), QStringLiteral("Ativado"));
  r.sw("SwCarStart")->click();
  ASSERT_FALSE(r.W("LytCarGarra")->isEnabled());
  QTest::mouseClick(r.W("LbCarGarra"), Qt::LeftButton);
  EXPECT_FALSE(r.sw("SwCarGarra")->isChecked());
}

}  // namespace
