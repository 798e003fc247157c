// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>

#include "link/ControlLoop.h"
#include "link/FrameSender.h"
#include "link/KitEndpoint.h"
#include "link/KitSession.h"
#include "link/NetworkBackend.h"
#include "link/Timing.h"
#include "link/WifiMonitor.h"

namespace kubrio::link {

// Everything that talks to the kit, built in the order it depends on: the UDP endpoint, the
// paced sender, the session, the 10 ms control loop and the Wi-Fi monitor. The program makes one
// in main(); the window and its pages only use it.
class KitLink {
 public:
  // platform null: NetworkManager, or the fixed network fixedSsid when that is set.
  KitLink(const KitAddress& kit, const Timing& timing,
          std::unique_ptr<NetworkBackend> platform = nullptr, const QString& fixedSsid = {});
  ~KitLink();
  KitLink(const KitLink&) = delete;
  KitLink& operator=(const KitLink&) = delete;

  const Timing& timing() const { return timing_; }
  KitEndpoint& endpoint() { return endpoint_; }
  PacedSender& sender() { return sender_; }
  KitSession& session() { return session_; }
  ControlLoop& loop() { return loop_; }
  WifiMonitor& wifi() { return wifi_; }

 private:
  const Timing timing_;
  KitEndpoint endpoint_;
  PacedSender sender_;
  KitSession session_;
  ControlLoop loop_;
  WifiMonitor wifi_;
};

}  // namespace kubrio::link
