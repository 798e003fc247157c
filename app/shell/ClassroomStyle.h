#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

class QApplication;

namespace kubrio::shell {

// The classroom look: one style sheet from the resources, drawn in the palette's own colours so
// a dark desktop stays dark, and a palette whose disabled texts stay readable on a projector.
class ClassroomStyle {
 public:
  // The smallest contrast a disabled text keeps against its background.
  static constexpr double kMinContrast = 4.5;

  static void apply(QApplication& app);
  static QString styleSheet();
  // The palette with every disabled text moved towards its active text until it reads.
  static QPalette readable(QPalette palette);
  // A dark palette for a desktop that asks for one but whose theme gives Qt none.
  static QPalette dark();
  static bool isDark(const QPalette& palette);
  // The contrast ratio of two colours as screen-reading guidelines define it, 1 to 21.
  static double contrast(const QColor& a, const QColor& b);
};

}  // namespace kubrio::shell
