// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/NetworkBackend.h"

namespace kubrio::link {

// A network that never changes, for the simulator (`--ssid NAME`): loopback address, no
// internet, no change events.
class FixedNetworkBackend final : public NetworkBackend {
 public:
  explicit FixedNetworkBackend(QString ssid);

  QString getSSID() override;
  QString getIPAddress() override;
  QString getMacAddress() override;
  bool isConnectedToInternet() override;

 private:
  const QString ssid_;
};

}  // namespace kubrio::link
