// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QString>

#include "car/CarVocabulary.h"

namespace kubrio::car {

// The follower switches as the kit understands them and as the page names them: the sensor
// (line or light), follow or reject, one light sensor or two.
class SensorModes {
  Q_DECLARE_TR_FUNCTIONS(SensorModes)

 public:
  // The kit's task while the sensor is on; the line sensor has no single or dual.
  static CarTaskMode mode(SensorKind kind, bool follow, bool single);

  // The switch rows' labels.
  static QString followText(SensorKind kind, bool follow);  // "Segue linha", "Rejeita luz", ...
  static QString singleText(bool single);                   // "Simples" or "Duplo"
  static QString enabledText(bool on);                      // "Sensor ON" or "Sensor OFF"
};

}  // namespace kubrio::car
