#include "link/ControlLoop.h"

#include <QThread>

#include "link/FrameSender.h"
#include "link/KitSession.h"

namespace kubrio::link {

ControlLoop::ControlLoop(KitSession& session, PacedSender& sender, const Timing& timing,
                         QObject* parent)
    : QObject(parent), session_(session), sender_(sender) {
  timerLoop_.setObjectName(QStringLiteral("TimerLoop"));
  timerLoop_.setInterval(timing.loop);
  timerLoop_.setTimerType(Qt::PreciseTimer);
  timerLock_.setObjectName(QStringLiteral("TimerLock"));
  timerLock_.setInterval(timing.lock);
  timerLock_.setSingleShot(true);
  timerLock_.setTimerType(Qt::PreciseTimer);
  connect(&timerLoop_, &QTimer::timeout, this, &ControlLoop::TimerLoopTimer);
  connect(&timerLock_, &QTimer::timeout, this, &ControlLoop::TimerLockTimer);
  connect(&sender_, &PacedSender::Idle, this, &ControlLoop::SenderIdle);
}

void ControlLoop::SetControlLoop(bool enable) {
  if (enable) {
    if (!session_.ThESPCtlRun.exchange(true)) ApplyTimer(true);
  } else {
    if (session_.ThESPCtlRun) ApplyTimer(false);
    session_.ThESPCtlRun = false;
  }
}

void ControlLoop::ApplyTimer(bool enable) {
  if (QThread::currentThread() != thread()) {
    QMetaObject::invokeMethod(this, [this, enable] { ApplyTimer(enable); }, Qt::QueuedConnection);
    return;
  }
  if (enable && session_.ThESPCtlRun) {
    timerLoop_.start();
  } else if (!enable) {
    timerLoop_.stop();
    tickWaiting_ = false;
  }
}

void ControlLoop::TimerLoopTimer() {
  if (!sender_.IsIdle()) {
    tickWaiting_ = true;  // runs as soon as the frames of the last tick are out
    return;
  }
  ControlLoopTick();
}

void ControlLoop::SenderIdle() {
  if (!tickWaiting_) return;
  tickWaiting_ = false;
  if (session_.ThESPCtlRun && timerLoop_.isActive()) ControlLoopTick();
}

void ControlLoop::ControlLoopTick() {
  if (session_.Context != session_.moduloAtivo && session_.SendCmd) {
    SendFrameByte(sender_, CMD_CONTEXT, CTX_SUB_SET, session_.moduloAtivo);
    session_.Context = session_.moduloAtivo;  // counts as announced even if the send failed
  }
  session_.UpdateActivity();
  emit Ticked();
}

void ControlLoop::StartLock() {
  session_.UnlockChanges = false;
  timerLock_.start();
}

void ControlLoop::TimerLockTimer() {
  session_.UnlockChanges = true;
  timerLock_.stop();
}

}  // namespace kubrio::link
