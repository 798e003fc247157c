// SPDX-License-Identifier: GPL-3.0-or-later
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

// Keeps a local copy of what NetworkManager reports over D-Bus, so the getters never wait for the
// bus. A refresh runs three rounds of asynchronous calls: the manager's properties, then its
// active connections and devices, then the IPv4 addresses and the SSID. refreshDone() stores the
// result through commit(), which raises the events, while refreshFailed() either reports the
// platform missing or arms a retry. Property signals, a change of service owner and the retry
// timer all lead back to refresh(), which lets only one run at a time.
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

QString noBusText() {
  return NetworkManagerBackend::tr(
      "Não foi possível observar o Wi-Fi: o D-Bus do sistema não está disponível.");
}
QString noNetworkManagerText() {
  return NetworkManagerBackend::tr(
      "Não foi possível observar o Wi-Fi: o NetworkManager não está disponível.");
}

// The properties whose change can change the network, the address or the reachability; a real
// NetworkManager also reports signal strength and counters, which change nothing here.
bool matters(const QString& interfaceName, const QString& property) {
  static const QHash<QString, QStringList> kWatched{
      {kNmIface,
       {QStringLiteral("Connectivity"), QStringLiteral("ActiveConnections"),
        QStringLiteral("PrimaryConnection"), QStringLiteral("Devices")}},
      {kActiveIface,
       {QStringLiteral("Type"), QStringLiteral("SpecificObject"), QStringLiteral("Devices"),
        QStringLiteral("Ip4Config")}},
      {kApIface, {QStringLiteral("Ssid")}},
  };
  // An interface that is not in the table yields an empty list, so its changes are ignored; so is
  // an access point's "Strength".
  return kWatched.value(interfaceName).contains(property);
}

// A reply, or an object or property that is not there (gone between two reads, or an older
// NetworkManager): then the read answers "nothing" and the refresh goes on.
bool isUsable(const QDBusMessage& reply) {
  if (reply.type() == QDBusMessage::ReplyMessage) return true;
  // Every device is asked for wireless properties whatever its type, so a wired one may answer
  // with one of these errors. Others, such as a timeout, fail the whole refresh.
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

// QDBusError has no enum value for NameHasNoOwner, so that one is recognised by its name.
bool isNoService(const QDBusError& error) {
  return error.type() == QDBusError::ServiceUnknown ||
         error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

// D-Bus has no empty object path, so NetworkManager writes "/" for "none"; an empty string comes
// from a property that was absent.
bool isNullPath(const QString& path) { return path.isEmpty() || path == QLatin1String("/"); }

QDBusMessage getAll(const QString& path, const QString& interfaceName) {
  auto call = QDBusMessage::createMethodCall(kService, path, kPropsIface, QStringLiteral("GetAll"));
  call << interfaceName;
  return call;
}

QDBusMessage get(const QString& path, const QString& interfaceName, const QString& name) {
  auto call = QDBusMessage::createMethodCall(kService, path, kPropsIface, QStringLiteral("Get"));
  call << interfaceName << name;
  return call;
}

// Empty for an error reply.
QVariantMap propertiesOf(const QDBusMessage& reply) {
  if (reply.type() != QDBusMessage::ReplyMessage) return {};
  // The map arrives as an undecoded QDBusArgument, which qdbus_cast unpacks; a reply without
  // arguments gives an empty map.
  return qdbus_cast<QVariantMap>(reply.arguments().value(0));
}

QVariant valueOf(const QDBusMessage& reply) {
  if (reply.type() != QDBusMessage::ReplyMessage) return {};
  // Get wraps its result in a D-Bus variant, so one layer is taken off here. The content may still
  // be a QDBusArgument that the caller has to cast.
  return reply.arguments().value(0).value<QDBusVariant>().variant();
}

QString pathOf(const QVariant& value) { return value.value<QDBusObjectPath>().path(); }

QStringList pathsOf(const QVariant& value) {
  QStringList paths;
  for (const QDBusObjectPath& item : qdbus_cast<QList<QDBusObjectPath>>(value)) {
    paths << item.path();
  }
  return paths;
}

QString firstIPv4(const QList<QVariantMap>& addressData) {
  for (const QVariantMap& entry : addressData) {
    const QHostAddress address(entry.value(QStringLiteral("address")).toString());
    if (address.protocol() == QAbstractSocket::IPv4Protocol) return address.toString();
  }
  return {};
}

QString firstIPv4(const QNetworkInterface& iface) {
  for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
    if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) return entry.ip().toString();
  }
  return {};
}

// No Wi-Fi adapter known to NetworkManager: any real adapter's address will do.
QString anyAdapterAddress() {
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
    if (iface.flags().testFlag(QNetworkInterface::IsLoopBack)) continue;
    if (QString text = formatHardwareAddress(iface.hardwareAddress()); !text.isEmpty()) return text;
  }
  return {};
}

}  // namespace

