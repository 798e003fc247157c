// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPixmap>
#include <QSizeF>

#include "drive/Floor.h"

class QPainter;

namespace kubrio::drive {

inline const QColor kFloorTable(0xF4, 0xF1, 0xEA);
inline const QColor kFloorCaption(0x70, 0x70, 0x70);

// The floor seen from above at `scale` pixels per metre, the table's lower left corner at the
// painter's origin shifted down by the table's height (y runs upwards on the floor, downwards on
// screen): the table, a 10 cm grid, the tape, the table's edge and a 50 cm scale bar.
void paintFloor(QPainter& p, const Floor& floor, double scale);
// The same into a pixmap of the table's size (for a background drawn once per size).
QPixmap floorPixmap(const Floor& floor, double scale, qreal devicePixelRatio);

}  // namespace kubrio::drive
