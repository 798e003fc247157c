// SPDX-License-Identifier: GPL-3.0-or-later
#include "car/SensorModes.h"

namespace kubrio::car {

// Turns switch positions into a kit task and into label texts, storing nothing, so the caller
// passes the current positions each time.
CarTaskMode SensorModes::mode(SensorKind kind, bool follow, bool single) {
  if (kind == SENSE_CAR_IRD) return follow ? MCAR_MODE_IRD_FOLLOW : MCAR_MODE_IRD_REJECT;
  // Relies on the four light modes being consecutive, follow before reject and single before dual:
  // dual reject is 1 + 2 = 3 past the first.
  return static_cast<CarTaskMode>(MCAR_MODE_LDR_SINGLE_FOLLOW + (follow ? 0 : 1) +
                                  (single ? 0 : 2));
}

QString SensorModes::followText(SensorKind kind, bool follow) {
  const bool light = kind == SENSE_CAR_LDR;
  if (follow) return light ? tr("Segue luz") : tr("Segue linha");
  return light ? tr("Rejeita luz") : tr("Rejeita linha");
}

QString SensorModes::singleText(bool single) { return single ? tr("Simples") : tr("Duplo"); }

QString SensorModes::enabledText(bool on) { return on ? tr("Sensor ON") : tr("Sensor OFF"); }

}  // namespace kubrio::car