NetworkManagerBackend::NetworkManagerBackend(QDBusConnection bus, int timeoutMs, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), timeoutMs_(timeoutMs), retryMs_(timeoutMs) {
  setObjectName(QStringLiteral("NetworkManagerBackend"));
  // AddressData is a list of maps, a type QtDBus must have registered before qdbus_cast can unpack
  // it in readObjects().
  qDBusRegisterMetaType<QList<QVariantMap>>();
  if (!bus_.isConnected()) {
    // Without a bus nothing is subscribed and no refresh starts, so this reason is the final
    // answer and counts as already given. watcher_ and retry_ are not created on this path.
    answered_ = true;
    unavailableReason_ = noBusText();
    return;
  }
  bus_.connect(kService, kNmPath, kPropsIface, kPropertiesChanged, this,
               SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
  // Older NetworkManager releases announce changes only through their own signal.
  bus_.connect(kService, kNmPath, kNmIface, kPropertiesChanged, this,
               SLOT(nmPropertiesChanged(QVariantMap)));
  // The owner changes when NetworkManager starts, stops or restarts. The refresh that follows
  // either reads the new state or fails with "no service" and marks the platform unavailable.
  watcher_ =
      new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
  connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
          &NetworkManagerBackend::refresh);
  retry_ = new QTimer(this);
  retry_->setSingleShot(true);
  connect(retry_, &QTimer::timeout, this, &NetworkManagerBackend::refresh);
  refresh();
}

NetworkManagerBackend::~NetworkManagerBackend() {
  if (!bus_.isConnected()) return;
  bus_.disconnect(kService, kNmPath, kPropsIface, kPropertiesChanged, this,
                  SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
  bus_.disconnect(kService, kNmPath, kNmIface, kPropertiesChanged, this,
                  SLOT(nmPropertiesChanged(QVariantMap)));
  // An empty target makes follow() only disconnect.
  follow(followed_.active, {});
  follow(followed_.accessPoint, {});
}

// Returns a copy, so a getter sees one whole state even if commit() replaces it right after. Once
// a reason is set, all four getters throw it as ConnectivityError; before the first answer they
// read the initial state.
NetworkManagerBackend::State NetworkManagerBackend::stored() const {
  const std::lock_guard lock(lock_);
  if (!unavailableReason_.isEmpty()) throw ConnectivityError(unavailableReason_.toStdString());
  return state_;
}

QString NetworkManagerBackend::getSSID() { return stored().ssid; }

QString NetworkManagerBackend::getIPAddress() { return stored().address; }

QString NetworkManagerBackend::getMacAddress() { return stored().mac; }

bool NetworkManagerBackend::isConnectedToInternet() { return stored().full; }

QString NetworkManagerBackend::unavailableReason() const {
  const std::lock_guard lock(lock_);
  return unavailableReason_;
}

// One refresh at a time; changes that come meanwhile are read by one more refresh after it.
void NetworkManagerBackend::refresh() {
  if (refreshing_) {
    refreshAgain_ = true;
    return;
  }
  refreshing_ = true;
  refreshAgain_ = false;
  // This refresh takes the place of a retry that may still be waiting.
  retry_->stop();
  askAll({getAll(kNmPath, kNmIface)}, [this](const Replies& replies) { readManager(replies); });
}

// Replies in the order of the calls; `then` runs when the last has come or timed out.
void NetworkManagerBackend::askAll(const QList<QDBusMessage>& calls,
                                   std::function<void(const Replies&)> then) {
  struct Batch {
    Replies replies;
    qsizetype left;
    std::function<void(const Replies&)> then;
  };
  // Shared by the reply handlers, so the batch lives until the last of them is gone.
  auto batch = std::make_shared<Batch>(Batch{Replies(calls.size()), calls.size(), std::move(then)});
  // With no calls no reply would ever arrive, so the continuation runs at once, before askAll()
  // returns.
  if (calls.isEmpty()) {
    batch->then(batch->replies);
    return;
  }
  for (qsizetype i = 0; i < calls.size(); ++i) {
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(calls[i], timeoutMs_), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [batch, i](QDBusPendingCallWatcher* done) {
              batch->replies[i] = done->reply();
              done->deleteLater();
              // Errors and timeouts finish a call too, so the count reaches zero even if
              // NetworkManager hangs. The slot index `i` keeps the replies in call order whatever
              // order they arrive in.
              if (--batch->left == 0) batch->then(batch->replies);
            });
  }
}

