#pragma once

#include "link/Connectivity.h"

namespace kubrio::link {

// A network that never changes, for the simulator (`--ssid NAME`): loopback address, no
// internet, no change events.
class FixedNetworkBackend final : public TConnectivity {
 public:
  explicit FixedNetworkBackend(QString ssid);

  QString GetSSID() override;
  QString GetIPAddress() override;
  QString GetMacAddress() override;
  bool IsConnectedToInternet() override;

 private:
  const QString FSSID;
};

}  // namespace kubrio::link
