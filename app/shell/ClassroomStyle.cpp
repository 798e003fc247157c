// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ClassroomStyle.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>
#include <cmath>
#include <optional>
#include <utility>

#include "shell/ClassroomLook.h"

// The play and stop pictures may be wanted before the main screen has registered this library's
// resources.
static void initStyleResources() { Q_INIT_RESOURCE(resources); }

namespace kubrio::shell {

namespace {

QColor mix(const QColor& from, const QColor& to, double t) {
  const QColor a = from.toRgb();
  const QColor b = to.toRgb();
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// Each text role with the background it is drawn on.
constexpr std::pair<QPalette::ColorRole, QPalette::ColorRole> kTextOnBackground[] = {
    {QPalette::WindowText, QPalette::Window},
    {QPalette::Text, QPalette::Base},
    {QPalette::Text, QPalette::AlternateBase},
    {QPalette::ButtonText, QPalette::Button},
    {QPalette::PlaceholderText, QPalette::Base},
    {QPalette::ToolTipText, QPalette::ToolTipBase},
    {QPalette::Link, QPalette::Base},
};

// Moves `colour` towards `target` in small steps until it reads on `back`.
QColor towards(const QColor& colour, const QColor& target, const QColor& back) {
  QColor moved = colour;
  for (int step = 1; step <= 20 && widgets::contrast(moved, back) < ClassroomStyle::kMinContrast;
       ++step)
    moved = mix(colour, target, step / 20.0);
  return moved;
}

// The palette of the light scheme, kept from the first apply for a desktop that turns back.
std::optional<QPalette>& lightPalette() {
  static std::optional<QPalette> palette;
  return palette;
}

bool userChoseStyle(const QApplication& app) {
  if (!qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE")) return true;
  const QStringList args = app.arguments();
  for (const QString& arg : args)
    if (arg == QLatin1String("-style") || arg.startsWith(QLatin1String("-style=")) ||
        arg == QLatin1String("--style") || arg.startsWith(QLatin1String("--style=")))
      return true;
  return false;
}

}  // namespace

bool ClassroomStyle::isDark(const QPalette& palette) {
  // Darker than mid grey: black text would read worse on it than white.
  return widgets::textColourOn(palette.color(QPalette::Active, QPalette::Window)) == Qt::white;
}

QPalette ClassroomStyle::readable(QPalette palette) {
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    for (const auto& [text, background] : kTextOnBackground) {
      const QColor back = palette.color(group, background);
      palette.setColor(group, text,
                       towards(palette.color(group, text), widgets::textColourOn(back), back));
    }
    // The selection's colour gives way, not its text: the menu's chosen row stays marked.
    const QColor selected = palette.color(group, QPalette::HighlightedText);
    const QColor opposite =
        widgets::textColourOn(selected) == Qt::white ? QColor(Qt::white) : QColor(Qt::black);
    palette.setColor(group, QPalette::Highlight,
                     towards(palette.color(group, QPalette::Highlight), opposite, selected));
  }
  for (const auto& [text, background] : kTextOnBackground) {
    const QColor back = palette.color(QPalette::Disabled, background);
    QColor target = palette.color(QPalette::Active, text);
    if (widgets::contrast(target, back) < kMinContrast) target = widgets::textColourOn(back);
    // Stays as faded as it can: disabled must still look different from enabled.
    palette.setColor(QPalette::Disabled, text,
                     towards(palette.color(QPalette::Disabled, text), target, back));
  }
  return palette;
}

QPalette ClassroomStyle::dark() {
  QPalette p;
  const QColor window(0x2B, 0x2D, 0x30);
  const QColor base(0x1E, 0x1F, 0x22);
  const QColor text(0xEC, 0xEC, 0xEC);
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(g, QPalette::Window, window);
    p.setColor(g, QPalette::WindowText, text);
    p.setColor(g, QPalette::Base, base);
    p.setColor(g, QPalette::AlternateBase, window.lighter(115));
    p.setColor(g, QPalette::Text, text);
    p.setColor(g, QPalette::Button, window.lighter(120));
    p.setColor(g, QPalette::ButtonText, text);
    p.setColor(g, QPalette::BrightText, Qt::white);
    p.setColor(g, QPalette::ToolTipBase, base);
    p.setColor(g, QPalette::ToolTipText, text);
    p.setColor(g, QPalette::PlaceholderText, QColor(0xA0, 0xA0, 0xA0));
    p.setColor(g, QPalette::Highlight, QColor(0x2A, 0x6F, 0xB8));
    p.setColor(g, QPalette::HighlightedText, Qt::white);
    p.setColor(g, QPalette::Link, QColor(0x6C, 0xB4, 0xFF));
    p.setColor(g, QPalette::Light, window.lighter(160));
    p.setColor(g, QPalette::Midlight, window.lighter(130));
    p.setColor(g, QPalette::Mid, window.lighter(110));
    p.setColor(g, QPalette::Dark, window.darker(150));
    p.setColor(g, QPalette::Shadow, Qt::black);
  }
  for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, r, QColor(0x80, 0x80, 0x80));
  return p;
}

void ClassroomStyle::apply(QApplication& app) {
  // Fusion draws from the palette alone, so the look, the dark scheme and the contrast the
  // palette promises hold on every desktop; a style the user asked for is kept.
  initStyleResources();
  QStyle* current = QApplication::style();
  if (!dynamic_cast<ClassroomLook*>(current)) {
    const QString base =
        current && userChoseStyle(app) ? current->name() : QStringLiteral("Fusion");
    app.setStyle(new ClassroomLook(QStyleFactory::create(base)));
  }
  // A desktop theme's own light colours are kept; a dark one is the dark scheme already.
  const QPalette given = app.palette();
  lightPalette() = readable(isDark(given) ? QApplication::style()->standardPalette() : given);
  app.setPalette(isDark(given) ? readable(given) : *lightPalette());
}

void ClassroomStyle::setDark(QApplication& app, bool dark) {
  if (!lightPalette()) lightPalette() = readable(QApplication::style()->standardPalette());
  // The look reads its colours from the palette at every paint: the new one is enough.
  app.setPalette(dark ? readable(ClassroomStyle::dark()) : *lightPalette());
  // Windows hear of it through their platform window, later: they take it now, with the rest.
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (QWidget* window : windows) {
    QEvent changed(QEvent::ApplicationPaletteChange);
    QCoreApplication::sendEvent(window, &changed);
  }
}

}  // namespace kubrio::shell
