// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

namespace kubrio::widgets {

// A combo box that screen readers announce by what it is for (its accessible name) and whose
// choice is its accessible value. Qt names a combo box on Linux by its current text.
class NamedComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit NamedComboBox(QWidget* parent = nullptr);
};

}  // namespace kubrio::widgets
