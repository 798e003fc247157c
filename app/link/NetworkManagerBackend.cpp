#include "link/NetworkManagerBackend.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QHostAddress>
#include <QNetworkInterface>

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
const QString kWifiType = QStringLiteral("802-11-wireless");
constexpr uint kDeviceTypeWifi = 2;
constexpr uint kConnectivityFull = 4;

const QString kNoBusText =
    QStringLiteral("Não foi possível observar o Wi-Fi: o D-Bus do sistema não está disponível.");
const QString kNoNetworkManagerText =
    QStringLiteral("Não foi possível observar o Wi-Fi: o NetworkManager não está disponível.");

// An object or property that is not there (gone between two reads, or an older
// NetworkManager): the read answers "nothing" and the operation goes on.
class TMissingError : public TConnectivityError {
 public:
  using TConnectivityError::TConnectivityError;
};

bool IsMissing(QDBusError::ErrorType type) {
  switch (type) {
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

template <typename Read>
auto Tolerant(Read&& read) -> decltype(read()) {
  try {
    return read();
  } catch (const TMissingError&) {
    return {};
  }
}

bool IsNullPath(const QString& path) { return path.isEmpty() || path == QLatin1String("/"); }

QString FirstIPv4(const QNetworkInterface& iface) {
  for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
    if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) return entry.ip().toString();
  }
  return {};
}

}  // namespace

NetworkManagerBackend::NetworkManagerBackend(QDBusConnection bus, int timeoutMs, QObject* parent)
    : QObject(parent), FBus(std::move(bus)), FTimeoutMs(timeoutMs) {
  setObjectName(QStringLiteral("NetworkManagerBackend"));
  qDBusRegisterMetaType<QList<QVariantMap>>();
  if (!FBus.isConnected()) {
    SetUnavailableReason(kNoBusText);
    return;
  }
  FBus.connect(kService, kNmPath, kPropsIface, QStringLiteral("PropertiesChanged"), this,
               SLOT(DBusPropertiesChanged(QString, QVariantMap, QStringList)));
  // Older NetworkManager releases announce changes only through their own signal.
  FBus.connect(kService, kNmPath, kNmIface, QStringLiteral("PropertiesChanged"), this,
               SLOT(NmPropertiesChanged(QVariantMap)));
  FWatcher =
      new QDBusServiceWatcher(kService, FBus, QDBusServiceWatcher::WatchForOwnerChange, this);
  connect(FWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
          &NetworkManagerBackend::NmOwnerChanged);

  try {
    auto ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << kService;
    if (!Call(ask).arguments().value(0).toBool()) {
      SetUnavailableReason(kNoNetworkManagerText);
      return;
    }
    FLastFull = IsConnectedToInternet();
  } catch (const TConnectivityError&) {
    // Unknown at start counts as unreachable; the first real answer corrects it.
  }
}

NetworkManagerBackend::~NetworkManagerBackend() {
  if (!FBus.isConnected()) return;
  FBus.disconnect(kService, kNmPath, kPropsIface, QStringLiteral("PropertiesChanged"), this,
                  SLOT(DBusPropertiesChanged(QString, QVariantMap, QStringList)));
  FBus.disconnect(kService, kNmPath, kNmIface, QStringLiteral("PropertiesChanged"), this,
                  SLOT(NmPropertiesChanged(QVariantMap)));
}

QDBusMessage NetworkManagerBackend::Call(QDBusMessage message) const {
  if (!FBus.isConnected()) {
    SetUnavailableReason(kNoBusText);
    throw TConnectivityError("system bus not connected");
  }
  QDBusMessage reply = FBus.call(message, QDBus::Block, FTimeoutMs);
  if (reply.type() == QDBusMessage::ReplyMessage) return reply;
  const QDBusError error(reply);
  const std::string what = (error.name() + QLatin1String(": ") + error.message()).toStdString();
  if (IsMissing(error.type())) throw TMissingError(what);
  if (IsNoService(error)) SetUnavailableReason(kNoNetworkManagerText);
  if (error.type() == QDBusError::Disconnected) SetUnavailableReason(kNoBusText);
  throw TConnectivityError(what);
}

QVariant NetworkManagerBackend::Property(const QString& path, const QString& interfaceName,
                                         const QString& name) const {
  auto get = QDBusMessage::createMethodCall(kService, path, kPropsIface, QStringLiteral("Get"));
  get << interfaceName << name;
  const QDBusMessage reply = Call(get);
  SetUnavailableReason({});
  return reply.arguments().value(0).value<QDBusVariant>().variant();
}

QStringList NetworkManagerBackend::ObjectPaths(const QString& path, const QString& interfaceName,
                                               const QString& name) const {
  const QVariant value = Property(path, interfaceName, name);
  if (!value.canConvert<QDBusArgument>()) throw TConnectivityError("object path list expected");
  QStringList paths;
  for (const QDBusObjectPath& item : qdbus_cast<QList<QDBusObjectPath>>(value)) {
    paths << item.path();
  }
  return paths;
}

QString NetworkManagerBackend::ObjectPath(const QString& path, const QString& interfaceName,
                                          const QString& name) const {
  return Property(path, interfaceName, name).value<QDBusObjectPath>().path();
}

QString NetworkManagerBackend::WifiActiveConnection() const {
  for (const QString& active :
       ObjectPaths(kNmPath, kNmIface, QStringLiteral("ActiveConnections"))) {
    const QString type =
        Tolerant([&] { return Property(active, kActiveIface, QStringLiteral("Type")).toString(); });
    if (type == kWifiType) return active;
  }
  return {};
}

