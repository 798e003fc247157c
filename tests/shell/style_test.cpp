// SPDX-License-Identifier: GPL-3.0-or-later
// The classroom look: disabled texts read at 4.5:1 or better against their background, measured
// on real widgets painted with the style sheet and the palette in use, light and dark.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProxyStyle>
#include <QPushButton>
#include <QSlider>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QToolButton>
#include <functional>
#include <memory>

#include "car/PadButton.h"
#include "fixtures/PaintedContrast.h"
#include "shell/ClassroomStyle.h"
#include "widgets/LinkIndicator.h"
#include "widgets/Switch.h"

namespace kubrio::test {
namespace {

using shell::ClassroomStyle;

TEST(ClassroomStyleTest, ContrastOfKnownPairs) {
  EXPECT_NEAR(ClassroomStyle::contrast(Qt::black, Qt::white), 21.0, 1e-6);
  EXPECT_NEAR(ClassroomStyle::contrast(Qt::white, Qt::white), 1.0, 1e-6);
  EXPECT_NEAR(ClassroomStyle::contrast(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
}

struct WidgetCase {
  const char* name;
  std::function<QWidget*()> make;
  // Where the text is, away from borders and indicators.
  std::function<QRect(QWidget*)> area = [](QWidget* w) { return w->rect().adjusted(8, 8, -8, -8); };
};

TEST(ClassroomStyleTest, DisabledTextsReadInLightAndDark) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  ClassroomStyle::apply(*app);
  const QPalette light = QApplication::style()->standardPalette();
  ASSERT_FALSE(ClassroomStyle::isDark(light));
  ASSERT_TRUE(ClassroomStyle::isDark(ClassroomStyle::dark()));
  // The faded texts as the palettes bring them are the fault this mends.
  EXPECT_LT(ClassroomStyle::contrast(light.color(QPalette::Disabled, QPalette::ButtonText),
                                     light.color(QPalette::Disabled, QPalette::Button)),
            ClassroomStyle::kMinContrast);

  const WidgetCase widgets[] = {
      {"label", [] { return new QLabel(QStringLiteral("Desativado")); }},
      {"button", [] { return new QPushButton(QStringLiteral("PLAY")); }},
      {"check box", [] { return new QCheckBox(QStringLiteral("LOOP ON")); },
       [](QWidget* w) {
         QStyleOptionButton option;
         option.initFrom(w);
         return w->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, w);
       }},
      {"pad button",
       [] { return new car::PadButton(QStringLiteral("F"), QStringLiteral("BtFrente")); }},
  };
  for (const auto& [scheme, palette] :
       {std::pair{"light", light}, std::pair{"dark", ClassroomStyle::dark()}}) {
    const QPalette readable = ClassroomStyle::readable(palette);
    QApplication::setPalette(readable);
    for (QPalette::ColorRole text : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
      // Still told apart from an enabled text.
      EXPECT_NE(readable.color(QPalette::Disabled, text), readable.color(QPalette::Active, text))
          << scheme;
    }
    for (const WidgetCase& c : widgets) {
      std::unique_ptr<QWidget> w(c.make());
      QFont big = w->font();
      big.setPointSize(24);  // glyphs with solid cores, not only antialiased edges
      big.setBold(true);
      w->setFont(big);
      w->setEnabled(false);
      w->resize(w->sizeHint().expandedTo(QSize(160, 80)));
      w->show();
      EXPECT_GE(paintedContrast(*w, c.area(w.get()) & w->rect()), ClassroomStyle::kMinContrast)
          << scheme << ", " << c.name;
    }
  }
  QApplication::setPalette(light);
}

// The style sheet names custom widgets by class: a renamed class would silently lose its rule.
TEST(ClassroomStyleTest, TouchSizesReachTheCustomWidgets) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  ClassroomStyle::apply(*app);
  struct Case {
    const char* name;
    std::function<QWidget*()> make;
    QSize least;
  };
  const Case cases[] = {
      {"pad button", [] { return new car::PadButton(QStringLiteral("8"), "BtCarFrente"); },
       QSize(72, 72)},
      {"switch", [] { return new widgets::Switch(QStringLiteral("Ligar")); }, QSize(69, 34)},
  };
  for (const Case& c : cases) {
    std::unique_ptr<QWidget> w(c.make());
    w->show();
    EXPECT_GE(w->width(), c.least.width()) << c.name;
    EXPECT_GE(w->height(), c.least.height()) << c.name;
  }
}

// The current event row's real buttons lie over the buttons the list paints, at the painted
// size: the sheet's touch height for buttons would push them out of their row, cut off.
TEST(ClassroomStyleTest, EventRowButtonsKeepThePaintedSize) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  ClassroomStyle::apply(*app);
  QWidget row;
  row.setObjectName(QStringLiteral("EventRowButtons"));
  auto* play = new QPushButton(QStringLiteral("Play"), &row);
  row.resize(120, 22);
  row.show();
  play->setGeometry(0, 0, 60, 22);
  EXPECT_EQ(play->height(), 22);
  QPushButton elsewhere(QStringLiteral("PLAY"));
  elsewhere.show();
  EXPECT_GE(elsewhere.height(), 36) << "other buttons keep the touch height";
}

// A Qt style the user asked for is kept (under the classroom look);
// without one the program draws with Fusion.
TEST(ClassroomStyleTest, KeepsTheStyleTheUserChose) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  for (const auto& [override, expected] :
       {std::pair{"windows", "windows"}, std::pair{"", "fusion"}}) {
    qputenv("QT_STYLE_OVERRIDE", override);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("windows")));
    shell::ClassroomStyle::apply(*app);
    auto* proxy = dynamic_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->baseStyle()->name(), QLatin1String(expected)) << override;
  }
  qunsetenv("QT_STYLE_OVERRIDE");
}

