/*
 * A one-line notice with an undo button that hides itself after a set time. offer stores the undo
 * function and starts the timer; the button, the time-out or a call to dismiss ends the offer, and
 * only the button runs the function.
 */
#include "labs/UndoBanner.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kubrio::labs {

UndoBanner::UndoBanner(std::chrono::milliseconds shown, QWidget* parent)
    : QWidget(parent), text_(new QLabel), undo_(new QPushButton(QStringLiteral("Desfazer"))) {
  setObjectName(QStringLiteral("UndoBanner"));
  text_->setObjectName(QStringLiteral("LbUndo"));
  undo_->setObjectName(QStringLiteral("BtUndo"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 2, 6, 2);
  row->addWidget(text_, 1);
  row->addWidget(undo_);
  timer_.setSingleShot(true);
  timer_.setInterval(shown);
  connect(&timer_, &QTimer::timeout, this, &UndoBanner::dismiss);
  connect(undo_, &QPushButton::clicked, this, [this] {
    // Taken first: the undo may refill the lists and offer nothing twice.
    auto action = std::exchange(action_, nullptr);
    // Dismissed before the action runs, so an offer made from inside it stays on screen.
    dismiss();
    if (action) action();
  });
  hide();
}

void UndoBanner::offer(const QString& what, std::function<void()> undo) {
  action_ = std::move(undo);
  text_->setText(what + QStringLiteral(" —"));
  undo_->setAccessibleDescription(what);
  show();
  // Starting a running timer restarts it, so a second offer gets its full time.
  timer_.start();
  QAccessibleEvent event(text_, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&event);
}

void UndoBanner::dismiss() {
  timer_.stop();
  action_ = nullptr;
  hide();
}

}  // namespace kubrio::labs