QString NetworkManagerBackend::GetSSID() {
  const QString active = WifiActiveConnection();
  if (active.isEmpty()) return {};
  QString ap = Tolerant([&] { return ObjectPath(active, kActiveIface, "SpecificObject"); });
  if (IsNullPath(ap)) {
    // A real NetworkManager also names the access point on the device.
    const QStringList devices =
        Tolerant([&] { return ObjectPaths(active, kActiveIface, "Devices"); });
    for (const QString& device : devices) {
      ap = Tolerant([&] { return ObjectPath(device, kWirelessIface, "ActiveAccessPoint"); });
      if (!IsNullPath(ap)) break;
    }
  }
  if (IsNullPath(ap)) return {};
  const QByteArray ssid =
      Tolerant([&] { return Property(ap, kApIface, QStringLiteral("Ssid")).toByteArray(); });
  return QString::fromUtf8(ssid);
}

QString NetworkManagerBackend::AddressOfConfig(const QString& configPath) const {
  if (IsNullPath(configPath)) return {};
  const QVariant data =
      Tolerant([&] { return Property(configPath, kIp4Iface, QStringLiteral("AddressData")); });
  if (!data.canConvert<QDBusArgument>()) return {};
  const auto entries = qdbus_cast<QList<QVariantMap>>(data);
  for (const QVariantMap& entry : entries) {
    const QHostAddress address(entry.value(QStringLiteral("address")).toString());
    if (address.protocol() == QAbstractSocket::IPv4Protocol) return address.toString();
  }
  return {};
}

QString NetworkManagerBackend::AddressOfDevice(const QString& devicePath) const {
  const QString config =
      Tolerant([&] { return ObjectPath(devicePath, kDeviceIface, "Ip4Config"); });
  if (QString address = AddressOfConfig(config); !address.isEmpty()) return address;
  const QString name = Tolerant(
      [&] { return Property(devicePath, kDeviceIface, QStringLiteral("IpInterface")).toString(); });
  return name.isEmpty() ? QString() : FirstIPv4(QNetworkInterface::interfaceFromName(name));
}

QString NetworkManagerBackend::GetIPAddress() {
  // The Wi-Fi connection's address, as that is the network the kit lives on; otherwise the
  // address of the connection that carries the default route.
  QString active = WifiActiveConnection();
  if (active.isEmpty()) {
    active = Tolerant([&] { return ObjectPath(kNmPath, kNmIface, "PrimaryConnection"); });
  }
  if (IsNullPath(active)) return {};
  const QString config = Tolerant([&] { return ObjectPath(active, kActiveIface, "Ip4Config"); });
  if (QString address = AddressOfConfig(config); !address.isEmpty()) return address;
  const QStringList devices =
      Tolerant([&] { return ObjectPaths(active, kActiveIface, "Devices"); });
  for (const QString& device : devices) {
    if (QString address = AddressOfDevice(device); !address.isEmpty()) return address;
  }
  return {};
}

QString NetworkManagerBackend::GetMacAddress() {
  QStringList devices;
  if (const QString active = WifiActiveConnection(); !active.isEmpty()) {
    devices << Tolerant([&] { return ObjectPaths(active, kActiveIface, "Devices"); });
  }
  devices << ObjectPaths(kNmPath, kNmIface, QStringLiteral("Devices"));
  for (const QString& device : devices) {
    const uint type = Tolerant(
        [&] { return Property(device, kDeviceIface, QStringLiteral("DeviceType")).toUInt(); });
    if (type != kDeviceTypeWifi) continue;
    const QString hw = Tolerant(
        [&] { return Property(device, kWirelessIface, QStringLiteral("HwAddress")).toString(); });
    if (QString text = FormatHardwareAddress(hw); !text.isEmpty()) return text;
  }
  // No Wi-Fi adapter: any real adapter's address will do.
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
    if (iface.flags().testFlag(QNetworkInterface::IsLoopBack)) continue;
    if (QString text = FormatHardwareAddress(iface.hardwareAddress()); !text.isEmpty()) return text;
  }
  return {};
}

bool NetworkManagerBackend::IsConnectedToInternet() {
  return Property(kNmPath, kNmIface, QStringLiteral("Connectivity")).toUInt() == kConnectivityFull;
}

QString NetworkManagerBackend::UnavailableReason() const {
  const std::lock_guard lock(FReasonLock);
  return FUnavailableReason;
}

void NetworkManagerBackend::SetUnavailableReason(const QString& reason) const {
  const std::lock_guard lock(FReasonLock);
  FUnavailableReason = reason;
}

void NetworkManagerBackend::NmPropertiesChanged(const QVariantMap& changed) {
  const auto it = changed.constFind(QStringLiteral("Connectivity"));
  if (it != changed.constEnd()) UpdateReachability(it->toUInt() == kConnectivityFull);
}

void NetworkManagerBackend::DBusPropertiesChanged(const QString& interfaceName,
                                                  const QVariantMap& changed,
                                                  const QStringList& invalidated) {
  if (interfaceName != kNmIface) return;
  if (invalidated.contains(QStringLiteral("Connectivity"))) {
    NmOwnerChanged();
    return;
  }
  NmPropertiesChanged(changed);
}

// NetworkManager started, stopped or was invalidated: read afresh; gone means unreachable.
void NetworkManagerBackend::NmOwnerChanged() {
  bool full = false;
  try {
    full = IsConnectedToInternet();
  } catch (const TConnectivityError&) {
    // Not answering counts as unreachable.
  }
  UpdateReachability(full);
}

void NetworkManagerBackend::UpdateReachability(bool full) {
  // The same change may come through both signals; only a flip is an event.
  if (full == FLastFull) return;
  FLastFull = full;
  RaiseConnectivityChange(full);
}

}  // namespace kubrio::link
