// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/FixedNetworkBackend.h"

namespace kubrio::link {

FixedNetworkBackend::FixedNetworkBackend(QString ssid) : ssid_(std::move(ssid)) {}

QString FixedNetworkBackend::getSSID() { return ssid_; }

QString FixedNetworkBackend::getIPAddress() { return QStringLiteral("127.0.0.1"); }

// Locally administered, so it can never be mistaken for a real adapter's address.
QString FixedNetworkBackend::getMacAddress() { return QStringLiteral("02-00-00-00-00-01"); }

bool FixedNetworkBackend::isConnectedToInternet() { return false; }

}  // namespace kubrio::link
