// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/Switch.h"

#include <QPainter>
#include <QPainterPath>

namespace kubrio::widgets {

namespace {
// Draws an on/off switch of fixed size as a rounded track with a round knob. The checked, pressed,
// enabled and focus states are kept by QAbstractButton and QWidget, and paintEvent reads them
// afresh each time.
constexpr int kWidth = 69;
constexpr int kHeight = 27;
const QColor kOnColour(0xFF79F542);
const QColor kOffColour(0xFFB0B0B0);
}  // namespace

Switch::Switch(const QString& accessibleText, QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setText(accessibleText);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Switch::sizeHint() const { return {kWidth, kHeight}; }
QSize Switch::minimumSizeHint() const { return sizeHint(); }

void Switch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The one-pixel inset leaves room for the outer half of the 1.5-wide focus outline, which would
  // otherwise be clipped at the widget's edge.
  const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
  const qreal radius = track.height() / 2;
  QColor fill = isChecked() ? kOnColour : kOffColour;
  if (!isEnabled()) fill.setAlpha(90);
  if (isDown()) fill = fill.darker(115);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(track, radius, radius);

  const qreal knob = track.height() - 4;
  // At 69 x 27 the track spans 1 to 68 and the knob is 21 wide, so its left edge is at 3 when off
  // and 45 when on.
  const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
  p.setBrush(isEnabled() ? QColor(Qt::white) : QColor(0xF0, 0xF0, 0xF0));
  p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));

  if (hasFocus()) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
    p.drawRoundedRect(track, radius, radius);
  }
}

}  // namespace kubrio::widgets
