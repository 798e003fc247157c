// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QHBoxLayout;
class QLabel;
class QSlider;
class QWidget;

namespace kubrio::car {

// The panels' sliders and their labels, built one way.
QSlider* makeSlider(const QString& name, const QString& label, int min, int max, int value,
                    QWidget* parent);
QLabel* makeLabel(const QString& name, const QString& text, QWidget* parent);
// A slider's number, kept equal to what it holds.
QLabel* valueLabel(QSlider* slider, const QString& name, QWidget* parent);
// A title at the left and the slider's number at the right.
QHBoxLayout* titleRow(QLabel* title, QLabel* value);

}  // namespace kubrio::car
