// SPDX-License-Identifier: GPL-3.0-or-later
// The size a window is given on a screen: the drawn size where it fits, else the same shape made
// smaller, never below what it must keep, never past the room.
#include <gtest/gtest.h>

#include "widgets/ScreenFit.h"

namespace kubrio::widgets {
namespace {

struct FitCase {
  const char* name;
  QSize room;
  QMargins frame;
  QSize minimum;
  QSize expected;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FittedSizeTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FittedSizeTest, KeepsTheShapeInsideTheRoom) {
  const FitCase& c = GetParam();
  const QSize got = ScreenFit::fitted(QSize(493, 816), c.room, c.frame, c.minimum);
  EXPECT_EQ(got, c.expected) << got.width() << "x" << got.height();
}

const QMargins kFrame(4, 32, 4, 4);

INSTANTIATE_TEST_SUITE_P(
    Table, FittedSizeTest,
    ::testing::Values(
        FitCase{"FullHd", QSize(1920, 1040), kFrame, QSize(320, 480), QSize(493, 816)},
        // 768 less a 32-pixel frame top and 4 below: 732 high, 493 * 732 / 816 wide.
        FitCase{"Laptop1366x768", QSize(1366, 768), kFrame, QSize(320, 480), QSize(442, 732)},
        FitCase{"NoFrame", QSize(1366, 768), QMargins(), QSize(), QSize(464, 768)},
        // Scale 2 on the same laptop: the shape would be 209 wide; the smallest wanted is kept
        // in width, and the height is what the screen has.
        FitCase{"Laptop1366x768AtScale2", QSize(683, 384), kFrame, QSize(320, 480),
                QSize(320, 348)},
        FitCase{"NarrowerThanTheMinimum", QSize(300, 900), kFrame, QSize(320, 480),
                QSize(292, 483)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kubrio::widgets
