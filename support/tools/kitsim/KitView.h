// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

namespace kubrio::kitsim {

class KitModel;

// The simulated kit drawn for a classroom projector: on the left the floor seen from above (the
// black line, the lamp, the car with its sensors, claw and trail), on the right the kit's
// outputs (activity, mode, drive command, arm and claw, LED lamp, buzzer note, motor). It paints
// what the model holds when asked to; its owner decides how often. The lamp is dragged with the
// mouse, or moved with the arrow keys while the view has the focus.
class KitView : public QWidget {
  Q_OBJECT
 public:
  explicit KitView(KitModel& model, QWidget* parent = nullptr);

  // Shown beside the buzzer's note: why it may not be heard ("mudo", "sem saída de áudio").
  void setSoundNote(const QString& note) { soundNote_ = note; }
  void setPaused(bool paused) { paused_ = paused; }

  // Floor metres to view pixels and back, for the current size.
  QPointF floorToView(QPointF metres) const;
  QPointF viewToFloor(QPointF pixels) const;
  QRectF floorRect() const { return floorRect_; }

  QSize sizeHint() const override { return {960, 560}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void layout();
  void drawFloorBackground();
  void extendTrailLayer();
  void drawTrail(QPainter& p);
  void drawLight(QPainter& p) const;
  void drawCar(QPainter& p) const;
  void drawPanel(QPainter& p) const;
  double scale() const { return scale_; }

  KitModel& model_;
  QRectF floorRect_;
  QRectF panelRect_;
  double scale_ = 1;  // pixels per metre
  QPixmap floorPixmap_;
  // The floor with the trail drawn so far: a long trail costs one blit, not thousands of segments.
  QPixmap trailLayer_;
  std::size_t trailDrawn_ = 0;  // trail points already in trailLayer_
  quint64 trailGeneration_ = 0;
  bool trailLayerValid_ = false;
  bool dragging_ = false;
  bool paused_ = false;
  QString soundNote_;
};

}  // namespace kubrio::kitsim
