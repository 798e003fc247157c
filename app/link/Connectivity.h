#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

namespace kubrio::link {

// A platform read that failed (no bus, no answer in time, malformed reply).
class TConnectivityError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The platform network monitor behind TKubConnectivity. Reads return at once and may throw
// TConnectivityError; the monitor catches them.
class TConnectivity {
 public:
  // Argument: whether the internet is now reachable.
  using TChangeHandler = std::function<void(bool isConnected)>;
  using TStateKnownHandler = std::function<void()>;

  virtual ~TConnectivity() = default;

  // Name of the joined wireless network; empty when not on Wi-Fi.
  virtual QString GetSSID() = 0;
  // Local IPv4 address as dotted text; empty when there is none.
  virtual QString GetIPAddress() = 0;
  // Six upper-case hex groups joined by "-", never all zero; empty when none is known.
  virtual QString GetMacAddress() = 0;
  virtual bool IsConnectedToInternet() = 0;
  // Non-empty, in words a user can act on, when the platform cannot be observed at all.
  virtual QString UnavailableReason() const { return {}; }

  // Raised only when internet reachability flips, never for a network change that keeps it.
  // Set once, before events can arrive; the backend documents on which thread it calls.
  void SetOnConnectivityChange(TChangeHandler handler) { FOnChange = std::move(handler); }
  // For a backend that reads in the background: raised when its answers become known (the
  // first answer after start) and when the platform is found missing or back. Reads made
  // before answered nothing, so whatever they decided should be decided again.
  void SetOnStateKnown(TStateKnownHandler handler) { FOnStateKnown = std::move(handler); }

 protected:
  void RaiseConnectivityChange(bool isConnected) const {
    if (FOnChange) FOnChange(isConnected);
  }
  void RaiseStateKnown() const {
    if (FOnStateKnown) FOnStateKnown();
  }

 private:
  TChangeHandler FOnChange;
  TStateKnownHandler FOnStateKnown;
};

// "11:22:33:aa:bb:cc" (or with "-") as "11-22-33-AA-BB-CC"; empty for anything
// that is not six groups, and for the all-zero address that adapters without one report.
QString FormatHardwareAddress(const QString& text);

// The fixed-network backend when fixedSsid is not empty (simulator), else NetworkManager.
std::unique_ptr<TConnectivity> CreatePlatformConnectivity(const QString& fixedSsid = {});

}  // namespace kubrio::link
