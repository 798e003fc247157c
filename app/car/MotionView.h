// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QWidget>

namespace kubrio::car {

// One part of the motion view: a filled circle or a quarter pie pointing one way.
class MotionView : public QWidget {
  Q_OBJECT
 public:
  enum Kind { Circle, PieRight, PieLeft, PieUp, PieDown };
  MotionView(Kind kind, const QString& name, QWidget* parent = nullptr);
  void setColour(QColor colour);
  QColor colour() const { return colour_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Kind kind_;
  QColor colour_{Qt::gray};
};

}  // namespace kubrio::car
