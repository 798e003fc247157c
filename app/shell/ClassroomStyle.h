// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPalette>

#include "widgets/Contrast.h"

class QApplication;

namespace kubrio::shell {

// The classroom look (ClassroomLook over the base style), drawn in the palette's own colours, in
// the desktop's light or dark scheme, with every text of the palette readable on a projector.
class ClassroomStyle {
 public:
  // The smallest contrast a text keeps against its background.
  static constexpr double kMinContrast = widgets::kMinContrast;

  // Fusion unless the user chose a Qt style (-style, QT_STYLE_OVERRIDE); the light scheme.
  static void apply(QApplication& app);
  // The desktop's scheme, now or when it changes: every window is styled again.
  static void setDark(QApplication& app, bool dark);
  // The palette with every text moved towards black or white until it reads; disabled texts
  // stay as faded as they can.
  static QPalette readable(QPalette palette);
  // A dark palette for a desktop that asks for one but whose theme gives Qt none.
  static QPalette dark();
  static bool isDark(const QPalette& palette);
  static double contrast(const QColor& a, const QColor& b) { return widgets::contrast(a, b); }
};

}  // namespace kubrio::shell
