// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace kubrio::widgets {

namespace {

// A frame as most window managers draw one, for a window not shown yet: the desktop tells its
// real frame only once the window is up.
constexpr QMargins kLikelyFrame(4, 32, 4, 4);

QMargins frameOf(const QWidget* window) {
  if (!window->isVisible()) return kLikelyFrame;
  const QRect outer = window->frameGeometry();
  const QRect inner = window->geometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

bool fillsTheScreen(const QWidget* window) {
  return window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
}

}  // namespace

ScreenFit::ScreenFit(QWidget* window) : QObject(window), window_(window) {
  window->installEventFilter(this);
}

void ScreenFit::apply(QWidget* window, QSize wanted, const QByteArray& saved, QSize smallest) {
  auto* fit = new ScreenFit(window);  // lives and goes with the window
  if (saved.isEmpty() || !window->restoreGeometry(saved)) {
    window->resize(fitted(wanted, availableArea(window).size(), frameOf(window),
                          smallest.expandedTo(window->minimumSizeHint())));
  }
  fit->frame_ = frameOf(window);
  keepInside(window);
}

QSize ScreenFit::fitted(QSize wanted, QSize room, QMargins frame, QSize minimum) {
  const QSize inner = room.shrunkBy(frame);
  if (wanted.isEmpty() || inner.isEmpty()) return wanted;
  const double scale = std::min({1.0, static_cast<double>(inner.width()) / wanted.width(),
                                 static_cast<double>(inner.height()) / wanted.height()});
  const QSize scaled(static_cast<int>(wanted.width() * scale),
                     static_cast<int>(wanted.height() * scale));
  return scaled.expandedTo(minimum).boundedTo(inner);
}

QRect ScreenFit::availableArea(const QWidget* window) {
  const QScreen* screen = window->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

void ScreenFit::keepInside(QWidget* window) {
  const QRect area = availableArea(window);
  if (area.isEmpty() || fillsTheScreen(window)) return;
  const QMargins frame = frameOf(window);
  const QSize size =
      window->size().boundedTo(area.size().shrunkBy(frame)).expandedTo(window->minimumSize());
  if (size != window->size()) window->resize(size);
  // Placed once the desktop has put its frame around it: a guessed frame would misplace it.
  if (!window->isVisible()) return;
  const QSize outer = size.grownBy(frame);
  const QPoint at = window->frameGeometry().topLeft();
  const QPoint inside(
      std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())),
      std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
  if (inside != at) window->move(inside);
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_) return false;
  switch (event->type()) {
    case QEvent::Show:
      keepInside(window_);
      // The frame may come a moment after the window.
      QTimer::singleShot(0, this, [this] {
        frame_ = frameOf(window_);
        keepInside(window_);
      });
      break;
    case QEvent::Resize:
      // Grown by its contents (a row shown) or by a program: never past the screen.
      if (window_->isVisible()) keepInside(window_);
      break;
    case QEvent::Move:
      // A move of the user's stays where it is put; a frame added by the desktop is made room for.
      if (window_->isVisible() && frameOf(window_) != frame_) {
        frame_ = frameOf(window_);
        keepInside(window_);
      }
      break;
    default:
      break;
  }
  return false;
}

}  // namespace kubrio::widgets
