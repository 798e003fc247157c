// SPDX-License-Identifier: GPL-3.0-or-later
#include "car/MotorPanel.h"

#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "car/PanelSliders.h"

namespace kubrio::car {

// Builds a slider from 5 to 100 with a figure below it, and passes on only values that are
// multiples of 5. The area starts hidden and stays so until it is shown explicitly.
MotorPanel::MotorPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("LytLabMotorVel"));
  setFixedHeight(217);
  hide();
  auto* col = new QVBoxLayout(this);
  auto* lb = makeLabel(QStringLiteral("LabelTrackBarVel"), tr("Velocidade do Motor"), this);
  slider_ = makeSlider(QStringLiteral("TrackBarVel"), lb->text(), 5, 100, 50, this);
  slider_->setSingleStep(5);
  slider_->setPageStep(5);
  slider_->setTickInterval(5);
  slider_->setTickPosition(QSlider::TicksBelow);
  lb->setBuddy(slider_);
  // Empty at first: the slider gets its 50 before the connection below exists, so the figure waits
  // for showSpeed() or a change.
  figure_ = makeLabel(QStringLiteral("LabelVelMotor"), QString(), this);
  figure_->setAlignment(Qt::AlignCenter);
  col->addWidget(lb);
  col->addWidget(slider_);
  col->addWidget(figure_);
  connect(slider_, &QSlider::valueChanged, this, &MotorPanel::onSliderMoved);
}

int MotorPanel::speed() const { return slider_->value(); }
void MotorPanel::setSpeedEnabled(bool enabled) { slider_->setEnabled(enabled); }
void MotorPanel::showSpeed() { figure_->setText(QString::number(slider_->value())); }

void MotorPanel::onSliderMoved(int value) {
  if (value % 5 != 0) {  // the motor speed moves in steps of 5
    // Rounds to the nearest step, 52 to 50 and 53 to 55. setValue() re-enters this slot with the
    // rounded value, and that inner call emits, hence the return.
    slider_->setValue((value + 2) / 5 * 5);
    return;
  }
  emit speedChanged(value);
  showSpeed();
}

}  // namespace kubrio::car
