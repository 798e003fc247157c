// SPDX-License-Identifier: GPL-3.0-or-later
#include "car/MotionView.h"

#include <QPainter>
#include <algorithm>

namespace kubrio::car {

MotionView::MotionView(Kind kind, const QString& name, QWidget* parent)
    : QWidget(parent), kind_(kind) {
  setObjectName(name);
  setMinimumSize(20, 20);
}

void MotionView::setColour(QColor colour) {
  colour_ = colour;
  update();
}

void MotionView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(colour_);
  const int side = std::min(width(), height()) - 4;
  const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
  if (kind_ == Circle) {
    p.drawEllipse(box.adjusted(side / 4.0, side / 4.0, -side / 4.0, -side / 4.0));
    return;
  }
  // A quarter pie pointing away from the centre cell, drawn pointing right about the middle of
  // its square and turned to its side, so all four arrows have one size in any cell.
  const double r = side / 2.0;
  int turn = 0;
  switch (kind_) {
    case PieDown:
      turn = 90;
      break;
    case PieLeft:
      turn = 180;
      break;
    case PieUp:
      turn = 270;
      break;
    default:
      break;
  }
  p.translate(width() / 2.0, height() / 2.0);
  p.rotate(turn);
  // The pie's centre is its point; it spans from r/2 behind the middle to r/2 ahead of it.
  p.drawPie(QRectF(r / 2.0 - r, -r, 2 * r, 2 * r), 135 * 16, 90 * 16);
}

}  // namespace kubrio::car
