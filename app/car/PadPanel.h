// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <array>

#include "car/KeyMoves.h"

class QSlider;

namespace kubrio::car {

class MotionView;
class PadButton;

// The driving area LayoutAcel: the pad's six buttons (LytTouchMain) or the motion view
// (GPLAcel), and the curve and speed sliders below. It only shows and reports; the activity
// page decides what the car does.
class PadPanel : public QWidget {
  Q_OBJECT
 public:
  explicit PadPanel(QWidget* parent = nullptr);

  // The moves whose buttons are held down now.
  KeyMoves::Held heldButtons() const;
  // The button of the held number key looks pressed; PARADO: none does.
  void showHeldKey(CarMove key);
  void releaseButtons();
  // true: the buttons; false: the motion view.
  void showButtons(bool buttons);
  // The motion view back to its idle colour.
  void resetMotionView();

  int speed() const;
  int curve() const;
  void setSpeed(int speed);
  void setSpeedEnabled(bool enabled);

 signals:
  // A button went down or up.
  void buttonsChanged();
  // A user's action on the speed slider (click, drag, wheel, keys), not a value set by the
  // program.
  void speedTouched();
  void curveChanged();
  // Either slider's value changed.
  void slidersChanged(int speed, int curve);

 private:
  QWidget* buttonArea_;
  QWidget* motionArea_;
  std::array<PadButton*, 6> buttons_{};  // in KeyMoves::entries() order
  std::array<MotionView*, 5> motionParts_{};
  QSlider* curve_;
  QSlider* speed_;
};

}  // namespace kubrio::car
