#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

class QLabel;

namespace kubrio::widgets {
class Switch;
}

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
  // Only the looks: what drives the car reads the key itself.
  void setKeyHeld(bool held);
  bool shownPressed() const { return isDown() || keyHeld_; }
  QColor fillColour() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString keyHint_;
  bool keyHeld_ = false;
};

// One part of the motion view: a filled circle or a quarter pie pointing one way.
class MotionView : public QWidget {
  Q_OBJECT
 public:
  enum Kind { Circle, PieRight, PieLeft, PieUp, PieDown };
  MotionView(Kind kind, const QString& name, QWidget* parent = nullptr);
  void setColour(QColor colour);
  QColor colour() const { return colour_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Kind kind_;
  QColor colour_{Qt::gray};
};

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
