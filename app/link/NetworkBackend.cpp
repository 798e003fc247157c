// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/NetworkBackend.h"

#include <QStringList>

#include "link/FixedNetworkBackend.h"
#include "link/NetworkManagerBackend.h"

namespace kubrio::link {

// Normalises hardware addresses and picks the network backend. The length check leaves groups at
// offsets 0, 3, up to 15, each later one preceded by a separator.
QString formatHardwareAddress(const QString& text) {
  if (text.size() != 17) return {};
  QStringList groups;
  bool allZero = true;
  for (int i = 0; i < 17; i += 3) {
    if (i > 0 && text[i - 1] != QLatin1Char(':') && text[i - 1] != QLatin1Char('-')) return {};
    const QString group = text.mid(i, 2);
    bool ok = false;
    const uint value = group.toUInt(&ok, 16);
    // toUInt() alone would accept a sign or a space, so "+1" is caught by the character checks.
    if (!ok || !group[0].isLetterOrNumber() || !group[1].isLetterOrNumber()) return {};
    allZero = allZero && value == 0;
    groups << group.toUpper();
  }
  return allZero ? QString() : groups.join(QLatin1Char('-'));
}

std::unique_ptr<NetworkBackend> createPlatformConnectivity(const QString& fixedSsid) {
  if (!fixedSsid.isEmpty()) return std::make_unique<FixedNetworkBackend>(fixedSsid);
  return std::make_unique<NetworkManagerBackend>();
}

}  // namespace kubrio::link
