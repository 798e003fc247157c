// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QColor>

namespace kubrio::car {

// A pad button: counts as pressed while the primary button (or a touch, or Space) is held on
// it with the pointer inside, which is QAbstractButton's "down" state; painted darker then.
// Its number key, held, paints it the same way, and the key's number stands in a corner.
class PadButton : public QAbstractButton {
  Q_OBJECT
 public:
  PadButton(const QString& text, const QString& name, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  void setKeyHint(const QString& key);
  QString keyHint() const { return keyHint_; }
  // The looks and what a screen reader hears (pressed); what drives the car reads the key itself.
  void setKeyHeld(bool held);
  bool shownPressed() const { return isDown() || keyHeld_; }
  QColor fillColour() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString keyHint_;
  bool keyHeld_ = false;
};

}  // namespace kubrio::car
