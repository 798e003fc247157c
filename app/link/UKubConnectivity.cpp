#include "link/UKubConnectivity.h"

#include <QStringList>
#include <algorithm>

namespace kubrio::link {

TIPAddress TIPAddress::FromString(const QString& text) {
  TIPAddress address;
  address.AsString = text;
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
  address.AsArray = octets;
  address.AsValue = static_cast<uint32_t>(octets[0]) | static_cast<uint32_t>(octets[1]) << 8 |
                    static_cast<uint32_t>(octets[2]) << 16 | static_cast<uint32_t>(octets[3]) << 24;
  return address;
}

TKubConnectivity::TKubConnectivity(std::unique_ptr<TConnectivity> platform)
    : FConnectivity(std::move(platform)) {
  FConnectivity->SetOnConnectivityChange(
      [this](bool isConnected) { DoConnectivityChange(isConnected); });
  // A trigger that came before the platform's first answer saw the link down: run it again.
  FConnectivity->SetOnStateKnown([this] { DoConnectivityChange(IsConnectedToInternet()); });
}

// The backend goes first, so no event can reach a half-destroyed monitor.
TKubConnectivity::~TKubConnectivity() { FConnectivity.reset(); }

template <typename T, typename Read>
T TKubConnectivity::ReadOr(T fallback, Read read) {
  try {
    return read();
  } catch (const std::exception&) {
    ReportUnavailableOnce();
    return fallback;
  }
}

std::optional<QString> TKubConnectivity::ReadSSID() {
  // A failing read counts as not being on the kit's network.
  return ReadOr<std::optional<QString>>(std::nullopt, [this] { return FConnectivity->GetSSID(); });
}

// Platform reads happen outside the lock so that a slow bus never holds up another thread.
std::optional<QString> TKubConnectivity::Refresh(bool withAddress, bool withNorvane) {
  const TIPAddress address = withAddress ? GetIPAddress() : TIPAddress{};
  std::optional<QString> ssid = ReadSSID();
  const std::lock_guard lock(FLock);
  if (withAddress) FIPAddress = address;
  FSSID = ssid.value_or(QString());
  FIsWifiConnected = !FSSID.isEmpty();
  if (withNorvane) FIsNorvaneConnection = ssid && ssid->startsWith(kNorvaneSSIDPrefix);
  return ssid;
}

bool TKubConnectivity::IsKubrioConnection() {
  const std::optional<QString> ssid = Refresh(true, false);
  return ssid && ssid->startsWith(kKubrioSSIDPrefix, Qt::CaseSensitive);
}

bool TKubConnectivity::IsConnectedToInternet() {
  return ReadOr(false, [this] { return FConnectivity->IsConnectedToInternet(); });
}

void TKubConnectivity::Check() { Refresh(true, true); }

TIPAddress TKubConnectivity::GetIPAddress() {
  return ReadOr(TIPAddress{},
                [this] { return TIPAddress::FromString(FConnectivity->GetIPAddress()); });
}

QString TKubConnectivity::GetSSID() { return Refresh(false, false).value_or(QString()); }

QString TKubConnectivity::GetMacAddress() {
  return ReadOr(QString(), [this] { return FConnectivity->GetMacAddress(); });
}

bool TKubConnectivity::IsWifiConnectedAt(const QString& ssid) {
  const std::optional<QString> current = Refresh(false, false);
  // Not being on any network is not being "at" an empty name.
  return current && !ssid.isEmpty() && *current == ssid;
}

void TKubConnectivity::DoConnectivityChange(bool IsConnected) {
  try {
    Check();
    if (const TConnectivityChangeCallback callback = OnConnectivityChangeCallback()) {
      callback(IsConnected);
    }
  } catch (...) {
    // Raised inside the backend's signal delivery: nothing above it could handle the error,
    // and the next trigger re-evaluates the link anyway.
  }
}

QString TKubConnectivity::SSID() const {
  const std::lock_guard lock(FLock);
  return FSSID;
}

bool TKubConnectivity::IsNorvaneConnection() const {
  const std::lock_guard lock(FLock);
  return FIsNorvaneConnection;
}

bool TKubConnectivity::IsWifiConnected() const {
  const std::lock_guard lock(FLock);
  return FIsWifiConnected;
}

TIPAddress TKubConnectivity::IPAddress() const {
  const std::lock_guard lock(FLock);
  return FIPAddress;
}

TKubConnectivity::TConnectivityChangeCallback TKubConnectivity::OnConnectivityChangeCallback()
    const {
  const std::lock_guard lock(FLock);
  return FConnectivityChangeCallback;
}

void TKubConnectivity::SetOnConnectivityChangeCallback(TConnectivityChangeCallback callback) {
  const std::lock_guard lock(FLock);
  FConnectivityChangeCallback = std::move(callback);
}

QString TKubConnectivity::UnavailableReason() const { return FConnectivity->UnavailableReason(); }

void TKubConnectivity::SetOnUnavailableCallback(TUnavailableCallback callback) {
  {
    const std::lock_guard lock(FLock);
    FUnavailableCallback = std::move(callback);
  }
  ReportUnavailableOnce();
}

void TKubConnectivity::ReportUnavailableOnce() {
  const QString reason = FConnectivity->UnavailableReason();
  if (reason.isEmpty()) return;
  TUnavailableCallback callback;
  {
    const std::lock_guard lock(FLock);
    if (FUnavailableReported || !FUnavailableCallback) return;
    FUnavailableReported = true;
    callback = FUnavailableCallback;
  }
  try {
    callback(reason);
  } catch (...) {
    // The notice is informative only; a failing handler must not turn a read into a failure.
  }
}

}  // namespace kubrio::link
