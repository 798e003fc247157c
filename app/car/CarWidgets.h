#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

class QLabel;

namespace kubrio::widgets {
class TSwitch;
}

namespace kubrio::car {

// A pad button: counts as pressed while the primary button (or a touch, or Space) is held on
// it with the pointer inside, which is QAbstractButton's "down" state; painted darker then.
// Its number key, held, paints it the same way, and the key's number stands in a corner.
class TPadButton : public QAbstractButton {
  Q_OBJECT
 public:
  TPadButton(const QString& text, const QString& name, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  void SetKeyHint(const QString& key);
  QString KeyHint() const { return FKeyHint; }
  // Only the looks: what drives the car reads the key itself.
  void SetKeyHeld(bool held);
  bool ShownPressed() const { return isDown() || FKeyHeld; }
  QColor FillColour() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString FKeyHint;
  bool FKeyHeld = false;
};

// One part of the motion view: a filled circle or a quarter pie pointing one way.
class TMotionShape : public QWidget {
  Q_OBJECT
 public:
  enum Kind { Circle, PieRight, PieLeft, PieUp, PieDown };
  TMotionShape(Kind kind, const QString& name, QWidget* parent = nullptr);
  void SetColour(QColor colour);
  QColor Colour() const { return FColour; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Kind FKind;
  QColor FColour{Qt::gray};
};

// A row of the activity page: a switch at the left and its label filling the rest; the
// switch's accessible name follows the label. A click on the label toggles the switch too, so
// the whole row is the target.
class TSwitchRow : public QWidget {
  Q_OBJECT
 public:
  TSwitchRow(const QString& rowName, const QString& switchName, const QString& labelName,
             const QString& text, QWidget* parent = nullptr);
  widgets::TSwitch* Switch() const { return FSwitch; }
  QLabel* Label() const { return FLabel; }
  void SetText(const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  widgets::TSwitch* FSwitch;
  QLabel* FLabel;
};

}  // namespace kubrio::car
