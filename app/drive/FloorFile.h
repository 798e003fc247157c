// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <optional>

#include "drive/Floor.h"

namespace kubrio::drive {

// A floor as a small JSON file a teacher can write:
//   {"name": "Quadrado", "width_m": 2.0, "height_m": 1.4,
//    "start": {"x": 0.5, "y": 0.3, "heading_deg": 0},
//    "lamp": {"x": 1.6, "y": 1.1},
//    "tapes": [{"width_m": 0.025, "closed": true, "points": [[0.4, 0.3], [0.9, 0.3], ...]}]}
// "lamp" may be left out (then it stands in the upper right); a tape may be the line track's
// stadium instead of points: {"width_m": 0.025, "track": {"x": 1, "y": 0.7, "half_m": 0.45,
// "radius_m": 0.45}}. Anything else wrong refuses the whole file with a text for the user.
class FloorFile {
  Q_DECLARE_TR_FUNCTIONS(FloorFile)

 public:
  static constexpr double kMinSizeM = 0.2;
  static constexpr double kMaxSizeM = 20.0;
  static constexpr double kMaxTapeWidthM = 0.5;
  static constexpr int kMaxPoints = 5000;

  struct Result {
    std::optional<Floor> floor;
    QString problem;  // why it was refused, for the user
  };
  static Result parse(const QByteArray& json);
  static Result load(const QString& path);

  // The floors that come with the program, by their resource paths (":/floors/....json"): the
  // line track first.
  static QStringList shipped();
};

}  // namespace kubrio::drive
