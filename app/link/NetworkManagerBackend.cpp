#include "link/NetworkManagerBackend.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QHash>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace kubrio::link {

namespace {

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kNmPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kNmIface = QStringLiteral("org.freedesktop.NetworkManager");
const QString kActiveIface = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
const QString kDeviceIface = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString kWirelessIface = QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless");
const QString kApIface = QStringLiteral("org.freedesktop.NetworkManager.AccessPoint");
const QString kIp4Iface = QStringLiteral("org.freedesktop.NetworkManager.IP4Config");
const QString kPropsIface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kPropertiesChanged = QStringLiteral("PropertiesChanged");
const QString kWifiType = QStringLiteral("802-11-wireless");
constexpr uint kDeviceTypeWifi = 2;
constexpr uint kConnectivityFull = 4;
// A hung NetworkManager is asked again after each timeout, less and less often.
constexpr int kLongestRetryMs = 10000;

const QString kNoBusText =
    QStringLiteral("Não foi possível observar o Wi-Fi: o D-Bus do sistema não está disponível.");
const QString kNoNetworkManagerText =
    QStringLiteral("Não foi possível observar o Wi-Fi: o NetworkManager não está disponível.");

// The properties whose change can change the network, the address or the reachability; a real
// NetworkManager also reports signal strength and counters, which change nothing here.
bool Matters(const QString& interfaceName, const QString& property) {
  static const QHash<QString, QStringList> kWatched{
      {kNmIface,
       {QStringLiteral("Connectivity"), QStringLiteral("ActiveConnections"),
        QStringLiteral("PrimaryConnection"), QStringLiteral("Devices")}},
      {kActiveIface,
       {QStringLiteral("Type"), QStringLiteral("SpecificObject"), QStringLiteral("Devices"),
        QStringLiteral("Ip4Config")}},
      {kApIface, {QStringLiteral("Ssid")}},
  };
  return kWatched.value(interfaceName).contains(property);
}

// A reply, or an object or property that is not there (gone between two reads, or an older
// NetworkManager): then the read answers "nothing" and the refresh goes on.
bool IsUsable(const QDBusMessage& reply) {
  if (reply.type() == QDBusMessage::ReplyMessage) return true;
  switch (QDBusError(reply).type()) {
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownProperty:
    case QDBusError::UnknownMethod:
    case QDBusError::InvalidArgs:
      return true;
    default:
      return false;
  }
}

bool IsNoService(const QDBusError& error) {
  return error.type() == QDBusError::ServiceUnknown ||
         error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

bool IsNullPath(const QString& path) { return path.isEmpty() || path == QLatin1String("/"); }

QDBusMessage GetAll(const QString& path, const QString& interfaceName) {
  auto call = QDBusMessage::createMethodCall(kService, path, kPropsIface, QStringLiteral("GetAll"));
  call << interfaceName;
  return call;
}

QDBusMessage Get(const QString& path, const QString& interfaceName, const QString& name) {
  auto call = QDBusMessage::createMethodCall(kService, path, kPropsIface, QStringLiteral("Get"));
  call << interfaceName << name;
  return call;
}

// Empty for an error reply.
QVariantMap PropertiesOf(const QDBusMessage& reply) {
  if (reply.type() != QDBusMessage::ReplyMessage) return {};
  return qdbus_cast<QVariantMap>(reply.arguments().value(0));
}

QVariant ValueOf(const QDBusMessage& reply) {
  if (reply.type() != QDBusMessage::ReplyMessage) return {};
  return reply.arguments().value(0).value<QDBusVariant>().variant();
}

QString PathOf(const QVariant& value) { return value.value<QDBusObjectPath>().path(); }

QStringList PathsOf(const QVariant& value) {
  QStringList paths;
  for (const QDBusObjectPath& item : qdbus_cast<QList<QDBusObjectPath>>(value)) {
    paths << item.path();
  }
  return paths;
}

QString FirstIPv4(const QList<QVariantMap>& addressData) {
  for (const QVariantMap& entry : addressData) {
    const QHostAddress address(entry.value(QStringLiteral("address")).toString());
    if (address.protocol() == QAbstractSocket::IPv4Protocol) return address.toString();
  }
  return {};
}

QString FirstIPv4(const QNetworkInterface& iface) {
  for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
    if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) return entry.ip().toString();
  }
  return {};
}

