// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>

namespace kubrio::widgets {

// An on/off switch. Being a checkable QAbstractButton, toggled() fires on every change of
// state, whether the user or the program made it, and not when set to the state it already
// has; keyboard (Space) and screen readers work as for any check button. The button text is
// not painted: it is the accessible name, kept equal to the row's label.
class Switch : public QAbstractButton {
  Q_OBJECT
 public:
  explicit Switch(const QString& accessibleText = {}, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace kubrio::widgets
