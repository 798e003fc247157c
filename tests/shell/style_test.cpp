// SPDX-License-Identifier: GPL-3.0-or-later
// The classroom look: disabled texts read at 4.5:1 or better against their background, measured
// on real widgets painted with the style sheet and the palette in use, light and dark.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <functional>
#include <memory>

#include "car/PadButton.h"
#include "fixtures/PaintedContrast.h"
#include "shell/ClassroomStyle.h"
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
  ASSERT_FALSE(ClassroomStyle::styleSheet().isEmpty());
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

}  // namespace
}  // namespace kubrio::test

namespace kubrio::test {
namespace {

// A Qt style the user asked for is kept (under the proxy that draws the play and stop pictures);
// without one the program draws with Fusion.
TEST(ClassroomStyleTest, KeepsTheStyleTheUserChose) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  for (const auto& [override, expected] :
       {std::pair{"windows", "windows"}, std::pair{"", "fusion"}}) {
    qputenv("QT_STYLE_OVERRIDE", override);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("windows")));
    shell::ClassroomStyle::apply(*app);
    app->setStyleSheet(QString());  // style() is the sheet's wrapper while a sheet is set
    auto* proxy = dynamic_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->baseStyle()->name(), QLatin1String(expected)) << override;
    app->setStyleSheet(shell::ClassroomStyle::styleSheet());
  }
  qunsetenv("QT_STYLE_OVERRIDE");
}

}  // namespace
}  // namespace kubrio::test
