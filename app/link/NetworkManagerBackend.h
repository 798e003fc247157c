#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <mutex>

#include "link/Connectivity.h"

class QDBusServiceWatcher;
class QTimer;

namespace kubrio::link {

// NetworkManager over D-Bus (the system bus unless another connection is given).
//
// A NetworkManager that owns its name but does not answer must never hold up the caller, so the
// reads answer from a stored state, which the backend keeps fresh with asynchronous calls: once
// at start, whenever NetworkManager reports a change (of the manager, the Wi-Fi connection or its
// access point) or comes and goes, and again after a call that got no answer in time. Until the
// first answer the reads answer nothing (no network, no internet). Reads may be made from any
// thread.
//
// The events are raised on the thread that owns this object (the thread that created it,
// normally the UI thread), once the state that goes with them has been read.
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

 private:
  struct State {
    QString ssid;
    QString address;
    QString mac;
    bool full = false;
  };
  // What one refresh learned beyond the state: the objects whose changes matter.
  struct Followed {
    QString active;
    QString accessPoint;
  };
  using Replies = QList<QDBusMessage>;

  void Refresh();
  void AskAll(const QList<QDBusMessage>& calls, std::function<void(const Replies&)> then);
  void ReadManager(const Replies& replies);
  void ReadObjects(const QVariantMap& manager, const QStringList& actives,
                   const QStringList& devices, const Replies& replies);
  void RefreshDone(const State& state, const Followed& followed);
  void RefreshFailed(const QDBusMessage& reply);
  void Commit(const State& state, const QString& unavailableReason);
  void Follow(QString& followed, const QString& path);
  State Stored() const;

  QDBusConnection FBus;
  const int FTimeoutMs;
  QDBusServiceWatcher* FWatcher = nullptr;  // child of this
  QTimer* FRetry = nullptr;                 // child of this
  int FRetryMs;
  // Touched only on the owning thread.
  bool FRefreshing = false;
  bool FRefreshAgain = false;
  Followed FFollowed;
  // Read from any thread.
  mutable std::mutex FLock;
  bool FAnswered = false;
  State FState;
  QString FUnavailableReason;
};

}  // namespace kubrio::link