void NetworkManagerBackend::readManager(const Replies& replies) {
  // Stricter than isUsable(): without the manager's own properties there is nothing to build a
  // state from, so any error ends the refresh.
  if (replies[0].type() != QDBusMessage::ReplyMessage) {
    refreshFailed(replies[0]);
    return;
  }
  const QVariantMap manager = propertiesOf(replies[0]);
  const QStringList actives = pathsOf(manager.value(QStringLiteral("ActiveConnections")));
  const QStringList devices = pathsOf(manager.value(QStringLiteral("Devices")));
  QList<QDBusMessage> calls;
  for (const QString& active : actives) calls << getAll(active, kActiveIface);
  for (const QString& device : devices) {
    // readObjects() unpacks by position, so this order must match its loops. One connection and
    // two devices make five calls: 0 is the connection, 1 and 2 the first device, 3 and 4 the
    // second.
    calls << getAll(device, kDeviceIface) << getAll(device, kWirelessIface);
  }
  askAll(calls, [this, manager, actives, devices](const Replies& objects) {
    readObjects(manager, actives, devices, objects);
  });
}

void NetworkManagerBackend::readObjects(const QVariantMap& manager, const QStringList& actives,
                                        const QStringList& devices, const Replies& replies) {
  const auto failed = std::find_if_not(replies.begin(), replies.end(), isUsable);
  if (failed != replies.end()) {
    refreshFailed(*failed);
    return;
  }
  QHash<QString, QVariantMap> active;
  QHash<QString, QVariantMap> device;
  QHash<QString, QVariantMap> wireless;
  qsizetype next = 0;
  for (const QString& path : actives) active[path] = propertiesOf(replies[next++]);
  for (const QString& path : devices) {
    device[path] = propertiesOf(replies[next++]);
    wireless[path] = propertiesOf(replies[next++]);
  }

  State state;
  // Only full connectivity counts as internet; a missing property reads as 0 and so as not
  // reachable.
  state.full = manager.value(QStringLiteral("Connectivity")).toUInt() == kConnectivityFull;
  Followed followed;
  // The first Wi-Fi connection in the manager's list wins. Without one, followed.active stays
  // empty and the lookups below yield empty values.
  for (const QString& path : actives) {
    if (active[path].value(QStringLiteral("Type")).toString() == kWifiType) {
      followed.active = path;
      break;
    }
  }
  const QVariantMap wifi = active.value(followed.active);
  const QStringList wifiDevices = pathsOf(wifi.value(QStringLiteral("Devices")));
  followed.accessPoint = pathOf(wifi.value(QStringLiteral("SpecificObject")));
  // A real NetworkManager also names the access point on the device.
  for (const QString& path : wifiDevices) {
    if (!isNullPath(followed.accessPoint)) break;
    followed.accessPoint = pathOf(wireless.value(path).value(QStringLiteral("ActiveAccessPoint")));
  }
  // follow() and the SSID read both test for an empty string, so "/" must not get past this point.
  if (isNullPath(followed.accessPoint)) followed.accessPoint.clear();

  // The Wi-Fi connection's address, as that is the network the kit lives on; otherwise the
  // address of the connection that carries the default route.
  const QString addressSource = followed.active.isEmpty()
                                    ? pathOf(manager.value(QStringLiteral("PrimaryConnection")))
                                    : followed.active;
  const QVariantMap source = active.value(addressSource);
  // The order sets the priority: the connection's own configuration first, then those of its
  // devices.
  QStringList configs{pathOf(source.value(QStringLiteral("Ip4Config")))};
  QStringList interfaces;
  for (const QString& path : pathsOf(source.value(QStringLiteral("Devices")))) {
    configs << pathOf(device.value(path).value(QStringLiteral("Ip4Config")));
    interfaces << device.value(path).value(QStringLiteral("IpInterface")).toString();
  }
  // Dropped before the calls are built, because configs.size() is later used to tell the address
  // replies from the SSID reply.
  configs.removeIf(isNullPath);

  // The devices of the Wi-Fi connection come first, so with two adapters the one in use gives the
  // address. The full list after it serves when no Wi-Fi is joined or the first ones report no
  // usable address.
  for (const QString& path : wifiDevices + devices) {
    if (device.value(path).value(QStringLiteral("DeviceType")).toUInt() != kDeviceTypeWifi)
      continue;
    state.mac =
        formatHardwareAddress(wireless.value(path).value(QStringLiteral("HwAddress")).toString());
    if (!state.mac.isEmpty()) break;
  }
  if (state.mac.isEmpty()) state.mac = anyAdapterAddress();

  QList<QDBusMessage> calls;
  for (const QString& config : configs)
    calls << get(config, kIp4Iface, QStringLiteral("AddressData"));
  // Added last, so the handler finds the SSID in values.last().
  if (!followed.accessPoint.isEmpty()) {
    calls << get(followed.accessPoint, kApIface, QStringLiteral("Ssid"));
  }
  askAll(calls, [this, state, followed, configCount = configs.size(),
                 interfaces](const Replies& values) mutable {
    const auto failed = std::find_if_not(values.begin(), values.end(), isUsable);
    if (failed != values.end()) {
      refreshFailed(*failed);
      return;
    }
    // Stops at the first IPv4 address: if reply 0 holds none and reply 1 does, reply 1 is used and
    // later ones are not unpacked.
    for (qsizetype i = 0; i < configCount && state.address.isEmpty(); ++i) {
      state.address = firstIPv4(qdbus_cast<QList<QVariantMap>>(valueOf(values[i])));
    }
    // When no configuration gave an address, the system's own interface list is asked by name.
    for (const QString& name : interfaces) {
      if (state.address.isEmpty() && !name.isEmpty()) {
        state.address = firstIPv4(QNetworkInterface::interfaceFromName(name));
      }
    }
    // An SSID travels as raw bytes, not as a D-Bus string, and is decoded as UTF-8 here.
    if (!followed.accessPoint.isEmpty()) {
      state.ssid = QString::fromUtf8(valueOf(values.last()).toByteArray());
    }
    refreshDone(state, followed);
  });
}

