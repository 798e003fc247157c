#include "car/CarWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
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

void TPadButton::SetKeyHint(const QString& key) {
  FKeyHint = key;
  update();
}

void TPadButton::SetKeyHeld(bool held) {
  if (held == FKeyHeld) return;
  FKeyHeld = held;
  update();
}

// White text on each of these stays above 4.5:1, the disabled grey included.
QColor TPadButton::FillColour() const {
  if (!isEnabled()) return QColor(0xFF6E6E6E);
  return ShownPressed() ? QColor(0xFF2E7D32) : QColor(0xFF455A64);
}

void TPadButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
  p.setPen(hasFocus() ? QPen(palette().color(QPalette::Highlight), 2) : Qt::NoPen);
  p.setBrush(FillColour());
  p.drawRoundedRect(r, 8, 8);
  p.setPen(Qt::white);
  QFont f = font();
  f.setBold(true);
  const qreal base = f.pointSizeF();
  f.setPointSizeF(base * 1.4);
  p.setFont(f);
  p.drawText(r, Qt::AlignCenter, text());
  if (!FKeyHint.isEmpty()) {
    f.setPointSizeF(base);
    p.setFont(f);
    p.drawText(r.adjusted(8, 5, -8, -5), Qt::AlignLeft | Qt::AlignTop, FKeyHint);
  }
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
  FLabel->installEventFilter(this);
}

bool TSwitchRow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FLabel && event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton && FLabel->rect().contains(mouse->position().toPoint()) &&
        FSwitch->isEnabled()) {
      FSwitch->click();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TSwitchRow::SetText(const QString& text) {
  FLabel->setText(text);
  FSwitch->setText(text);
}

}  // namespace kubrio::car
