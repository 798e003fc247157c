// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include "firmware/FlashProgress.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace kubrio::firmware {

// What an esptool run looks like while it lasts: its phase, a progress bar, the time since it
// started and "Cancelar".
class FlashPanel : public QWidget {
  Q_OBJECT
 public:
  explicit FlashPanel(QWidget* parent = nullptr);

  void begin(const QString& phase);
  void showStep(const FlashStep& step);
  // The cancel button is off once a cancel was asked for or the run cannot be cancelled.
  void setCancellable(bool cancellable);
  void finish();

 signals:
  void cancelRequested();

 private:
  void tick();

  QLabel* phase_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QLabel* time_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QElapsedTimer elapsed_;
  QTimer clock_;
};

}  // namespace kubrio::firmware
