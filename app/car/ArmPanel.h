// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QSlider;

namespace kubrio::car {

// The explorer's arm and claw area LytCarExp: one slider each, with its value.
class ArmPanel : public QWidget {
  Q_OBJECT
 public:
  // 300 plus the 30-unit top margin, where the window is tall enough.
  static constexpr int kHeight = 330;

  explicit ArmPanel(QWidget* parent = nullptr);

  int claw() const;
  int arm() const;
  // The sliders move one unit per key step.
  void useFineSteps();

 signals:
  // Either slider moved.
  void targetsChanged(int claw, int arm);

 private:
  QSlider* arm_;   // TrackBarSD
  QSlider* claw_;  // TrackBarAF
};

}  // namespace kubrio::car
