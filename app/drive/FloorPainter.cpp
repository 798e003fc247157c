// SPDX-License-Identifier: GPL-3.0-or-later
#include "drive/FloorPainter.h"

#include <QFont>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>
#include <algorithm>

namespace kubrio::drive {
namespace {

// Draws a floor from above, in layers that cover one another: table, grid, tape, edge and scale
// bar. Positions in metres go through one transform to pixels, and floorPixmap wraps the same
// drawing in an image that accounts for the screen's pixel ratio.
const QColor kGrid(0xE0, 0xDA, 0xCC);
const QColor kTableEdge(0x8A, 0x81, 0x70);
const QColor kTape(0x11, 0x11, 0x11);

}  // namespace

void paintFloor(QPainter& p, const Floor& floor, double scale) {
  const QSizeF size(floor.width() * scale, floor.height() * scale);
  // Paired with restore at the end, so the caller's pen, brush, font and render hints come back
  // unchanged.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(QRectF(QPointF(0, 0), size), kFloorTable);
  // The negative y scale and the shift by the height flip the floor upright. At 100 pixels per
  // metre on a 1.4 m high floor, y = 0.4 lands at 140 - 40 = 100.
  const QTransform toView(scale, 0, 0, -scale, 0, size.height());
  p.setPen(QPen(kGrid, 1));
  for (double x = 0.1; x < floor.width(); x += 0.1)
    p.drawLine(toView.map(QPointF(x, 0)), toView.map(QPointF(x, floor.height())));
  for (double y = 0.1; y < floor.height(); y += 0.1)
    p.drawLine(toView.map(QPointF(0, y)), toView.map(QPointF(floor.width(), y)));
  p.setBrush(Qt::NoBrush);
  for (const Tape& tape : floor.tapes()) {
    // The pen is as wide as the tape at this scale, but at least one pixel so that thin tape stays
    // visible.
    p.setPen(QPen(kTape, std::max(1.0, tape.widthM * scale), Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin));
    const std::vector<QPointF> line = tape.outline();
    p.drawPolyline(toView.map(QPolygonF(QList<QPointF>(line.begin(), line.end()))));
  }
  p.setPen(QPen(kTableEdge, 2));
  // Inset by one pixel so that the two-pixel pen stays within the table's area.
  p.drawRect(QRectF(QPointF(0, 0), size).adjusted(1, 1, -1, -1));
  // A 50 cm scale bar in the lower left corner.
  const QPointF a = toView.map(QPointF(0.05, 0.04));
  const QPointF b = toView.map(QPointF(0.55, 0.04));
  p.setPen(QPen(kFloorCaption, 2));
  p.drawLine(a, b);
  QFont f = p.font();
  f.setPixelSize(std::max(9, static_cast<int>(scale * 0.035)));
  p.setFont(f);
  p.drawText(QRectF(a.x(), a.y() - f.pixelSize() * 1.5, b.x() - a.x(), f.pixelSize() * 1.4),
             Qt::AlignCenter, QStringLiteral("50 cm"));
  p.restore();
}

QPixmap floorPixmap(const Floor& floor, double scale, qreal devicePixelRatio) {
  const QSizeF size(floor.width() * scale, floor.height() * scale);
  // Allocated in device pixels; with the ratio set below, paintFloor can keep drawing in the
  // unscaled size.
  QPixmap pixmap((size * devicePixelRatio).toSize());
  pixmap.setDevicePixelRatio(devicePixelRatio);
  pixmap.fill(kFloorTable);
  QPainter p(&pixmap);
  paintFloor(p, floor, scale);
  return pixmap;
}

}  // namespace kubrio::drive
