// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

namespace kubrio::widgets {

// Every top-level window of the program fits the free area of its screen (the screen less its
// panels and docks), frame included: a 1366x768 laptop shows all of it. The window is sized once
// and then kept inside: at each show, each resize and when the desktop adds its frame. A place
// the user gives it by moving it is left alone.
class ScreenFit : public QObject {
  Q_OBJECT
 public:
  // Sizes `window` to `wanted` (not below `smallest` nor its minimum size, room allowing), or to
  // the geometry saved by QWidget::saveGeometry when there is one, brought inside its screen;
  // and keeps it there. Call before the first show.
  static void apply(QWidget* window, QSize wanted, const QByteArray& saved = {},
                    QSize smallest = {});

  // `wanted` with its shape kept, scaled down until it and `frame` fit into `room`; never below
  // `minimum`, never above `room`.
  static QSize fitted(QSize wanted, QSize room, QMargins frame, QSize minimum = {});
  // The free area of the screen the window is on.
  static QRect availableArea(const QWidget* window);
  // The window brought inside that area: smaller when it is larger, then moved in.
  static void keepInside(QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit ScreenFit(QWidget* window);

  QWidget* window_;
  QMargins frame_;  // as last seen: the desktop adds its frame after the first show
};

}  // namespace kubrio::widgets
