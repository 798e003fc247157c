// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/MenuPosition.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <QTimer>

namespace kubrio::shell {

void MenuPosition::keep() {
  if (!view_) return;
  row_ = view_->currentIndex().row();
  scroll_ = view_->verticalScrollBar()->value();
  kept_ = true;
}

void MenuPosition::restore() {
  if (!kept_ || !view_) return;
  apply();
  QTimer::singleShot(0, view_, [this] { apply(); });
}

void MenuPosition::apply() {
  if (!view_) return;
  // Row -1, kept when nothing was current, gives an invalid index, and then only the scroll is put
  // back.
  const QModelIndex index = view_->model()->index(row_, 0);
  if (index.isValid() && view_->currentIndex() != index) view_->setCurrentIndex(index);
  // Must follow the row change, which can itself scroll the view; the bar clamps to its present
  // range, so a pass before layout may fall short.
  view_->verticalScrollBar()->setValue(scroll_);
}

}  // namespace kubrio::shell
