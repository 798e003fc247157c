// SPDX-License-Identifier: GPL-3.0-or-later
#include "labs/UndoBanner.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kubrio::labs {

// Keeps a stack of undo actions and shows the newest one beside a button. Offering, undoing and
// clearing all change the stack first and then redraw from its top, so the banner is visible
// exactly when they leave something to undo.
UndoBanner::UndoBanner(QWidget* parent)
    : QWidget(parent), text_(new QLabel), undo_(new QPushButton(tr("Desfazer"))) {
  setObjectName(QStringLiteral("UndoBanner"));
  text_->setObjectName(QStringLiteral("LbUndo"));
  undo_->setObjectName(QStringLiteral("BtUndo"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 2, 6, 2);
  row->addWidget(text_, 1);
  row->addWidget(undo_);
  connect(undo_, &QPushButton::clicked, this, &UndoBanner::undoLast);
  hide();
}

void UndoBanner::offer(const QString& what, std::function<void()> undo) {
  stack_.push_back({what, std::move(undo)});
  showTop();
}

void UndoBanner::undoLast() {
  if (stack_.empty()) return;
  // Taken first: the undo may refill the lists and offer something again.
  const std::function<void()> action = std::move(stack_.back().undo);
  stack_.pop_back();
  showTop();
  if (action) action();
}

void UndoBanner::clear() {
  stack_.clear();
  showTop();
}

void UndoBanner::showTop() {
  if (stack_.empty()) {
    hide();
    return;
  }
  const QString& what = stack_.back().what;
  // The top entry is named in the text, so only those beneath it are counted: three entries show 2
  // more.
  const std::size_t more = stack_.size() - 1;
  text_->setText(more == 0 ? what + QStringLiteral(" —")
                           : tr("%1 (mais %n para desfazer) —", nullptr, int(more)).arg(what));
  undo_->setAccessibleDescription(what);
  show();
  // Sent after the text is set, so a screen reader that reacts reads the new wording.
  QAccessibleEvent event(text_, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&event);
}

}  // namespace kubrio::labs
