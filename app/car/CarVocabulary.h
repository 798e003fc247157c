// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/KitVocabulary.h"

namespace kubrio::car {

// The kit's car values, named as the kit names them.
using link::CarMove;
using link::CarTaskMode;
using link::CarType;
using link::SensorKind;
using enum link::CarMove;
using enum link::CarTaskMode;
using enum link::CarType;
using enum link::SensorKind;

}  // namespace kubrio::car
