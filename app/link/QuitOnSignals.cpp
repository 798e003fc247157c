// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/QuitOnSignals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>

namespace kubrio::link {

namespace {

int signalPipe[2] = {-1, -1};

void setAction(int signal, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

void onSignal(int signal) {
  // Only async-signal-safe calls here. The next such signal takes the default action, so a
  // quit that hangs can still be ended by pressing Ctrl+C again.
  setAction(signal, SIG_DFL);
  const char byte = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

QuitOnSignals::QuitOnSignals(QObject* parent) : QObject(parent) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [] {
    char byte = 0;
    [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &byte, 1);
    QCoreApplication::quit();
  });
  setAction(SIGTERM, onSignal);
  setAction(SIGINT, onSignal);
}

QuitOnSignals::~QuitOnSignals() {
  if (!notifier_) return;
  setAction(SIGTERM, SIG_DFL);
  setAction(SIGINT, SIG_DFL);
  notifier_.reset();
  ::close(signalPipe[0]);
  ::close(signalPipe[1]);
  signalPipe[0] = signalPipe[1] = -1;
}

}  // namespace kubrio::link
