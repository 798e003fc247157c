// SPDX-License-Identifier: GPL-3.0-or-later
#include "labs/PathPreview.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "drive/FloorPainter.h"

namespace kubrio::labs {
namespace {

// Draws a PathPlan on its floor in two stages. drawPathLayer paints the floor, the path, the step
// numbers and the car at its end into the pixmap layer_; paintEvent puts that on screen and adds
// the focus frame and the running marker. A new plan, size or selection clears layerValid_ so that
// the layer is drawn again, while setMarker leaves it alone. scale_ (pixels per metre) and
// floorRect_ come from layoutFloor, and toView depends on both.
const QColor kPath(0x1E, 0x5F, 0xD0);
const QColor kSelected(0xF0, 0x8A, 0x00);
const QColor kCarEnd(0x1E, 0x5F, 0xD0);
const QColor kMarker(0xE5, 0x39, 0x35);
const QColor kStart(0x2E, 0x9D, 0x48);
const QColor kBackground(0xFA, 0xFA, 0xFA);

// In metres. At 100 pixels per metre this gives 14 by 12 pixels, the smallest size drawCar uses.
constexpr double kCarLengthM = 0.14;
constexpr double kCarWidthM = 0.12;

}  // namespace

PathPreview::PathPreview(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PathPreview"));
  setAccessibleName(tr("trajeto aproximado"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Qt does not clear the widget before painting, so the layer has to cover it completely;
  // drawPathLayer fills it with kBackground for that.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Reached with Tab, so a screen reader reads where the car ends.
  setFocusPolicy(Qt::TabFocus);
  setAccessibleDescription(plan_.endDescription());
}

void PathPreview::setPlan(PathPlan plan) {
  plan_ = std::move(plan);
  // A shorter list may no longer have the selected row; -1 means that no step is selected.
  if (selected_ >= static_cast<int>(plan_.steps().size())) selected_ = -1;
  setAccessibleDescription(plan_.endDescription());
  // The new plan may lie on a floor of another size. This also marks the layer as out of date.
  layoutFloor();
  update();
}

void PathPreview::setSelectedStep(int index) {
  if (index == selected_) return;
  selected_ = index;
  layerValid_ = false;
  update();
}

void PathPreview::setMarker(std::optional<drive::Pose> pose) {
  marker_ = pose;
  update();
}

void PathPreview::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutFloor();
}

void PathPreview::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void PathPreview::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

void PathPreview::layoutFloor() {
  const drive::Floor& floor = plan_.floor();
  const QRectF area = QRectF(rect()).adjusted(4, 4, -4, -4);
  // One scale serves both axes, so the floor keeps its shape. A 400 by 300 pixel area and a 2 by 2
  // m floor give min(200, 150) = 150, a 300 pixel square with 50 pixels free on each side. The
  // lower limit of 1 keeps the scale positive when the widget is smaller than its margins.
  scale_ = std::max(1.0, std::min(area.width() / floor.width(), area.height() / floor.height()));
  const QSizeF size(floor.width() * scale_, floor.height() * scale_);
  floorRect_ =
      QRectF(area.left() + (area.width() - size.width()) / 2,
             area.top() + (area.height() - size.height()) / 2, size.width(), size.height());
  layerValid_ = false;
}

// The floor's y grows upwards and the view's downwards, so y is measured from the bottom edge:
// with the bottom at 300 and a scale of 150, 0.5 m lands at 225.
QPointF PathPreview::toView(QPointF m) const {
  return {floorRect_.left() + m.x() * scale_, floorRect_.bottom() - m.y() * scale_};
}

void PathPreview::drawPathLayer() {
  const qreal dpr = devicePixelRatioF();
  // Allocated in device pixels to stay sharp on dense screens; the ratio set next lets the drawing
  // below use widget coordinates.
  layer_ = QPixmap((QSizeF(size()) * dpr).toSize());
  layer_.setDevicePixelRatio(dpr);
  layer_.fill(kBackground);
  QPainter p(&layer_);
  p.translate(floorRect_.topLeft());
  drive::paintFloor(p, plan_.floor(), scale_);
  // paintFloor draws from the floor's own corner, but toView already adds that offset. Without the
  // reset the path would be shifted twice.
  p.resetTransform();
  p.setRenderHint(QPainter::Antialiasing);

  const double penPx = std::max(2.0, scale_ * 0.008);
  const std::vector<PathStep>& steps = plan_.steps();
  // A step's points leave out its start, so the start is put in front; otherwise there would be a
  // gap between one step and the next.
  auto polygonOf = [this](const PathStep& s) {
    QPolygonF poly;
    poly.reserve(static_cast<qsizetype>(s.points.size()) + 1);
    poly << toView(s.start.point());
    for (const QPointF& m : s.points) poly << toView(m);
    return poly;
  };
  p.setPen(QPen(kPath, penPx, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  for (const PathStep& s : steps)
    if (!s.points.empty()) p.drawPolyline(polygonOf(s));
  // Drawn after the whole path so that later steps crossing it do not hide it. The range is
  // checked here because setSelectedStep takes any index.
  if (selected_ >= 0 && selected_ < static_cast<int>(steps.size())) {
    const PathStep& s = steps[static_cast<std::size_t>(selected_)];
    p.setPen(QPen(kSelected, penPx * 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (s.points.empty()) {
      // A pause: a ring where the car stands.
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(toView(s.start.point()), penPx * 4, penPx * 4);
    } else {
      p.drawPolyline(polygonOf(s));
    }
  }

  // Step numbers at the middle of each step that moves, where they do not cover another.
  QFont f = font();
  f.setPixelSize(std::max(11, static_cast<int>(scale_ * 0.045)));
  f.setBold(true);
  p.setFont(f);
  const QFontMetricsF metrics(f);
  std::vector<QRectF> taken;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const PathStep& s = steps[i];
    const QPointF at = toView(s.points.empty() ? s.start.point() : s.points[s.points.size() / 2]);
    const QString text = QString::number(s.order);
    QRectF box = metrics.boundingRect(text).adjusted(-3, -1, 3, 1);
    box.moveCenter(at + QPointF(0, -metrics.height() * 0.7));
    const bool selected = static_cast<int>(i) == selected_;
    // The selected step gets its number even if it overlaps another or the step does not move.
    // Other numbers give way to those already placed, so earlier steps win.
    if (!selected &&
        (s.points.empty() || std::any_of(taken.begin(), taken.end(),
                                         [&](const QRectF& r) { return r.intersects(box); })))
      continue;
    taken.push_back(box);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawRoundedRect(box, 3, 3);
    p.setPen(selected ? kSelected.darker(130) : kPath.darker(130));
    p.drawText(box, Qt::AlignCenter, text);
  }

  // The start, and the car where it ends.
  p.setPen(QPen(Qt::white, 2));
  p.setBrush(kStart);
  p.drawEllipse(toView(plan_.startPose().point()), penPx * 2.5, penPx * 2.5);
  drawCar(p, plan_.endPose(), kCarEnd);
  layerValid_ = true;
}

// The car from above in its own frame: x ahead, y to its right (the view's y runs downwards).
void PathPreview::drawCar(QPainter& p, const drive::Pose& pose, const QColor& body) const {
  p.save();
  p.translate(toView(pose.point()));
  // A positive heading turns left, while QPainter's positive angles turn clockwise on screen,
  // hence the minus: a heading of 90° points the nose up.
  p.rotate(-pose.heading * 180 / std::numbers::pi);
  const double l = std::max(14.0, kCarLengthM * scale_);
  const double w = std::max(12.0, kCarWidthM * scale_);
  p.setPen(QPen(Qt::white, 1.5));
  p.setBrush(body);
  p.drawRoundedRect(QRectF(-l / 2, -w / 2, l, w), 3, 3);
  // The nose: where it is heading.
  QPainterPath nose;
  nose.moveTo(l / 2, 0);
  nose.lineTo(l * 0.05, -w * 0.32);
  nose.lineTo(l * 0.05, w * 0.32);
  nose.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawPath(nose);
  p.restore();
}

void PathPreview::paintEvent(QPaintEvent*) {
  if (!layerValid_ || layer_.deviceIndependentSize() != QSizeF(size())) drawPathLayer();
  QPainter p(this);
  p.drawPixmap(0, 0, layer_);
  if (hasFocus()) {
    p.setPen(QPen(palette().color(QPalette::Highlight), 2));
    p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
  if (marker_) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(kMarker);
    const double r = std::max(6.0, scale_ * 0.025);
    p.drawEllipse(toView(marker_->point()), r, r);
  }
}

}  // namespace kubrio::labs
