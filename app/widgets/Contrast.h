// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

namespace kubrio::widgets {

// The smallest contrast a text keeps against what is behind it.
inline constexpr double kMinContrast = 4.5;

// The contrast ratio of two colours as screen-reading guidelines define it, 1 to 21.
double contrast(const QColor& a, const QColor& b);
// Black or white, whichever reads better on `background`.
QColor textColourOn(const QColor& background);

}  // namespace kubrio::widgets