// No Wi-Fi adapter known to NetworkManager: any real adapter's address will do.
QString AnyAdapterAddress() {
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
    if (iface.flags().testFlag(QNetworkInterface::IsLoopBack)) continue;
    if (QString text = FormatHardwareAddress(iface.hardwareAddress()); !text.isEmpty()) return text;
  }
  return {};
}

}  // namespace

NetworkManagerBackend::NetworkManagerBackend(QDBusConnection bus, int timeoutMs, QObject* parent)
    : QObject(parent), FBus(std::move(bus)), FTimeoutMs(timeoutMs), FRetryMs(timeoutMs) {
  setObjectName(QStringLiteral("NetworkManagerBackend"));
  qDBusRegisterMetaType<QList<QVariantMap>>();
  if (!FBus.isConnected()) {
    FAnswered = true;
    FUnavailableReason = kNoBusText;
    return;
  }
  FBus.connect(kService, kNmPath, kPropsIface, kPropertiesChanged, this,
               SLOT(DBusPropertiesChanged(QString, QVariantMap, QStringList)));
  // Older NetworkManager releases announce changes only through their own signal.
  FBus.connect(kService, kNmPath, kNmIface, kPropertiesChanged, this,
               SLOT(NmPropertiesChanged(QVariantMap)));
  FWatcher =
      new QDBusServiceWatcher(kService, FBus, QDBusServiceWatcher::WatchForOwnerChange, this);
  connect(FWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
          &NetworkManagerBackend::Refresh);
  FRetry = new QTimer(this);
  FRetry->setSingleShot(true);
  connect(FRetry, &QTimer::timeout, this, &NetworkManagerBackend::Refresh);
  Refresh();
}

NetworkManagerBackend::~NetworkManagerBackend() {
  if (!FBus.isConnected()) return;
  FBus.disconnect(kService, kNmPath, kPropsIface, kPropertiesChanged, this,
                  SLOT(DBusPropertiesChanged(QString, QVariantMap, QStringList)));
  FBus.disconnect(kService, kNmPath, kNmIface, kPropertiesChanged, this,
                  SLOT(NmPropertiesChanged(QVariantMap)));
  Follow(FFollowed.active, {});
  Follow(FFollowed.accessPoint, {});
}

NetworkManagerBackend::State NetworkManagerBackend::Stored() const {
  const std::lock_guard lock(FLock);
  if (!FUnavailableReason.isEmpty()) throw TConnectivityError(FUnavailableReason.toStdString());
  return FState;
}

QString NetworkManagerBackend::GetSSID() { return Stored().ssid; }

QString NetworkManagerBackend::GetIPAddress() { return Stored().address; }

QString NetworkManagerBackend::GetMacAddress() { return Stored().mac; }

bool NetworkManagerBackend::IsConnectedToInternet() { return Stored().full; }

QString NetworkManagerBackend::UnavailableReason() const {
  const std::lock_guard lock(FLock);
  return FUnavailableReason;
}

// One refresh at a time; changes that come meanwhile are read by one more refresh after it.
void NetworkManagerBackend::Refresh() {
  if (FRefreshing) {
    FRefreshAgain = true;
    return;
  }
  FRefreshing = true;
  FRefreshAgain = false;
  FRetry->stop();
  AskAll({GetAll(kNmPath, kNmIface)}, [this](const Replies& replies) { ReadManager(replies); });
}

