// SPDX-License-Identifier: GPL-3.0-or-later
#include "labs/EventListView.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace kubrio::labs {

using Button = EventRowDelegate::Button;

EventListView::EventListView(QWidget* parent)
    : QListView(parent), delegate_(new EventRowDelegate(this)) {
  setItemDelegate(delegate_);
  // Every row is as tall as the first: a long list is laid out without asking each row.
  setUniformItemSizes(true);
  connect(delegate_, &EventRowDelegate::buttonClicked, this, &EventListView::emitClicked);
}

void EventListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QListView::currentChanged(current, previous);
  // Only the current row has real buttons: one pair of widgets, however long the list.
  if (previous.isValid() && isPersistentEditorOpen(previous)) closePersistentEditor(previous);
  if (!current.isValid()) return;
  openPersistentEditor(current);
  // Tab from the list goes to the row's "Play", then to its "Excluir".
  QWidget* previousInChain = this;
  if (QWidget* buttons = indexWidget(current)) {
    for (Button b : {Button::Play, Button::Delete}) {
      if (auto* w = buttons->findChild<QWidget*>(EventRowDelegate::objectNameOf(b))) {
        setTabOrder(previousInChain, w);
        previousInChain = w;
      }
    }
  }
}

QRect EventListView::buttonRect(const QModelIndex& index, EventRowDelegate::Button button) const {
  if (!index.isValid()) return {};
  return delegate_->buttonRect(visualRect(index), button, this);
}

std::optional<EventRowDelegate::Button> EventListView::buttonAt(const QModelIndex& index,
                                                                const QPoint& at) const {
  if (!index.isValid()) return std::nullopt;
  return delegate_->buttonAt(visualRect(index), at, this);
}

void EventListView::press(const QModelIndex& index,
                          std::optional<EventRowDelegate::Button> button) {
  if (pressedIndex_.isValid()) viewport()->update(visualRect(pressedIndex_));
  pressedIndex_ = index;
  pressed_ = button;
  delegate_->setPressed(index, button);
  if (index.isValid()) viewport()->update(visualRect(index));
}

void EventListView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  const auto button = event->button() == Qt::LeftButton
                          ? buttonAt(index, event->position().toPoint())
                          : std::nullopt;
  if (!button || !isEnabled()) {
    QListView::mousePressEvent(event);
    return;
  }
  press(index, button);
  event->accept();
}

void EventListView::mouseMoveEvent(QMouseEvent* event) {
  if (pressed_) {
    event->accept();
    return;
  }
  QListView::mouseMoveEvent(event);
}

void EventListView::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressed_) {
    QListView::mouseReleaseEvent(event);
    return;
  }
  const QModelIndex index = pressedIndex_;
  const EventRowDelegate::Button button = *pressed_;
  press({}, std::nullopt);
  event->accept();
  // Released off the button: no click, as with a push button.
  if (indexAt(event->position().toPoint()) == index &&
      buttonAt(index, event->position().toPoint()) == button)
    emitClicked(index, button);
}

void EventListView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  // A quick second click on a button is a second press of it, not a double click on the row.
  if (event->button() == Qt::LeftButton && buttonAt(index, event->position().toPoint())) {
    mousePressEvent(event);
    return;
  }
  QListView::mouseDoubleClickEvent(event);
}

void EventListView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier &&
      currentIndex().isValid()) {
    emitClicked(currentIndex(), EventRowDelegate::Button::Play);
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}

void EventListView::emitClicked(const QModelIndex& index, EventRowDelegate::Button button) {
  if (button == EventRowDelegate::Button::Play)
    emit playClicked(index);
  else
    emit deleteClicked(index);
}

}  // namespace kubrio::labs
