// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/FlashPanel.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace kubrio::firmware {

FlashPanel::FlashPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("LytFlash"));
  phase_ = new QLabel(this);
  phase_->setObjectName(QStringLiteral("LbFlashPhase"));
  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("PbFlash"));
  bar_->setAccessibleName(tr("Progresso da gravação"));
  time_ = new QLabel(this);
  time_->setObjectName(QStringLiteral("LbFlashTime"));
  time_->setAccessibleName(tr("Tempo decorrido"));
  cancel_ = new QPushButton(tr("Cancelar"), this);
  cancel_->setObjectName(QStringLiteral("BtCancelFlash"));

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(phase_, 0, 0);
  grid->addWidget(time_, 0, 1, Qt::AlignRight);
  grid->addWidget(bar_, 1, 0);
  grid->addWidget(cancel_, 1, 1);
  grid->setColumnStretch(0, 1);

  clock_.setInterval(1000);
  connect(&clock_, &QTimer::timeout, this, &FlashPanel::tick);
  connect(cancel_, &QPushButton::clicked, this, &FlashPanel::cancelRequested);
  hide();
}

void FlashPanel::begin(const QString& phase) {
  phase_->setText(phase);
  bar_->setRange(0, 0);  // busy until esptool gives a measure
  cancel_->setEnabled(true);
  // Must start before tick() reads it; the direct tick() replaces the previous run's time at once
  // instead of a second later.
  elapsed_.start();
  tick();
  clock_.start();
  show();
}

void FlashPanel::showStep(const FlashStep& step) {
  if (!step.phase.isEmpty()) phase_->setText(step.phase);
  if (step.percent < 0) {
    bar_->setRange(0, 0);
  } else {
    // A step without a measure leaves the range at 0 to 0, so it is restored before each value.
    bar_->setRange(0, 100);
    bar_->setValue(step.percent);
  }
}

void FlashPanel::setCancellable(bool cancellable) { cancel_->setEnabled(cancellable); }

void FlashPanel::finish() {
  clock_.stop();
  hide();
}

void FlashPanel::tick() {
  const qint64 seconds = elapsed_.elapsed() / 1000;
  const QString text =
      QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
  time_->setText(text);
  time_->setAccessibleDescription(text);  // the name says what it is, the description its value
}

}  // namespace kubrio::firmware
