// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/KitLink.h"

namespace kubrio::link {

KitLink::KitLink(const KitAddress& kit, const Timing& timing,
                 std::unique_ptr<NetworkBackend> platform, const QString& fixedSsid)
    : timing_(timing),
      endpoint_(kit),
      sender_(endpoint_, timing_.framePause),
      session_(sender_),
      loop_(session_, sender_, timing_),
      wifi_(platform ? std::move(platform) : createPlatformConnectivity(fixedSsid)) {}

KitLink::~KitLink() {
  // No change event may reach a window that is gone, and no tick may run on a half-torn link.
  wifi_.setOnConnectivityChangeCallback(nullptr);
  wifi_.setOnUnavailableCallback(nullptr);
  loop_.setLinkState(LinkState::Down);
}

}  // namespace kubrio::link
