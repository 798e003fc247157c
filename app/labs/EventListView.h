// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListView>
#include <QPersistentModelIndex>
#include <optional>

#include "labs/EventRowDelegate.h"

namespace kubrio::labs {

// LVEvents: the event list drawn by EventRowDelegate. A click on a row's painted "Play" or
// "Excluir" is that button's (pressed and released on it, as a push button takes it) and
// neither selects nor opens the row. The current row carries the real buttons (a persistent
// editor), reached with Tab; Space on the list plays the current row.
class EventListView : public QListView {
  Q_OBJECT
 public:
  explicit EventListView(QWidget* parent = nullptr);

  EventRowDelegate* rowDelegate() const { return delegate_; }
  // Where the row's button is on the viewport (empty for a row not listed).
  QRect buttonRect(const QModelIndex& index, EventRowDelegate::Button button) const;

 signals:
  void playClicked(const QModelIndex& index);
  void deleteClicked(const QModelIndex& index);

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The row's button under the pointer, if any.
  std::optional<EventRowDelegate::Button> buttonAt(const QModelIndex& index,
                                                   const QPoint& at) const;
  void press(const QModelIndex& index, std::optional<EventRowDelegate::Button> button);
  void emitClicked(const QModelIndex& index, EventRowDelegate::Button button);

  EventRowDelegate* delegate_;
  QPersistentModelIndex pressedIndex_;
  std::optional<EventRowDelegate::Button> pressed_;
};

}  // namespace kubrio::labs
