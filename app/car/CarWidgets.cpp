#include "car/CarWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "widgets/Switch.h"

namespace kubrio::car {

TPadButton::TPadButton(const QString& text, const QString& name, QWidget* parent)
    : QAbstractButton(parent) {
  setText(text);
  setObjectName(name);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setAttribute(Qt::WA_AcceptTouchEvents);
}

QSize TPadButton::sizeHint() const { return {80, 60}; }
QSize TPadButton::minimumSizeHint() const { return {40, 30}; }

void TPadButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
  QColor fill = isDown() ? QColor(0xFF2E7D32) : QColor(0xFF455A64);
  if (!isEnabled()) fill = QColor(0xFF9E9E9E);
  p.setPen(hasFocus() ? QPen(palette().color(QPalette::Highlight), 2) : Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(r, 8, 8);
  p.setPen(Qt::white);
  QFont f = font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.4);
  p.setFont(f);
  p.drawText(r, Qt::AlignCenter, text());
}

TMotionShape::TMotionShape(Kind kind, const QString& name, QWidget* parent)
    : QWidget(parent), FKind(kind) {
  setObjectName(name);
  setMinimumSize(20, 20);
}

void TMotionShape::SetColour(QColor colour) {
  FColour = colour;
  update();
}

void TMotionShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(FColour);
  const int side = std::min(width(), height()) - 4;
  const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
  if (FKind == Circle) {
    p.drawEllipse(box.adjusted(side / 4.0, side / 4.0, -side / 4.0, -side / 4.0));
    return;
  }
  // A quarter pie pointing away from the centre cell, drawn pointing right about the middle of
  // its square and turned to its side, so all four arrows have one size in any cell.
  const double r = side / 2.0;
  int turn = 0;
  switch (FKind) {
    case PieDown: turn = 90; break;
    case PieLeft: turn = 180; break;
    case PieUp: turn = 270; break;
    default: break;
  }
  p.translate(width() / 2.0, height() / 2.0);
  p.rotate(turn);
  // The pie's centre is its point; it spans from r/2 behind the middle to r/2 ahead of it.
  p.drawPie(QRectF(r / 2.0 - r, -r, 2 * r, 2 * r), 135 * 16, 90 * 16);
}

TSwitchRow::TSwitchRow(const QString& rowName, const QString& switchName,
                       const QString& labelName, const QString& text, QWidget* parent)
    : QWidget(parent),
      FSwitch(new widgets::TSwitch(text, this)),
      FLabel(new QLabel(text, this)) {
  setObjectName(rowName);
  setFixedHeight(40);
  FSwitch->setObjectName(switchName);
  FLabel->setObjectName(labelName);
  FLabel->setBuddy(FSwitch);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(5);
  row->addWidget(FSwitch, 0, Qt::AlignVCenter);
  row->addWidget(FLabel, 1);
}

void TSwitchRow::SetText(const QString& text) {
  FLabel->setText(text);
  FSwitch->setText(text);
}

}  // namespace kubrio::car
