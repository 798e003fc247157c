// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

namespace kubrio::shell {

// A label read bottom to top, for the narrow side panel: the text stays on one line (a web
// address broken at its dots reads as four words).
class VerticalLabel : public QLabel {
  Q_OBJECT
 public:
  explicit VerticalLabel(const QString& text, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace kubrio::shell
