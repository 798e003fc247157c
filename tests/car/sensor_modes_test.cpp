// SPDX-License-Identifier: GPL-3.0-or-later
// The follower switches to the kit's mode and the rows' labels, without widgets.
#include <gtest/gtest.h>

#include "car/SensorModes.h"

using namespace kubrio::car;

namespace {

// Checks the mapping from a sensor kind and its switches to the task mode and the label texts. The
// functions are called without an object, so each row stands alone and the order of rows has no
// effect.
TEST(SensorModes, SwitchesToModeAndLabel) {
  struct Case {
    SensorKind kind;
    bool follow;
    bool single;
    CarTaskMode mode;
    const char* followText;
  };
  // For SENSE_CAR_IRD the single switch leaves the mode unchanged, so its rows come in equal
  // pairs. For SENSE_CAR_LDR both switches count: follow off and single off gives
  // MCAR_MODE_LDR_DUAL_REJECT. The label depends on kind and follow in both.
  const Case cases[] = {
      {SENSE_CAR_IRD, true, true, MCAR_MODE_IRD_FOLLOW, "Segue linha"},
      {SENSE_CAR_IRD, true, false, MCAR_MODE_IRD_FOLLOW, "Segue linha"},
      {SENSE_CAR_IRD, false, true, MCAR_MODE_IRD_REJECT, "Rejeita linha"},
      {SENSE_CAR_IRD, false, false, MCAR_MODE_IRD_REJECT, "Rejeita linha"},
      {SENSE_CAR_LDR, true, true, MCAR_MODE_LDR_SINGLE_FOLLOW, "Segue luz"},
      {SENSE_CAR_LDR, false, true, MCAR_MODE_LDR_SINGLE_REJECT, "Rejeita luz"},
      {SENSE_CAR_LDR, true, false, MCAR_MODE_LDR_DUAL_FOLLOW, "Segue luz"},
      {SENSE_CAR_LDR, false, false, MCAR_MODE_LDR_DUAL_REJECT, "Rejeita luz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.kind) << c.follow << c.single);
    EXPECT_EQ(SensorModes::mode(c.kind, c.follow, c.single), c.mode);
    EXPECT_EQ(SensorModes::followText(c.kind, c.follow), QString::fromUtf8(c.followText));
  }
}

TEST(SensorModes, OnOffAndSingleDualLabels) {
  EXPECT_EQ(SensorModes::enabledText(true), QStringLiteral("Sensor ON"));
  EXPECT_EQ(SensorModes::enabledText(false), QStringLiteral("Sensor OFF"));
  EXPECT_EQ(SensorModes::singleText(true), QStringLiteral("Simples"));
  EXPECT_EQ(SensorModes::singleText(false), QStringLiteral("Duplo"));
}

}  // namespace
