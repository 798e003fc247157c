// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "link/NetworkBackend.h"

namespace kubrio::link {

inline const QString kKubrioSSIDPrefix = QStringLiteral("KBRIO");

struct Ipv4Address {
  uint32_t value = 0;               // octets read little-endian: 192.168.4.2 -> 0x0204A8C0
  std::array<uint8_t, 4> octets{};  // octets in dotted order
  QString text;

  // text is always kept; the numbers only when it is a dotted IPv4 address.
  static Ipv4Address fromString(const QString& text);
};

// Decides whether the machine is on the kit's Wi-Fi network, over a platform backend.
//
// Every operation swallows platform errors and answers false, empty or unchanged, and none waits
// for the platform. Reads may be called from any thread. Both callbacks run on the thread that
// made the monitor (the UI thread): an event or a finding on another thread is handed over there
// once, here, so that nothing above needs a guard of its own. The change callback runs for a
// reachability flip and when the backend's state becomes known.
class WifiMonitor {
 public:
  using ConnectivityChangeCallback = std::function<void(bool connected)>;
  using UnavailableCallback = std::function<void(const QString& reason)>;

  explicit WifiMonitor(std::unique_ptr<NetworkBackend> platform);
  ~WifiMonitor();
  WifiMonitor(const WifiMonitor&) = delete;
  WifiMonitor& operator=(const WifiMonitor&) = delete;

  // Refreshes ipAddress, ssid and isWifiConnected; true when the SSID starts with "KBRIO".
  bool isKubrioConnection();
  bool isConnectedToInternet();
  // Refreshes ipAddress, ssid and isWifiConnected.
  void check();
  Ipv4Address readIpAddress();
  // Refreshes and returns ssid.
  QString readSsid();
  QString readMacAddress();
  // The backend's change event (and its state becoming known): check, then the callback, on the
  // monitor's thread.
  void doConnectivityChange(bool connected);

  // As last read.
  QString ssid() const;
  bool isWifiConnected() const;
  Ipv4Address ipAddress() const;
  ConnectivityChangeCallback onConnectivityChangeCallback() const;
  void setOnConnectivityChangeCallback(ConnectivityChangeCallback callback);

  // Non-empty while Wi-Fi cannot be observed at all (no NetworkManager, no system bus).
  QString unavailableReason() const;
  // Told the reason once per monitor: at once if it is already known, else when first found.
  void setOnUnavailableCallback(UnavailableCallback callback);

 private:
  // A platform read, or fallback when it throws (the reason then told once).
  template <typename T, typename Read>
  T readOr(T fallback, Read read);
  std::optional<QString> platformSsid();
  // Runs fn on the monitor's thread: at once there, else queued (dropped if the monitor goes).
  template <typename Fn>
  bool onOwnThread(Fn fn);
  std::optional<QString> refresh(bool withAddress);
  void reportUnavailableOnce();

  std::unique_ptr<NetworkBackend> backend_;
  mutable std::mutex lock_;  // guards the fields below
  QString ssid_;
  bool isWifiConnected_ = false;
  Ipv4Address ipAddress_;
  ConnectivityChangeCallback connectivityChangeCallback_;
  UnavailableCallback unavailableCallback_;
  bool unavailableReported_ = false;
  QObject thread_;  // the monitor's thread, for the hand-over; goes first, with its queued calls
};

}  // namespace kubrio::link
