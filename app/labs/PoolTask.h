// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFuture>
#include <QPromise>
#include <QRunnable>
#include <QThreadPool>
#include <type_traits>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace kubrio::labs {

// Runs the lab pages' store work on Qt's thread pool. The pool hands a task to a waiting thread
// under a lock inside Qt, which ThreadSanitizer cannot see in a Qt built without it: the task's
// own address marks that hand-over for it, once the task is built whole (its work moved in), so
// everything this thread wrote before comes before what `work` does. The marks are nothing in
// other builds.
template <typename Work>
auto runInPool(Work work) {
  using Result = std::invoke_result_t<Work&>;
  class Task final : public QRunnable {
   public:
    explicit Task(Work work) : work_(std::move(work)) {}
    QFuture<Result> future() { return promise_.future(); }
    void run() override {
#if defined(__SANITIZE_THREAD__)
      __tsan_acquire(this);  // before any of the task's fields is read
#endif
      promise_.start();
      promise_.addResult(work_());
      promise_.finish();
    }

   private:
    Work work_;
    QPromise<Result> promise_;
  };
  auto* task = new Task(std::move(work));  // the pool deletes it after its run
  QFuture<Result> future = task->future();
#if defined(__SANITIZE_THREAD__)
  __tsan_release(task);
#endif
  QThreadPool::globalInstance()->start(task);
  return future;
}

}  // namespace kubrio::labs
