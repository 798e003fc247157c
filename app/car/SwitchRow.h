// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLabel;

namespace kubrio::widgets {
class Switch;
}

namespace kubrio::car {

// A row of the activity page: a switch at the left and its label filling the rest; the
// switch's accessible name follows the label. A click on the label toggles the switch too, so
// the whole row is the target.
class SwitchRow : public QWidget {
  Q_OBJECT
 public:
  SwitchRow(const QString& rowName, const QString& switchName, const QString& labelName,
            const QString& text, QWidget* parent = nullptr);
  widgets::Switch* switchButton() const { return switch_; }
  QLabel* label() const { return label_; }
  void setText(const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  widgets::Switch* switch_;
  QLabel* label_;
};

}  // namespace kubrio::car
