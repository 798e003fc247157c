#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <mutex>

#include "link/Connectivity.h"

class QDBusServiceWatcher;

namespace kubrio::link {

// NetworkManager over D-Bus (the system bus unless another connection is given).
//
// Every read is a blocking call with a short timeout, so a hung NetworkManager stalls the
// caller for at most about one timeout per operation: the first failing call ends it.
// Reads may be made from any thread.
//
// The change event is raised on the thread that owns this object (the thread that created it,
// normally the UI thread), from Qt's D-Bus signal delivery.
class NetworkManagerBackend final : public QObject, public TConnectivity {
  Q_OBJECT

 public:
  static constexpr int kDefaultTimeoutMs = 500;

  explicit NetworkManagerBackend(QDBusConnection bus = QDBusConnection::systemBus(),
                                 int timeoutMs = kDefaultTimeoutMs, QObject* parent = nullptr);
  ~NetworkManagerBackend() override;

  QString GetSSID() override;
  QString GetIPAddress() override;
  QString GetMacAddress() override;
  bool IsConnectedToInternet() override;
  QString UnavailableReason() const override;

 private slots:
  void NmPropertiesChanged(const QVariantMap& changed);
  void DBusPropertiesChanged(const QString& interfaceName, const QVariantMap& changed,
                             const QStringList& invalidated);
  void NmOwnerChanged();

 private:
  QVariant Property(const QString& path, const QString& interfaceName, const QString& name) const;
  QStringList ObjectPaths(const QString& path, const QString& interfaceName,
                          const QString& name) const;
  QString ObjectPath(const QString& path, const QString& interfaceName, const QString& name) const;
  QDBusMessage Call(QDBusMessage message) const;
  QString WifiActiveConnection() const;
  QString AddressOfConfig(const QString& configPath) const;
  QString AddressOfDevice(const QString& devicePath) const;
  void UpdateReachability(bool full);
  void SetUnavailableReason(const QString& reason) const;

  QDBusConnection FBus;
  const int FTimeoutMs;
  QDBusServiceWatcher* FWatcher = nullptr;  // child of this
  bool FLastFull = false;                   // touched only on the owning thread
  mutable std::mutex FReasonLock;
  mutable QString FUnavailableReason;
};

}  // namespace kubrio::link
