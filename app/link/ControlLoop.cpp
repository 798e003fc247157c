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
  connect(&timerLoop_, &QTimer::timeout, this, &ControlLoop::timerLoopTimer);
  connect(&sender_, &PacedSender::idle, this, &ControlLoop::senderIdle);
}

void ControlLoop::setControlLoop(bool enable) {
  if (enable) {
    if (!session_.ThESPCtlRun.exchange(true)) applyTimer(true);
  } else {
    if (session_.ThESPCtlRun) applyTimer(false);
    session_.ThESPCtlRun = false;
  }
}

void ControlLoop::applyTimer(bool enable) {
  if (QThread::currentThread() != thread()) {
    QMetaObject::invokeMethod(
        this, [this, enable] { applyTimer(enable); }, Qt::QueuedConnection);
    return;
  }
  if (enable && session_.ThESPCtlRun) {
    timerLoop_.start();
  } else if (!enable) {
    timerLoop_.stop();
    tickWaiting_ = false;
  }
}

void ControlLoop::timerLoopTimer() {
  if (!sender_.isIdle()) {
    tickWaiting_ = true;  // runs as soon as the frames of the last tick are out
    return;
  }
  controlLoopTick();
}

void ControlLoop::senderIdle() {
  if (!tickWaiting_) return;
  tickWaiting_ = false;
  if (session_.ThESPCtlRun && timerLoop_.isActive()) controlLoopTick();
}

void ControlLoop::controlLoopTick() {
  if (session_.context != session_.moduloAtivo && session_.SendCmd) {
    sendFrameByte(sender_, CMD_CONTEXT, CTX_SUB_SET, session_.moduloAtivo);
    session_.context = session_.moduloAtivo;  // counts as announced even if the send failed
  }
  session_.updateActivity();
  emit ticked();
}

}  // namespace kubrio::link
