#pragma once

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace kubrio::labs {

// QtConcurrent::run for the lab pages' store work. Qt's thread pool hands a task to its thread
// under a lock inside Qt, which ThreadSanitizer cannot see in a Qt built without it: `token`
// marks that hand-over for it, so what this thread did before the call comes before what `work`
// does. The marks are nothing in other builds.
template <typename Work>
auto runInPool(const void* token, Work work) {
#if defined(__SANITIZE_THREAD__)
  __tsan_release(const_cast<void*>(token));
#else
  (void)token;
#endif
  return QtConcurrent::run([token, work = std::move(work)]() mutable {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void*>(token));
#else
    (void)token;
#endif
    return work();
  });
}

}  // namespace kubrio::labs
