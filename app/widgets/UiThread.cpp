// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/UiThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace kubrio::widgets {

namespace {

// Qt's blocking hand-over waits on a futex that ThreadSanitizer cannot see, so it would report
// every field the two threads share through the hand-over; these marks state the order the
// wait gives: the caller's writes before the work, the work's before the caller goes on.
char handedOver;
char handedBack;
#if defined(__SANITIZE_THREAD__)
void release(char* mark) { __tsan_release(mark); }
void acquire(char* mark) { __tsan_acquire(mark); }
#else
void release(char*) {}
void acquire(char*) {}
#endif

}  // namespace

void runOnUiThread(const std::function<void()>& work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() == app->thread()) {
    work();
    return;
  }
  release(&handedOver);
  QMetaObject::invokeMethod(
      app,
      [&work] {
        acquire(&handedOver);
        work();
        release(&handedBack);
      },
      Qt::BlockingQueuedConnection);
  acquire(&handedBack);
}

}  // namespace kubrio::widgets
