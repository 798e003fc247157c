// SPDX-License-Identifier: GPL-3.0-or-later
#include "car/ArmPanel.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "car/PanelSliders.h"
#include "link/KitVocabulary.h"

namespace kubrio::car {

// Builds the claw and arm sliders with their labels and reports each move of either one. Values go
// out two ways: targetsChanged pushes them as the user drags, while claw() and arm() let the page
// read them when it enters an activity without any slider having moved. The panel keeps no copy;
// the sliders hold the state.
ArmPanel::ArmPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("LytCarExp"));
  // Only the starting height: the page lowers it on short windows, so a 500-unit window gives 300.
  setFixedHeight(kHeight);
  hide();
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 30, 0, 0);
  auto* cellArm = new QWidget(this);
  auto* cellClaw = new QWidget(this);
  auto* arm = new QVBoxLayout(cellArm);
  auto* claw = new QVBoxLayout(cellClaw);
  auto* lbArm = makeLabel(QStringLiteral("LabelBraco"), tr("Controle do Braço"), this);
  arm_ = makeSlider(QStringLiteral("TrackBarSD"), lbArm->text(), link::kArmMin, link::kArmMax, 90,
                    this);
  lbArm->setBuddy(arm_);
  auto* lbClaw = makeLabel(QStringLiteral("LabelAF"), tr("Controle da Garra"), this);
  claw_ = makeSlider(QStringLiteral("TrackBarAF"), lbClaw->text(), link::kClawMin, link::kClawMax,
                     90, this);
  lbClaw->setBuddy(claw_);
  arm->addLayout(titleRow(lbArm, valueLabel(arm_, QStringLiteral("LbArmVal"), this)));
  arm->addWidget(arm_);
  claw->addLayout(titleRow(lbClaw, valueLabel(claw_, QStringLiteral("LbClawVal"), this)));
  claw->addWidget(claw_);
  grid->addWidget(cellArm, 0, 0);
  grid->addWidget(cellClaw, 1, 0);

  // Both values go out whichever slider moved, claw first, because the receiver sets the two
  // targets together.
  auto moved = [this] { emit targetsChanged(claw_->value(), arm_->value()); };
  connect(claw_, &QSlider::valueChanged, this, moved);
  connect(arm_, &QSlider::valueChanged, this, moved);
}

int ArmPanel::claw() const { return claw_->value(); }
int ArmPanel::arm() const { return arm_->value(); }

void ArmPanel::useFineSteps() {
  claw_->setSingleStep(1);
  arm_->setSingleStep(1);
}

}  // namespace kubrio::car
