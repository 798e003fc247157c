// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <mutex>

#include "link/NetworkBackend.h"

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
class NetworkManagerBackend final : public QObject, public NetworkBackend {
  Q_OBJECT

 public:
  static constexpr int kDefaultTimeoutMs = 500;

  explicit NetworkManagerBackend(QDBusConnection bus = QDBusConnection::systemBus(),
                                 int timeoutMs = kDefaultTimeoutMs, QObject* parent = nullptr);
  ~NetworkManagerBackend() override;

  QString getSSID() override;
  QString getIPAddress() override;
  QString getMacAddress() override;
  bool isConnectedToInternet() override;
  QString unavailableReason() const override;

 private slots:
  void nmPropertiesChanged(const QVariantMap& changed);
  void onPropertiesChanged(const QString& interfaceName, const QVariantMap& changed,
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

  void refresh();
  void askAll(const QList<QDBusMessage>& calls, std::function<void(const Replies&)> then);
  void readManager(const Replies& replies);
  void readObjects(const QVariantMap& manager, const QStringList& actives,
                   const QStringList& devices, const Replies& replies);
  void refreshDone(const State& state, const Followed& followed);
  void refreshFailed(const QDBusMessage& reply);
  void commit(const State& state, const QString& unavailableReason);
  void follow(QString& followed, const QString& path);
  State stored() const;

  QDBusConnection bus_;
  const int timeoutMs_;
  QDBusServiceWatcher* watcher_ = nullptr;  // child of this
  QTimer* retry_ = nullptr;                 // child of this
  int retryMs_;
  // Touched only on the owning thread.
  bool refreshing_ = false;
  bool refreshAgain_ = false;
  Followed followed_;
  // Read from any thread.
  mutable std::mutex lock_;
  bool answered_ = false;
  State state_;
  QString unavailableReason_;
};

}  // namespace kubrio::link
