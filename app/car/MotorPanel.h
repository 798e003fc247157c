// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLabel;
class QSlider;

namespace kubrio::car {

// The motor lab's speed area LytLabMotorVel: a slider in steps of 5 and the speed in figures.
class MotorPanel : public QWidget {
  Q_OBJECT
 public:
  explicit MotorPanel(QWidget* parent = nullptr);

  int speed() const;
  void setSpeedEnabled(bool enabled);
  // The figure shows the slider's speed.
  void showSpeed();

 signals:
  // The speed moved to another step of 5 (a value between steps snaps first).
  void speedChanged(int speed);

 private:
  void onSliderMoved(int value);

  QSlider* slider_;  // TrackBarVel
  QLabel* figure_;   // LabelVelMotor
};

}  // namespace kubrio::car
