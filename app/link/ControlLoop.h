// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>

#include "link/KitSession.h"
#include "link/Timing.h"

namespace kubrio::link {

class PacedSender;

// The 10 ms heartbeat of the kit link.
// A tick starts only when the previous tick's frames have left and their pause has passed, so
// the kit hears what a blocking sender would give it while the UI thread keeps running.
class ControlLoop : public QObject {
  Q_OBJECT
 public:
  ControlLoop(KitSession& session, PacedSender& sender, const Timing& timing,
              QObject* parent = nullptr);

  // The state changes at once; the timer follows on the loop's thread.
  void setLinkState(LinkState state);
  void controlLoopTick();

  QTimer& timerLoop() { return timerLoop_; }

 signals:
  void ticked();
  // The loop started or stopped ticking (the link came up, went down or was paused).
  void runningChanged(bool running);

 private:
  void onLoopTimer();
  void senderIdle();
  void applyTimer();

  KitSession& session_;
  PacedSender& sender_;
  QTimer timerLoop_;
  bool tickWaiting_ = false;
};

}  // namespace kubrio::link
