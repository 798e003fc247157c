// SPDX-License-Identifier: GPL-3.0-or-later
#include "car/SwitchRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include "widgets/Switch.h"

namespace kubrio::car {

// Pairs a switch with a label and filters the label's mouse events, so that a click on the text
// acts as a click on the switch.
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
    // The release must fall inside the label, so dragging off it cancels the click, and a disabled
    // switch ignores its label too.
    if (mouse->button() == Qt::LeftButton && label_->rect().contains(mouse->position().toPoint()) &&
        switch_->isEnabled()) {
      // click() takes the same path as a direct click, so the switch's own signals fire.
      switch_->click();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Both need the text, as the switch keeps its own copy apart from the visible label.
void SwitchRow::setText(const QString& text) {
  label_->setText(text);
  switch_->setText(text);
}

}  // namespace kubrio::car
