/*
 * Draws and wires the small widgets of the car screens. The pad button and the motion view paint
 * themselves from a few stored values, and their setters only store a value and ask for a repaint.
 * The switch row paints nothing itself: it lays out a switch and a label as its children and turns
 * a click on the label into a click on the switch.
 */
#include "car/CarWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "widgets/Switch.h"

namespace kubrio::car {

PadButton::PadButton(const QString& text, const QString& name, QWidget* parent)
    : QAbstractButton(parent) {
  setText(text);
  setObjectName(name);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setAttribute(Qt::WA_AcceptTouchEvents);
}

QSize PadButton::sizeHint() const { return {80, 60}; }
QSize PadButton::minimumSizeHint() const { return {40, 30}; }

void PadButton::setKeyHint(const QString& key) {
  keyHint_ = key;
  update();
}

void PadButton::setKeyHeld(bool held) {
  // A repeated call with the same state, as from a repeating key, costs no repaint.
  if (held == keyHeld_) return;
  keyHeld_ = held;
  update();
}

// White text on each of these stays above 4.5:1, the disabled grey included.
QColor PadButton::fillColour() const {
  // Tested first, so a disabled button stays grey even while its key is held.
  if (!isEnabled()) return QColor(0xFF6E6E6E);
  return shownPressed() ? QColor(0xFF2E7D32) : QColor(0xFF455A64);
}

void PadButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The inset of one pixel leaves room for the outer half of the two pixel focus outline, which
  // would otherwise be cut off at the widget's edge.
  const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
  p.setPen(hasFocus() ? QPen(palette().color(QPalette::Highlight), 2) : Qt::NoPen);
  p.setBrush(fillColour());
  p.drawRoundedRect(r, 8, 8);
  p.setPen(Qt::white);
  QFont f = font();
  f.setBold(true);
  const qreal base = f.pointSizeF();
  f.setPointSizeF(base * 1.4);
  p.setFont(f);
  p.drawText(r, Qt::AlignCenter, text());
  if (!keyHint_.isEmpty()) {
    // Back to the unscaled size, so the corner hint is smaller than the caption; it stays bold.
    f.setPointSizeF(base);
    p.setFont(f);
    p.drawText(r.adjusted(8, 5, -8, -5), Qt::AlignLeft | Qt::AlignTop, keyHint_);
  }
}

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
  // The largest centred square, less two pixels at each side: a 44 by 60 cell gives 40, hence a
  // circle 20 across or a pie of radius 20.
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
    // PieRight needs no turn, and Circle has already returned.
    default:
      break;
  }
  p.translate(width() / 2.0, height() / 2.0);
  // With y growing downwards, positive angles turn clockwise, so 90 points down. The origin must
  // be moved to the middle first, or the pie would swing around the widget's corner.
  p.rotate(turn);
  // The pie's centre is its point; it spans from r/2 behind the middle to r/2 ahead of it.
  p.drawPie(QRectF(r / 2.0 - r, -r, 2 * r, 2 * r), 135 * 16, 90 * 16);
}

SwitchRow::SwitchRow(const QString& rowName, const QString& switchName, const QString& labelName,
                     const QString& text, QWidget* parent)
    : QWidget(parent), switch_(new widgets::Switch(text, this)), label_(new QLabel(text, this)) {
  setObjectName(rowName);
  setFixedHeight(40);
  switch_->setObjectName(switchName);
  label_->setObjectName(labelName);
  label_->setBuddy(switch_);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(5);
  row->addWidget(switch_, 0, Qt::AlignVCenter);
  row->addWidget(label_, 1);
  label_->installEventFilter(this);
}

bool SwitchRow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == label_ && event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    // A release outside the label, after dragging off it, does not toggle.
    if (mouse->button() == Qt::LeftButton && label_->rect().contains(mouse->position().toPoint()) &&
        switch_->isEnabled()) {
      switch_->click();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void SwitchRow::setText(const QString& text) {
  // Both copies must change together: the label is what the row shows, the switch's text feeds its
  // accessible name.
  label_->setText(text);
  switch_->setText(text);
}

}  // namespace kubrio::car