// Replies in the order of the calls; `then` runs when the last has come or timed out.
void NetworkManagerBackend::AskAll(const QList<QDBusMessage>& calls,
                                   std::function<void(const Replies&)> then) {
  struct Batch {
    Replies replies;
    qsizetype left;
    std::function<void(const Replies&)> then;
  };
  auto batch = std::make_shared<Batch>(Batch{Replies(calls.size()), calls.size(), std::move(then)});
  if (calls.isEmpty()) {
    batch->then(batch->replies);
    return;
  }
  for (qsizetype i = 0; i < calls.size(); ++i) {
    auto* watcher = new QDBusPendingCallWatcher(FBus.asyncCall(calls[i], FTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [batch, i](QDBusPendingCallWatcher* done) {
              batch->replies[i] = done->reply();
              done->deleteLater();
              if (--batch->left == 0) batch->then(batch->replies);
            });
  }
}

void NetworkManagerBackend::ReadManager(const Replies& replies) {
  if (replies[0].type() != QDBusMessage::ReplyMessage) {
    RefreshFailed(replies[0]);
    return;
  }
  const QVariantMap manager = PropertiesOf(replies[0]);
  const QStringList actives = PathsOf(manager.value(QStringLiteral("ActiveConnections")));
  const QStringList devices = PathsOf(manager.value(QStringLiteral("Devices")));
  QList<QDBusMessage> calls;
  for (const QString& active : actives) calls << GetAll(active, kActiveIface);
  for (const QString& device : devices) {
    calls << GetAll(device, kDeviceIface) << GetAll(device, kWirelessIface);
  }
  AskAll(calls, [this, manager, actives, devices](const Replies& objects) {
    ReadObjects(manager, actives, devices, objects);
  });
}

void NetworkManagerBackend::ReadObjects(const QVariantMap& manager, const QStringList& actives,
                                        const QStringList& devices, const Replies& replies) {
  const auto failed = std::find_if_not(replies.begin(), replies.end(), IsUsable);
  if (failed != replies.end()) {
    RefreshFailed(*failed);
    return;
  }
  QHash<QString, QVariantMap> active;
  QHash<QString, QVariantMap> device;
  QHash<QString, QVariantMap> wireless;
  qsizetype next = 0;
  for (const QString& path : actives) active[path] = PropertiesOf(replies[next++]);
  for (const QString& path : devices) {
    device[path] = PropertiesOf(replies[next++]);
    wireless[path] = PropertiesOf(replies[next++]);
  }

  State state;
  state.full = manager.value(QStringLiteral("Connectivity")).toUInt() == kConnectivityFull;
  Followed followed;
  for (const QString& path : actives) {
    if (active[path].value(QStringLiteral("Type")).toString() == kWifiType) {
      followed.active = path;
      break;
    }
  }
  const QVariantMap wifi = active.value(followed.active);
  const QStringList wifiDevices = PathsOf(wifi.value(QStringLiteral("Devices")));
  followed.accessPoint = PathOf(wifi.value(QStringLiteral("SpecificObject")));
  // A real NetworkManager also names the access point on the device.
  for (const QString& path : wifiDevices) {
    if (!IsNullPath(followed.accessPoint)) break;
    followed.accessPoint = PathOf(wireless.value(path).value(QStringLiteral("ActiveAccessPoint")));
  }
  if (IsNullPath(followed.accessPoint)) followed.accessPoint.clear();

  // The Wi-Fi connection's address, as that is the network the kit lives on; otherwise the
  // address of the connection that carries the default route.
  const QString addressSource = followed.active.isEmpty()
                                    ? PathOf(manager.value(QStringLiteral("PrimaryConnection")))
                                    : followed.active;
  const QVariantMap source = active.value(addressSource);
  QStringList configs{PathOf(source.value(QStringLiteral("Ip4Config")))};
  QStringList interfaces;
  for (const QString& path : PathsOf(source.value(QStringLiteral("Devices")))) {
    configs << PathOf(device.value(path).value(QStringLiteral("Ip4Config")));
    interfaces << device.value(path).value(QStringLiteral("IpInterface")).toString();
  }
  configs.removeIf(IsNullPath);

  for (const QString& path : wifiDevices + devices) {
    if (device.value(path).value(QStringLiteral("DeviceType")).toUInt() != kDeviceTypeWifi)
      continue;
    state.mac =
        FormatHardwareAddress(wireless.value(path).value(QStringLiteral("HwAddress")).toString());
    if (!state.mac.isEmpty()) break;
  }
  if (state.mac.isEmpty()) state.mac = AnyAdapterAddress();

  QList<QDBusMessage> calls;
  for (const QString& config : configs)
    calls << Get(config, kIp4Iface, QStringLiteral("AddressData"));
  if (!followed.accessPoint.isEmpty()) {
    calls << Get(followed.accessPoint, kApIface, QStringLiteral("Ssid"));
  }
  AskAll(calls, [this, state, followed, configCount = configs.size(),
                 interfaces](const Replies& values) mutable {
    const auto failed = std::find_if_not(values.begin(), values.end(), IsUsable);
    if (failed != values.end()) {
      RefreshFailed(*failed);
      return;
    }
    for (qsizetype i = 0; i < configCount && state.address.isEmpty(); ++i) {
      state.address = FirstIPv4(qdbus_cast<QList<QVariantMap>>(ValueOf(values[i])));
    }
    for (const QString& name : interfaces) {
      if (state.address.isEmpty() && !name.isEmpty()) {
        state.address = FirstIPv4(QNetworkInterface::interfaceFromName(name));
      }
    }
    if (!followed.accessPoint.isEmpty()) {
      state.ssid = QString::fromUtf8(ValueOf(values.last()).toByteArray());
    }
    RefreshDone(state, followed);
  });
}

void NetworkManagerBackend::RefreshDone(const State& state, const Followed& followed) {
  FRefreshing = false;
  FRetryMs = FTimeoutMs;
  Follow(FFollowed.active, followed.active);
  Follow(FFollowed.accessPoint, followed.accessPoint);
  Commit(state, {});
  if (FRefreshAgain) Refresh();
}

void NetworkManagerBackend::RefreshFailed(const QDBusMessage& reply) {
  FRefreshing = false;
  const QDBusError error(reply);
  if (IsNoService(error) || error.type() == QDBusError::Disconnected) {
    // Nothing to follow until the owner watcher says NetworkManager is back.
    Follow(FFollowed.active, {});
    Follow(FFollowed.accessPoint, {});
    Commit({}, IsNoService(error) ? kNoNetworkManagerText : kNoBusText);
  } else {
    // No answer in time (or a reply that makes no sense): the last known state stands.
    FRetry->start(FRetryMs);
    FRetryMs = std::min(2 * FRetryMs, kLongestRetryMs);
  }
  if (FRefreshAgain) Refresh();
}

void NetworkManagerBackend::Commit(const State& state, const QString& unavailableReason) {
  bool wasAnswered = false;
  bool wasFull = false;
  QString wasReason;
  {
    const std::lock_guard lock(FLock);
    wasAnswered = std::exchange(FAnswered, true);
    wasFull = std::exchange(FState, state).full;
    wasReason = std::exchange(FUnavailableReason, unavailableReason);
  }
  if (!wasAnswered || wasReason != unavailableReason) {
    RaiseStateKnown();
  } else if (wasFull != state.full) {
    RaiseConnectivityChange(state.full);
  }
}

// Change signals of one object (the Wi-Fi connection, its access point) as long as it matters.
void NetworkManagerBackend::Follow(QString& followed, const QString& path) {
  if (followed == path) return;
  if (!followed.isEmpty()) {
    FBus.disconnect(kService, followed, kPropsIface, kPropertiesChanged, this,
                    SLOT(DBusPropertiesChanged(QString, QVariantMap, QStringList)));
  }
  followed = path;
  if (!followed.isEmpty()) {
    FBus.connect(kService, followed, kPropsIface, kPropertiesChanged, this,
                 SLOT(DBusPropertiesChanged(QString, QVariantMap, QStringList)));
  }
}

void NetworkManagerBackend::NmPropertiesChanged(const QVariantMap& changed) {
  DBusPropertiesChanged(kNmIface, changed, {});
}

void NetworkManagerBackend::DBusPropertiesChanged(const QString& interfaceName,
                                                  const QVariantMap& changed,
                                                  const QStringList& invalidated) {
  const QStringList names = changed.keys() + invalidated;
  if (std::any_of(names.begin(), names.end(),
                  [&](const QString& name) { return Matters(interfaceName, name); })) {
    Refresh();
  }
}

}  // namespace kubrio::link
