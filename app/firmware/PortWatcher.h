// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>

class QThread;

namespace kubrio::firmware {

// One serial device as the port list shows it.
struct PortInfo {
  QString path;         // what is opened and handed to esptool, e.g. /dev/ttyUSB0
  QString description;  // adapter name, maker and serial number, as far as the system knows
  bool mayOpen = true;  // false: this user may not read and write the device

  bool operator==(const PortInfo&) const = default;
};

// The system's serial devices with their descriptions.
QList<PortInfo> systemPortInfos();

// Lists the serial devices every interval on a thread of its own, so a slow enumeration never
// holds up the window, and reports each change. Paths given to watchPath (a typed device, the
// last one used) are listed too while their device file exists: the system's list leaves
// pseudo-terminals and some network adapters out.
class PortWatcher : public QObject {
  Q_OBJECT
 public:
  // Runs on the watcher's thread.
  using Lister = std::function<QList<PortInfo>()>;

  PortWatcher(Lister lister, std::chrono::milliseconds interval, QObject* parent = nullptr);
  ~PortWatcher() override;

  void start();
  void stop();
  void watchPath(const QString& path);
  // Asks for a scan now; the answer comes through portsChanged when the list differs.
  void refresh();
  const QList<PortInfo>& ports() const { return ports_; }

 signals:
  void portsChanged(const QList<PortInfo>& ports);
  // After each scan's result has been taken, changed or not: one a poll interval while started.
  void scanned();
  // To the watcher's thread.
  void startRequested();
  void stopRequested();
  void scanRequested();

 private:
  struct Shared;
  class Worker;
  void take();

  std::shared_ptr<Shared> shared_;
  std::unique_ptr<QThread> thread_;
  Worker* worker_ = nullptr;  // lives on thread_, deleted when it finishes
  QList<PortInfo> ports_;
  bool active_ = false;
};

}  // namespace kubrio::firmware
