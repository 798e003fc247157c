// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/WifiMonitor.h"

#include <QStringList>
#include <QThread>
#include <algorithm>

namespace kubrio::link {

Ipv4Address Ipv4Address::fromString(const QString& text) {
  Ipv4Address address;
  address.text = text;
  const QStringList parts = text.split(QLatin1Char('.'));
  if (parts.size() != 4) return address;
  std::array<uint8_t, 4> octets{};
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    const uint octet = parts[i].toUInt(&ok, 10);
    const bool digitsOnly =
        !parts[i].isEmpty() && parts[i].size() <= 3 &&
        std::all_of(parts[i].begin(), parts[i].end(), [](QChar c) { return c.isDigit(); });
    if (!ok || !digitsOnly || octet > 255) return address;
    octets[i] = static_cast<uint8_t>(octet);
  }
  address.octets = octets;
  address.value = static_cast<uint32_t>(octets[0]) | static_cast<uint32_t>(octets[1]) << 8 |
                  static_cast<uint32_t>(octets[2]) << 16 | static_cast<uint32_t>(octets[3]) << 24;
  return address;
}

WifiMonitor::WifiMonitor(std::unique_ptr<NetworkBackend> platform) : backend_(std::move(platform)) {
  backend_->setOnConnectivityChange(
      [this](bool isConnected) { doConnectivityChange(isConnected); });
  // A trigger that came before the platform's first answer saw the link down: run it again.
  backend_->setOnStateKnown([this] { doConnectivityChange(isConnectedToInternet()); });
}

// The backend goes first, so no event can reach a half-destroyed monitor.
WifiMonitor::~WifiMonitor() { backend_.reset(); }

template <typename T, typename Read>
T WifiMonitor::readOr(T fallback, Read read) {
  try {
    return read();
  } catch (const std::exception&) {
    reportUnavailableOnce();
    return fallback;
  }
}

template <typename Fn>
bool WifiMonitor::onOwnThread(Fn fn) {
  if (QThread::currentThread() == thread_.thread()) return true;
  QMetaObject::invokeMethod(&thread_, std::move(fn), Qt::QueuedConnection);
  return false;
}

std::optional<QString> WifiMonitor::platformSsid() {
  // A failing read counts as not being on the kit's network.
  return readOr<std::optional<QString>>(std::nullopt, [this] { return backend_->getSSID(); });
}

// Platform reads happen outside the lock so that a slow bus never holds up another thread.
std::optional<QString> WifiMonitor::refresh(bool withAddress) {
  const Ipv4Address address = withAddress ? readIpAddress() : Ipv4Address{};
  std::optional<QString> ssid = platformSsid();
  const std::lock_guard lock(lock_);
  if (withAddress) ipAddress_ = address;
  ssid_ = ssid.value_or(QString());
  isWifiConnected_ = !ssid_.isEmpty();
  return ssid;
}

bool WifiMonitor::isKubrioConnection() {
  const std::optional<QString> ssid = refresh(true);
  return ssid && ssid->startsWith(kKubrioSSIDPrefix, Qt::CaseSensitive);
}

bool WifiMonitor::isConnectedToInternet() {
  return readOr(false, [this] { return backend_->isConnectedToInternet(); });
}

void WifiMonitor::check() { refresh(true); }

Ipv4Address WifiMonitor::readIpAddress() {
  return readOr(Ipv4Address{},
                [this] { return Ipv4Address::fromString(backend_->getIPAddress()); });
}

QString WifiMonitor::readSsid() { return refresh(false).value_or(QString()); }

QString WifiMonitor::readMacAddress() {
  return readOr(QString(), [this] { return backend_->getMacAddress(); });
}

void WifiMonitor::doConnectivityChange(bool connected) {
  if (!onOwnThread([this, connected] { doConnectivityChange(connected); })) return;
  try {
    check();
    if (const ConnectivityChangeCallback callback = onConnectivityChangeCallback()) {
      callback(connected);
    }
  } catch (...) {
    // Raised inside the backend's signal delivery: nothing above it could handle the error,
    // and the next trigger re-evaluates the link anyway.
  }
}

QString WifiMonitor::ssid() const {
  const std::lock_guard lock(lock_);
  return ssid_;
}

bool WifiMonitor::isWifiConnected() const {
  const std::lock_guard lock(lock_);
  return isWifiConnected_;
}

Ipv4Address WifiMonitor::ipAddress() const {
  const std::lock_guard lock(lock_);
  return ipAddress_;
}

WifiMonitor::ConnectivityChangeCallback WifiMonitor::onConnectivityChangeCallback() const {
  const std::lock_guard lock(lock_);
  return connectivityChangeCallback_;
}

void WifiMonitor::setOnConnectivityChangeCallback(ConnectivityChangeCallback callback) {
  const std::lock_guard lock(lock_);
  connectivityChangeCallback_ = std::move(callback);
}

QString WifiMonitor::unavailableReason() const { return backend_->unavailableReason(); }

void WifiMonitor::setOnUnavailableCallback(UnavailableCallback callback) {
  {
    const std::lock_guard lock(lock_);
    unavailableCallback_ = std::move(callback);
  }
  reportUnavailableOnce();
}

void WifiMonitor::reportUnavailableOnce() {
  const QString reason = backend_->unavailableReason();
  if (reason.isEmpty()) return;
  if (!onOwnThread([this] { reportUnavailableOnce(); })) return;
  UnavailableCallback callback;
  {
    const std::lock_guard lock(lock_);
    if (unavailableReported_ || !unavailableCallback_) return;
    unavailableReported_ = true;
    callback = unavailableCallback_;
  }
  try {
    callback(reason);
  } catch (...) {
    // The notice is informative only; a failing handler must not turn a read into a failure.
  }
}

}  // namespace kubrio::link