void NetworkManagerBackend::refreshDone(const State& state, const Followed& followed) {
  // Cleared first, or the refresh() at the end would only set refreshAgain_ and return.
  refreshing_ = false;
  // A success resets the back-off, so the next failure starts again from the shortest wait.
  retryMs_ = timeoutMs_;
  follow(followed_.active, followed.active);
  follow(followed_.accessPoint, followed.accessPoint);
  commit(state, {});
  if (refreshAgain_) refresh();
}

void NetworkManagerBackend::refreshFailed(const QDBusMessage& reply) {
  refreshing_ = false;
  const QDBusError error(reply);
  // A missing service or bus empties the state and makes the getters throw. Other errors leave the
  // stored state alone and only schedule another try.
  if (isNoService(error) || error.type() == QDBusError::Disconnected) {
    // Nothing to follow until the owner watcher says NetworkManager is back.
    follow(followed_.active, {});
    follow(followed_.accessPoint, {});
    commit({}, isNoService(error) ? noNetworkManagerText() : noBusText());
  } else {
    // No answer in time (or a reply that makes no sense): the last known state stands.
    retry_->start(retryMs_);
    // Doubles up to the cap: with a timeout of 3000 ms the waits are 3000, 6000, 10000 and then
    // 10000 each time.
    retryMs_ = std::min(2 * retryMs_, kLongestRetryMs);
  }
  // A change that came during the failed run is read at once, and refresh() stops the retry just
  // armed.
  if (refreshAgain_) refresh();
}

// Swaps in the new state under the lock and raises the event after releasing it, as a handler may
// call the getters, which take lock_ themselves.
void NetworkManagerBackend::commit(const State& state, const QString& unavailableReason) {
  bool wasAnswered = false;
  bool wasFull = false;
  QString wasReason;
  {
    const std::lock_guard lock(lock_);
    wasAnswered = std::exchange(answered_, true);
    wasFull = std::exchange(state_, state).full;
    wasReason = std::exchange(unavailableReason_, unavailableReason);
  }
  // At most one event per commit. A first answer or a changed reason asks listeners to decide
  // everything again, so a reachability flip in the same commit is not raised separately. A new
  // SSID or address alone raises nothing.
  if (!wasAnswered || wasReason != unavailableReason) {
    raiseStateKnown();
  } else if (wasFull != state.full) {
    raiseConnectivityChange(state.full);
  }
}

// Change signals of one object (the Wi-Fi connection, its access point) as long as it matters.
void NetworkManagerBackend::follow(QString& followed, const QString& path) {
  // An unchanged path keeps its subscription; connecting again would deliver each signal twice.
  if (followed == path) return;
  if (!followed.isEmpty()) {
    bus_.disconnect(kService, followed, kPropsIface, kPropertiesChanged, this,
                    SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
  }
  followed = path;
  if (!followed.isEmpty()) {
    bus_.connect(kService, followed, kPropsIface, kPropertiesChanged, this,
                 SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
  }
}

// This older signal carries no interface name, so the manager's own is supplied.
void NetworkManagerBackend::nmPropertiesChanged(const QVariantMap& changed) {
  onPropertiesChanged(kNmIface, changed, {});
}

void NetworkManagerBackend::onPropertiesChanged(const QString& interfaceName,
                                                const QVariantMap& changed,
                                                const QStringList& invalidated) {
  // Invalidated properties come as names without values. That is enough, since the values in the
  // signal are not used: a relevant name triggers a full refresh.
  const QStringList names = changed.keys() + invalidated;
  if (std::any_of(names.begin(), names.end(),
                  [&](const QString& name) { return matters(interfaceName, name); })) {
    refresh();
  }
}

}  // namespace kubrio::link
