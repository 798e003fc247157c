// SPDX-License-Identifier: GPL-3.0-or-later
// Where the main window's keys go, without a window: key events in, what they do out. A release
// acts only after its press came to the window too; repeats of a held key, marked or plain
// release-and-press pairs, change nothing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <string>
#include <vector>

#include "shell/KeyRouter.h"

namespace kubrio::shell {
namespace {

// One thing that happens to the window: a key press (which no widget used) or release, plain
// ('P', 'R') or marked as auto-repeated ('p', 'r'); 'W' waits past the repeat window; 'D' the
// window loses the keyboard.
struct Step {
  char kind;
  int key = 0;
};

struct RouteCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> heard;
};

void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

class KeyRouterTest : public ::testing::TestWithParam<RouteCase> {};

TEST_P(KeyRouterTest, Routes) {
  // No repeat window at all: a pair comes within it only when nothing runs between its halves.
  KeyRouter router(std::chrono::milliseconds(0));
  std::vector<std::string> heard;
  QObject::connect(&router, &KeyRouter::keyReleased, [&] { heard.push_back("released"); });
  QObject::connect(&router, &KeyRouter::backReleased, [&] { heard.push_back("back"); });
  QObject::connect(&router, &KeyRouter::deleteReleased, [&] { heard.push_back("delete"); });
  for (const Step& s : GetParam().steps) {
    switch (s.kind) {
      case 'P':
      case 'p': {
        const bool repeat = s.kind == 'p';
        router.windowKey(true, s.key, repeat);
        switch (router.unusedPress(s.key, repeat)) {
          case KeyRouter::Press::Repeat:
            heard.push_back("repeat");
            break;
          case KeyRouter::Press::AutoRepeated:
            heard.push_back("auto");
            break;
          case KeyRouter::Press::New:
            heard.push_back("new");
            break;
        }
        break;
      }
      case 'R':
      case 'r':
        router.windowKey(false, s.key, s.kind == 'r');
        break;
      case 'W':
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        break;
      case 'D':
        router.windowDeactivated();
        break;
    }
  }
  EXPECT_EQ(heard, GetParam().heard);
}

constexpr int kEsc = Qt::Key_Escape;
constexpr int kFive = Qt::Key_5;
constexpr int kFour = Qt::Key_4;

INSTANTIATE_TEST_SUITE_P(
    Table, KeyRouterTest,
    ::testing::Values(
        RouteCase{"EscapeIsBack", {{'P', kEsc}, {'R', kEsc}}, {"new", "released", "back"}},
        RouteCase{"HardwareBackIsBack",
                  {{'P', Qt::Key_Back}, {'R', Qt::Key_Back}},
                  {"new", "released", "back"}},
        RouteCase{"Delete",
                  {{'P', Qt::Key_Delete}, {'R', Qt::Key_Delete}},
                  {"new", "released", "delete"}},
        // Its press closed a dialog, or went to another window: driving ends, nothing more.
        RouteCase{"ReleaseWithoutItsPress", {{'R', kEsc}, {'W'}}, {"released"}},
        RouteCase{"PressBeforeTheWindowLostTheKeyboard",
                  {{'P', kEsc}, {'D'}, {'R', kEsc}, {'W'}},
                  {"new", "released"}},
        RouteCase{"HeldEscapeWithMarkedRepeats",
                  {{'P', kEsc}, {'r', kEsc}, {'p', kEsc}, {'r', kEsc}, {'p', kEsc}, {'R', kEsc}},
                  {"new", "auto", "auto", "released", "back"}},
        RouteCase{"HeldDigitWithMarkedRepeats",
                  {{'P', kFive}, {'r', kFive}, {'p', kFive}, {'R', kFive}, {'W'}},
                  {"new", "auto", "released"}},
        // A digit's release waits out the repeat window before driving ends.
        RouteCase{"DigitReleaseIsHeldBack", {{'P', kFive}, {'R', kFive}}, {"new"}},
        RouteCase{"DigitReleasedForReal", {{'P', kFive}, {'R', kFive}, {'W'}}, {"new", "released"}},
        RouteCase{"PlainPairIsARepeat",
                  {{'P', kFive}, {'R', kFive}, {'P', kFive}, {'W'}, {'R', kFive}, {'W'}},
                  {"new", "repeat", "released"}},
        // 5 let go while 4 repeats as plain pairs: 5's release is real, 4's pairs are repeats.
        RouteCase{"OtherKeyRepeatsAfterARelease",
                  {{'P', kFive}, {'P', kFour}, {'R', kFive}, {'R', kFour}, {'P', kFour}, {'W'}},
                  {"new", "new", "released", "repeat"}},
        // Escape's release acts at once, never held back.
        RouteCase{"BackIsNeverHeldBack",
                  {{'P', kEsc}, {'R', kEsc}, {'P', kEsc}, {'R', kEsc}},
                  {"new", "released", "back", "new", "released", "back"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kubrio::shell
