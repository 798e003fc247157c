#include "widgets/UiThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace kubrio::widgets {

void RunOnUiThread(const std::function<void()>& work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() == app->thread()) {
    work();
    return;
  }
  QMetaObject::invokeMethod(app, work, Qt::BlockingQueuedConnection);
}

}  // namespace kubrio::widgets
