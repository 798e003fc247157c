// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QWidget>
#include <optional>

#include "drive/Floor.h"
#include "labs/PathPlan.h"

namespace kubrio::labs {

// The path of a programmed-car lab drawn on its floor seen from above: the floor, the path step
// by step with the step numbers, the start, the end pose drawn as the car, the selected step's
// part highlighted and, while the lab plays, a marker where the car is. Its accessible
// description says where the car ends.
class PathPreview : public QWidget {
  Q_OBJECT
 public:
  explicit PathPreview(QWidget* parent = nullptr);

  void setPlan(PathPlan plan);
  const PathPlan& plan() const { return plan_; }
  // The list row (0-based) highlighted, -1 for none.
  void setSelectedStep(int index);
  int selectedStep() const { return selected_; }
  void setMarker(std::optional<drive::Pose> pose);
  const std::optional<drive::Pose>& marker() const { return marker_; }

  // Floor metres to widget pixels, for the current size.
  QPointF toView(QPointF metres) const;

  QSize sizeHint() const override { return {420, 300}; }
  QSize minimumSizeHint() const override { return {220, 160}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void layoutFloor();
  void drawPathLayer();
  void drawCar(QPainter& p, const drive::Pose& pose, const QColor& body) const;

  PathPlan plan_;
  int selected_ = -1;
  std::optional<drive::Pose> marker_;
  QRectF floorRect_;
  double scale_ = 1;
  QPixmap layer_;  // floor and path, drawn again only when they or the size change
  bool layerValid_ = false;
};

}  // namespace kubrio::labs
