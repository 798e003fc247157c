// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/Contrast.h"

#include <algorithm>
#include <cmath>

namespace kubrio::widgets {

namespace {
// Compares two colours by relative luminance to choose a readable text colour. Channels are made
// linear first, because the luminance weights apply to light, not to sRGB-encoded values.
double linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c) {
  const QColor rgb = c.toRgb();
  return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}
}  // namespace

double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  // The lighter goes on top, so argument order does not matter: white and black give 1.05 / 0.05 =
  // 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor textColourOn(const QColor& background) {
  return contrast(Qt::black, background) >= contrast(Qt::white, background) ? QColor(Qt::black)
                                                                            : QColor(Qt::white);
}

}  // namespace kubrio::widgets
