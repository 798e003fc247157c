// SPDX-License-Identifier: GPL-3.0-or-later
#include "labs/LabWidgets.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "widgets/Contrast.h"

namespace kubrio::labs {

RectButton::RectButton(const QString& name, const QString& labelName, const QString& text,
                       QWidget* parent)
    : QAbstractButton(parent), label_(new QLabel(text, this)) {
  setObjectName(name);
  label_->setObjectName(labelName);
  label_->setAlignment(Qt::AlignCenter);
  label_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(label_);
  setText(text);  // the accessible name
  setFill(fill_);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RectButton::setFill(QRgb argb) {
  fill_ = argb;
  // The label reads on the fill in either scheme; disabled, dark text on a paler opaque fill. A
  // sheet, not the palette: the application's style sheet would win over a palette.
  label_->setStyleSheet(QStringLiteral("QLabel { color: %1; } QLabel:disabled { color: %2; }")
                            .arg(widgets::textColourOn(QColor::fromRgba(argb)).name(),
                                 QColor::fromRgba(kDisabledText).name()));
  update();
}

// The label is what is seen and the button text is what assistive tools read, so both change
// together.
void RectButton::setLabel(const QString& text) {
  label_->setText(text);
  setText(text);
}

// Averages each channel with the grey and drops the alpha, so the result is opaque: pure red (255,
// 0, 0) becomes (231, 104, 104).
QColor RectButton::disabledFill(QRgb argb) {
  const QColor c = QColor::fromRgba(argb);
  const QColor grey(0xD0, 0xD0, 0xD0);
  return QColor((c.red() + grey.red()) / 2, (c.green() + grey.green()) / 2,
                (c.blue() + grey.blue()) / 2);
}

QSize RectButton::sizeHint() const { return {100, 44}; }

// The label is a child widget and so is drawn on top of this. Pressed darkening comes last and
// works on whichever fill was chosen.
void RectButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor c = QColor::fromRgba(fill_);
  if (!isEnabled()) c = disabledFill(fill_);
  if (isDown()) c = c.darker(120);
  p.setPen(hasFocus() ? QPen(palette().highlight(), 2) : Qt::NoPen);
  p.setBrush(c);
  // The inset of 1 leaves room for the outer half of the 2-wide focus pen, which would otherwise
  // be clipped at the edge.
  p.drawRoundedRect(rect().adjusted(1, 1, -1, -1), 6, 6);
}

QPushButton* addButton(const char* name) {
  // A large "+" at the left of the text.
  auto* b = named(new QPushButton(QCoreApplication::translate("LabWidgets", "+  Adicionar")), name);
  QFont f = b->font();
  f.setPointSizeF(f.pointSizeF() * 1.3);
  b->setFont(f);
  b->setAccessibleName(QCoreApplication::translate("LabWidgets", "Adicionar"));
  return b;
}

}  // namespace kubrio::labs
