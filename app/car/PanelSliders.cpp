// SPDX-License-Identifier: GPL-3.0-or-later
#include "car/PanelSliders.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

namespace kubrio::car {

// Creates named sliders and labels for the panels and ties a number label to its slider. The
// parent passed in owns each widget.
QSlider* makeSlider(const QString& name, const QString& label, int min, int max, int value,
                    QWidget* parent) {
  auto* s = new QSlider(Qt::Horizontal, parent);
  s->setObjectName(name);
  s->setAccessibleName(label);
  // The range must come first: a new slider ends at 99 and would cut a value of 100.
  s->setRange(min, max);
  s->setValue(value);
  s->setMinimumHeight(36);  // a comfortable target for fingers
  return s;
}

QLabel* makeLabel(const QString& name, const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  return l;
}

QLabel* valueLabel(QSlider* slider, const QString& name, QWidget* parent) {
  auto* value = makeLabel(name, QString::number(slider->value()), parent);
  // With the label as context the connection ends when it is destroyed, so the lambda cannot reach
  // a dead pointer.
  QObject::connect(slider, &QSlider::valueChanged, value,
                   [value](int v) { value->setText(QString::number(v)); });
  return value;
}

QHBoxLayout* titleRow(QLabel* title, QLabel* value) {
  auto* row = new QHBoxLayout;
  row->addWidget(title, 1);
  row->addWidget(value);
  return row;
}

}  // namespace kubrio::car
