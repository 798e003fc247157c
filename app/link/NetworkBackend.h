// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

namespace kubrio::link {

// A platform read that failed (no bus, no answer in time, malformed reply).
class ConnectivityError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The platform network monitor behind WifiMonitor. Reads return at once and may throw
// ConnectivityError; the monitor catches them.
class NetworkBackend {
 public:
  // Argument: whether the internet is now reachable.
  using ChangeHandler = std::function<void(bool isConnected)>;
  using StateKnownHandler = std::function<void()>;

  virtual ~NetworkBackend() = default;

  // Name of the joined wireless network; empty when not on Wi-Fi.
  virtual QString getSSID() = 0;
  // Local IPv4 address as dotted text; empty when there is none.
  virtual QString getIPAddress() = 0;
  // Six upper-case hex groups joined by "-", never all zero; empty when none is known.
  virtual QString getMacAddress() = 0;
  virtual bool isConnectedToInternet() = 0;
  // Non-empty, in words a user can act on, when the platform cannot be observed at all.
  virtual QString unavailableReason() const { return {}; }

  // Raised only when internet reachability flips, never for a network change that keeps it.
  // Set once, before events can arrive; the backend documents on which thread it calls.
  void setOnConnectivityChange(ChangeHandler handler) { onChange_ = std::move(handler); }
  // For a backend that reads in the background: raised when its answers become known (the
  // first answer after start) and when the platform is found missing or back. Reads made
  // before answered nothing, so whatever they decided should be decided again.
  void setOnStateKnown(StateKnownHandler handler) { onStateKnown_ = std::move(handler); }

 protected:
  void raiseConnectivityChange(bool isConnected) const {
    if (onChange_) onChange_(isConnected);
  }
  void raiseStateKnown() const {
    if (onStateKnown_) onStateKnown_();
  }

 private:
  ChangeHandler onChange_;
  StateKnownHandler onStateKnown_;
};

// "11:22:33:aa:bb:cc" (or with "-") as "11-22-33-AA-BB-CC"; empty for anything
// that is not six groups, and for the all-zero address that adapters without one report.
QString formatHardwareAddress(const QString& text);

// The fixed-network backend when fixedSsid is not empty (simulator), else NetworkManager.
std::unique_ptr<NetworkBackend> createPlatformConnectivity(const QString& fixedSsid = {});

}  // namespace kubrio::link
