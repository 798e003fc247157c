#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "link/Connectivity.h"

namespace kubrio::link {

inline const QString kKubrioSSIDPrefix = QStringLiteral("KBRIO");
inline const QString kNorvaneSSIDPrefix = QStringLiteral("NRVAN");

struct TIPAddress {
  uint32_t AsValue = 0;              // AsArray read little-endian: 192.168.4.2 -> 0x0204A8C0
  std::array<uint8_t, 4> AsArray{};  // octets in dotted order
  QString AsString;

  // AsString is always kept; the numbers only when the text is a dotted IPv4 address.
  static TIPAddress FromString(const QString& text);
};

// Decides whether the machine is on the kit's Wi-Fi network, over a platform backend.
//
// Every operation swallows platform errors and answers false, empty or unchanged, and none waits
// for the platform. Operations may be called from any thread. The change callback runs on the
// thread where the backend raises its event (the UI thread for the NetworkManager backend), for a
// reachability flip and when the backend's state becomes known; the unavailable callback runs on
// the thread that installs it or that first finds the platform missing.
class TKubConnectivity {
 public:
  using TConnectivityChangeCallback = std::function<void(bool AIsConnected)>;
  using TUnavailableCallback = std::function<void(const QString& reason)>;

  explicit TKubConnectivity(std::unique_ptr<TConnectivity> platform);
  ~TKubConnectivity();
  TKubConnectivity(const TKubConnectivity&) = delete;
  TKubConnectivity& operator=(const TKubConnectivity&) = delete;

  // Refreshes IPAddress, SSID and IsWifiConnected; true when the SSID starts with "KBRIO".
  bool IsKubrioConnection();
  bool IsConnectedToInternet();
  // Refreshes IPAddress, SSID, IsWifiConnected and IsNorvaneConnection.
  void Check();
  TIPAddress GetIPAddress();
  // Refreshes and returns SSID.
  QString GetSSID();
  QString GetMacAddress();
  // Refreshes SSID; true when it equals ssid exactly.
  bool IsWifiConnectedAt(const QString& ssid);
  // The backend's change event (and its state becoming known): Check, then the callback.
  void DoConnectivityChange(bool IsConnected);

  QString SSID() const;
  bool IsNorvaneConnection() const;
  bool IsWifiConnected() const;
  TIPAddress IPAddress() const;
  TConnectivityChangeCallback OnConnectivityChangeCallback() const;
  void SetOnConnectivityChangeCallback(TConnectivityChangeCallback callback);

  // Non-empty while Wi-Fi cannot be observed at all (no NetworkManager, no system bus).
  QString UnavailableReason() const;
  // Told the reason once per monitor: at once if it is already known, else when first found.
  void SetOnUnavailableCallback(TUnavailableCallback callback);

 private:
  // A platform read, or fallback when it throws (the reason then told once).
  template <typename T, typename Read>
  T ReadOr(T fallback, Read read);
  std::optional<QString> ReadSSID();
  std::optional<QString> Refresh(bool withAddress, bool withNorvane);
  void ReportUnavailableOnce();

  std::unique_ptr<TConnectivity> FConnectivity;
  mutable std::mutex FLock;  // guards the fields below
  QString FSSID;
  bool FIsNorvaneConnection = false;
  bool FIsWifiConnected = false;
  TIPAddress FIPAddress;
  TConnectivityChangeCallback FConnectivityChangeCallback;
  TUnavailableCallback FUnavailableCallback;
  bool FUnavailableReported = false;
};

}  // namespace kubrio::link
