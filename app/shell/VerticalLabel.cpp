// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/VerticalLabel.h"

#include <QPainter>

namespace kubrio::shell {

// Paints a label's text turned a quarter to the left, and swaps the width and height of QLabel's
// size hint to match.
VerticalLabel::VerticalLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setToolTip(text);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

QSize VerticalLabel::sizeHint() const { return QLabel::sizeHint().transposed(); }
QSize VerticalLabel::minimumSizeHint() const { return sizeHint(); }

void VerticalLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  // With the origin at the bottom-left corner, the rotated x axis runs up the widget, hence the
  // height-by-width rectangle.
  p.translate(0, height());
  p.rotate(-90);
  p.drawText(QRect(0, 0, height(), width()), Qt::AlignCenter, text());
}

}  // namespace kubrio::shell
