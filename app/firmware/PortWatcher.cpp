#include "firmware/PortWatcher.h"

#include <QFileInfo>
#include <QMutex>
#include <QSerialPortInfo>
#include <QThread>
#include <QTimer>

#include "firmware/SerialConsole.h"

namespace kubrio::firmware {

QList<PortInfo> SystemPortInfos() {
  QList<PortInfo> ports;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    QStringList parts;
    for (const QString& part : {info.description(), info.manufacturer()}) {
      if (!part.isEmpty() && !parts.contains(part)) parts << part;
    }
    if (!info.serialNumber().isEmpty()) parts << QStringLiteral("nº ") + info.serialNumber();
    ports.append({info.systemLocation(), parts.join(QStringLiteral(", ")), true});
  }
  return ports;
}

class PortWatcher::Worker : public QObject {
  Q_OBJECT
 public:
  Worker(Lister lister, std::chrono::milliseconds interval)
      : lister_(std::move(lister)), timer_(this) {
    timer_.setInterval(interval);
    connect(&timer_, &QTimer::timeout, this, &Worker::scan);
  }

  void addPath(const QString& path) {
    QMutexLocker lock(&mutex_);
    if (!extra_.contains(path)) extra_ << path;
  }
  void run(bool on) {
    if (on) {
      timer_.start();
      scan();
    } else {
      timer_.stop();
    }
  }

  void scan() {
    QList<PortInfo> ports = lister_ ? lister_() : SystemPortInfos();
    QStringList extra;
    {
      QMutexLocker lock(&mutex_);
      extra = extra_;
    }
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
      port.mayOpen = CheckPortDevice(port.path) != PortProblem::NoPermission;
    }
    emit scanned(ports);
  }

 signals:
  void scanned(const QList<PortInfo>& ports);

 private:
  Lister lister_;
  QTimer timer_;
  QMutex mutex_;
  QStringList extra_;
};

PortWatcher::PortWatcher(Lister lister, std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent), thread_(std::make_unique<QThread>()) {
  qRegisterMetaType<QList<PortInfo>>();
  worker_ = new Worker(std::move(lister), interval);
  worker_->moveToThread(thread_.get());
  connect(thread_.get(), &QThread::finished, worker_, &QObject::deleteLater);
  connect(worker_, &Worker::scanned, this, &PortWatcher::take, Qt::QueuedConnection);
  thread_->setObjectName(QStringLiteral("PortWatcher"));
  thread_->start();
}

PortWatcher::~PortWatcher() {
  thread_->quit();
  thread_->wait();
}

void PortWatcher::start() {
  if (active_) return;
  active_ = true;
  QMetaObject::invokeMethod(
      worker_, [w = worker_] { w->run(true); }, Qt::QueuedConnection);
}

void PortWatcher::stop() {
  if (!active_) return;
  active_ = false;
  QMetaObject::invokeMethod(
      worker_, [w = worker_] { w->run(false); }, Qt::QueuedConnection);
}

void PortWatcher::watchPath(const QString& path) {
  if (path.isEmpty()) return;
  worker_->addPath(path);
}

void PortWatcher::refresh() {
  QMetaObject::invokeMethod(
      worker_, [w = worker_] { w->scan(); }, Qt::QueuedConnection);
}

bool PortWatcher::present(const QString& path) const {
  return std::any_of(ports_.begin(), ports_.end(),
                     [&path](const PortInfo& p) { return p.path == path; });
}

void PortWatcher::take(const QList<PortInfo>& ports) {
  if (ports == ports_) return;
  ports_ = ports;
  emit portsChanged(ports_);
}

}  // namespace kubrio::firmware

#include "PortWatcher.moc"
