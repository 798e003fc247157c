// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/PortWatcher.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <mutex>

#include "firmware/SerialConsole.h"

namespace kubrio::firmware {

QList<PortInfo> systemPortInfos() {
  QList<PortInfo> ports;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    QStringList parts;
    for (const QString& part : {info.description(), info.manufacturer()}) {
      if (!part.isEmpty() && !parts.contains(part)) parts << part;
    }
    if (!info.serialNumber().isEmpty())
      parts << QCoreApplication::translate("PortWatcher", "nº ") + info.serialNumber();
    ports.append({info.systemLocation(), parts.join(QStringLiteral(", ")), true});
  }
  return ports;
}

// What both threads touch, kept alive by whichever of them lets go last.
struct PortWatcher::Shared {
  std::mutex mutex;
  QStringList extra;
  QList<PortInfo> latest;
  // Set by the watcher's thread once its worker is gone. QThread::wait is invisible to
  // ThreadSanitizer; this atomic states the order it gives.
  std::atomic_bool workerGone{false};
};

class PortWatcher::Worker : public QObject {
  Q_OBJECT
 public:
  // timer_ has the worker as its parent, so moveToThread carries it along; a QTimer must be
  // started and stopped in the thread it lives in.
  Worker(Lister lister, std::chrono::milliseconds interval, std::shared_ptr<Shared> shared)
      : lister_(std::move(lister)), shared_(std::move(shared)), timer_(this) {
    timer_.setInterval(interval);
    connect(&timer_, &QTimer::timeout, this, &Worker::scan);
  }

  void start() {
    timer_.start();
    scan();
  }
  void stop() { timer_.stop(); }

  void scan() {
    // An empty lister falls back to the system's list. The call runs without the lock, so a slow
    // one does not block watchPath or take.
    QList<PortInfo> ports = lister_ ? lister_() : systemPortInfos();
    QStringList extra;
    {
      std::lock_guard lock(shared_->mutex);
      extra = shared_->extra;
    }
    // A link to a listed device counts as listed and is not added again. A path whose file is
    // absent is skipped this time but stays in extra, so it shows up once the device is plugged
    // in.
    for (const QString& path : extra) {
      const auto listed = [&](const PortInfo& p) {
        return p.path == path ||
               QFileInfo(p.path).canonicalFilePath() == QFileInfo(path).canonicalFilePath();
      };
      if (QFileInfo::exists(path) && std::none_of(ports.begin(), ports.end(), listed)) {
        ports.append({path, {}, true});
      }
    }
    for (PortInfo& port : ports) {
      port.mayOpen = checkPortDevice(port.path) != PortProblem::NoPermission;
    }
    {
      std::lock_guard lock(shared_->mutex);
      shared_->latest = std::move(ports);
    }
    emit scanned();
  }

 signals:
  // The list itself is taken from the shared state, under its lock.
  void scanned();

 private:
  Lister lister_;
  std::shared_ptr<Shared> shared_;
  QTimer timer_;
};

PortWatcher::PortWatcher(Lister lister, std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent), shared_(std::make_shared<Shared>()), thread_(std::make_unique<QThread>()) {
  worker_ = new Worker(std::move(lister), interval, shared_);
  worker_->moveToThread(thread_.get());
  // finished comes on the watcher's thread, where the worker lives and is deleted.
  connect(
      thread_.get(), &QThread::finished, thread_.get(),
      [worker = worker_, shared = shared_] {
        delete worker;
        shared->workerGone.store(true, std::memory_order_release);
      },
      Qt::DirectConnection);
  // Signals without arguments both ways: what they carry is in the shared state.
  connect(worker_, &Worker::scanned, this, &PortWatcher::take, Qt::QueuedConnection);
  connect(this, &PortWatcher::startRequested, worker_, &Worker::start, Qt::QueuedConnection);
  connect(this, &PortWatcher::stopRequested, worker_, &Worker::stop, Qt::QueuedConnection);
  connect(this, &PortWatcher::scanRequested, worker_, &Worker::scan, Qt::QueuedConnection);
  thread_->setObjectName(QStringLiteral("PortWatcher"));
  thread_->start();
}

// quit takes effect only when a running scan returns, so destruction can last as long as the
// lister does. The wait is needed because a QThread must not be destroyed while it runs.
PortWatcher::~PortWatcher() {
  thread_->quit();
  thread_->wait();
  (void)shared_->workerGone.load(std::memory_order_acquire);
}

void PortWatcher::start() {
  if (active_) return;
  active_ = true;
  emit startRequested();
}

void PortWatcher::stop() {
  if (!active_) return;
  active_ = false;
  emit stopRequested();
}

// The path counts from the next scan on; calling refresh afterwards shows it sooner.
void PortWatcher::watchPath(const QString& path) {
  if (path.isEmpty()) return;
  std::lock_guard lock(shared_->mutex);
  if (!shared_->extra.contains(path)) shared_->extra << path;
}

void PortWatcher::refresh() { emit scanRequested(); }

void PortWatcher::take() {
  QList<PortInfo> ports;
  {
    std::lock_guard lock(shared_->mutex);
    ports = shared_->latest;
  }
  if (ports != ports_) {
    ports_ = ports;
    emit portsChanged(ports_);
  }
  emit scanned();
}

}  // namespace kubrio::firmware

#include "PortWatcher.moc"
