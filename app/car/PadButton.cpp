/*
 * Draws a flat rounded button with its caption in the centre and a key hint in the corner. Qt's
 * own down state and the separately set key-held flag meet in shownPressed(), which picks the fill
 * colour at paint time.
 */
#include "car/PadButton.h"

#include <QPainter>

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
  // A repeated call with the same state costs no repaint.
  if (held == keyHeld_) return;
  keyHeld_ = held;
  update();
}

// White text on each of these stays above 4.5:1, the disabled grey included.
QColor PadButton::fillColour() const {
  // Disabled is tested first, so a held key cannot make a disabled button look pressed.
  if (!isEnabled()) return QColor(0xFF6E6E6E);
  return shownPressed() ? QColor(0xFF2E7D32) : QColor(0xFF455A64);
}

void PadButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The inset of 1 leaves room for half of the focus pen's width of 2, which would otherwise be
  // clipped.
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
    f.setPointSizeF(base);
    p.setFont(f);
    p.drawText(r.adjusted(8, 5, -8, -5), Qt::AlignLeft | Qt::AlignTop, keyHint_);
  }
}

}  // namespace kubrio::car
