// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>

class QAbstractItemView;

namespace kubrio::shell {

// Where the user left the menu: its current row and how far it was scrolled. An activity hides
// the list and changes the room it gets, and the view scrolls its current row back into sight
// on the way; coming back puts it where it was.
class MenuPosition {
 public:
  explicit MenuPosition(QAbstractItemView* view) : view_(view) {}
  void keep();
  // Now and once more after the layout has settled.
  void restore();

 private:
  void apply();

  QPointer<QAbstractItemView> view_;
  int row_ = -1;
  int scroll_ = 0;
  bool kept_ = false;
};

}  // namespace kubrio::shell
