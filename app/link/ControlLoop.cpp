// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/ControlLoop.h"

#include <QThread>

#include "link/FrameSender.h"
#include "link/KitSession.h"
#include "link/LinkLog.h"

namespace kubrio::link {

// Drives the kit link from a timer that runs while the session says the loop runs. A timeout ticks
// at once if the sender is idle; otherwise the tick is held until the sender reports idle, so
// timeouts that pile up merge into one tick. A tick announces a changed activity, updates the
// session and emits ticked. Session and sender are held by reference and must outlive the loop.
ControlLoop::ControlLoop(KitSession& session, PacedSender& sender, const Timing& timing,
                         QObject* parent)
    : QObject(parent), session_(session), sender_(sender) {
  timerLoop_.setObjectName(QStringLiteral("TimerLoop"));
  timerLoop_.setInterval(timing.loop);
  timerLoop_.setTimerType(Qt::PreciseTimer);
  connect(&timerLoop_, &QTimer::timeout, this, &ControlLoop::onLoopTimer);
  connect(&sender_, &PacedSender::idle, this, &ControlLoop::senderIdle);
}

void ControlLoop::setLinkState(LinkState state) {
  if (session_.linkState() != state) qCInfo(lcLink) << "link state" << static_cast<int>(state);
  session_.setLinkState(state);
  applyTimer();
}

void ControlLoop::applyTimer() {
  if (QThread::currentThread() != thread()) {
    // A QTimer must be started and stopped from its own thread, so the call is queued there.
    QMetaObject::invokeMethod(
        this, [this] { applyTimer(); }, Qt::QueuedConnection);
    return;
  }
  const bool wasRunning = timerLoop_.isActive();
  if (session_.loopRuns()) {
    if (!timerLoop_.isActive()) timerLoop_.start();
  } else {
    timerLoop_.stop();
    // A tick still held here would otherwise run at the first idle after a restart.
    tickWaiting_ = false;
  }
  if (timerLoop_.isActive() != wasRunning) emit runningChanged(timerLoop_.isActive());
}

void ControlLoop::onLoopTimer() {
  if (!sender_.isIdle()) {
    tickWaiting_ = true;  // runs as soon as the frames of the last tick are out
    return;
  }
  controlLoopTick();
}

void ControlLoop::senderIdle() {
  if (!tickWaiting_) return;
  tickWaiting_ = false;
  // The session may already have stopped while the timer's own stop is still queued.
  if (session_.loopRuns() && timerLoop_.isActive()) controlLoopTick();
}

void ControlLoop::controlLoopTick() {
  // While the link is down the difference stays, so a later tick makes the announcement.
  if (session_.announced != session_.activity && session_.linkUp()) {
    sendFrameByte(sender_, CMD_CONTEXT, CTX_SUB_SET, session_.activity);
    session_.announced = session_.activity;  // counts as announced even if the send failed
  }
  session_.updateActivity();
  emit ticked();
}

}  // namespace kubrio::link