// The look comes from the style, not from an application style sheet, which would send every
// widget through rule matching each time it is made and shown.
TEST(ClassroomLookTest, NoApplicationStyleSheet) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  ClassroomStyle::apply(*app);
  EXPECT_TRUE(app->styleSheet().isEmpty());
  QPushButton button(QStringLiteral("PLAY"));
  button.show();
  EXPECT_EQ(button.style(), QApplication::style());
}

// A widget in one of its states, and a point of it that shows one colour of the palette.
struct LookCase {
  const char* name;
  std::function<QWidget*()> make;
  std::function<QPoint(QWidget*)> at;
  QPalette::ColorRole role;
  bool pointerOver = false;
};

QWidget* statusBar() {
  auto* bar = new QFrame;
  bar->setObjectName(QStringLiteral("ToolBarCmd"));
  bar->setFrameShape(QFrame::StyledPanel);
  (new QHBoxLayout(bar))->addWidget(new QLabel(QStringLiteral("Desconectado")));
  return bar;
}

QWidget* menu() {
  auto* list = new QListWidget;
  list->setObjectName(QStringLiteral("LVMenu"));
  list->addItems({QStringLiteral("Explorador"), QStringLiteral("Sensores")});
  list->setCurrentRow(0);
  return list;
}

QWidget* slider(int value, bool enabled = true) {
  auto* s = new QSlider(Qt::Horizontal);
  s->setRange(0, 100);
  s->setValue(value);
  s->setEnabled(enabled);
  s->resize(200, s->sizeHint().height());
  return s;
}

// Inside the list's frame, on its first row.
QPoint onFirstRow(QWidget* w, int y) {
  auto* list = static_cast<QListWidget*>(w);
  const QRect row = list->visualItemRect(list->item(0));
  return list->viewport()->mapTo(list,
                                 QPoint(row.right() - 4, y < 0 ? row.bottom() : row.top() + y));
}

QPoint leftOfTheText(QWidget* w) { return {4, w->height() / 2}; }

class ClassroomLookTest : public ::testing::TestWithParam<bool> {};

TEST_P(ClassroomLookTest, PaintsInThePalettesColours) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  ClassroomStyle::apply(*app);
  ClassroomStyle::setDark(*app, GetParam());
  const QPalette palette = QApplication::palette();
  const LookCase cases[] = {
      {"button", [] { return new QPushButton(QStringLiteral("PLAY")); }, leftOfTheText,
       QPalette::Button},
      {"button's border", [] { return new QPushButton(QStringLiteral("PLAY")); },
       [](QWidget* w) { return QPoint(w->width() / 2, 0); }, QPalette::Mid},
      {"hovered button", [] { return new QPushButton(QStringLiteral("PLAY")); }, leftOfTheText,
       QPalette::Midlight, true},
      {"pressed button",
       [] {
         auto* b = new QPushButton(QStringLiteral("PLAY"));
         b->setDown(true);
         return b;
       },
       leftOfTheText, QPalette::Dark},
      {"tool button", [] { return new QToolButton; }, leftOfTheText, QPalette::Window},
      {"hovered tool button", [] { return new QToolButton; }, leftOfTheText, QPalette::Midlight,
       true},
      {"status bar", statusBar, [](QWidget*) { return QPoint(1, 1); }, QPalette::AlternateBase},
      {"status bar's line", statusBar, [](QWidget* w) { return QPoint(1, w->height() - 1); },
       QPalette::Mid},
      {"link indicator", [] { return new widgets::LinkIndicator; },
       [](QWidget* w) { return QPoint(w->width() - 2, 1); }, QPalette::AlternateBase},
      {"link indicator's line", [] { return new widgets::LinkIndicator; },
       [](QWidget* w) { return QPoint(w->width() - 2, w->height() - 1); }, QPalette::Mid},
      {"menu's chosen row", menu, [](QWidget* w) { return onFirstRow(w, 2); }, QPalette::Highlight},
      {"menu's row line", menu, [](QWidget* w) { return onFirstRow(w, -1); }, QPalette::Midlight},
      {"slider's handle", [] { return slider(0); },
       [](QWidget* w) { return QPoint(15, w->height() / 2); }, QPalette::Highlight},
      {"slider's groove", [] { return slider(0); },
       [](QWidget* w) { return QPoint(150, w->height() / 2); }, QPalette::Mid},
      {"slider's way done", [] { return slider(100); },
       [](QWidget* w) { return QPoint(100, w->height() / 2); }, QPalette::Highlight},
      {"disabled slider's handle", [] { return slider(0, false); },
       [](QWidget* w) { return QPoint(15, w->height() / 2); }, QPalette::Dark},
  };
  for (const LookCase& c : cases) {
    std::unique_ptr<QWidget> w(c.make());
    w->show();
    // What the pointer's entering gives the widget, without a pointer that other windows feel.
    w->setAttribute(Qt::WA_UnderMouse, c.pointerOver);
    const QImage shot = w->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(c.at(w.get()))).name().toStdString(),
              palette.color(QPalette::Active, c.role).name().toStdString())
        << (GetParam() ? "dark, " : "light, ") << c.name;
  }
  ClassroomStyle::setDark(*app, false);
}

INSTANTIATE_TEST_SUITE_P(Schemes, ClassroomLookTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

}  // namespace
}  // namespace kubrio::test
