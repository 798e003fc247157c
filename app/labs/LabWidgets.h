#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

class QLabel;
class QPushButton;

namespace kubrio::labs {

inline constexpr QRgb kGreen = 0xFF79F542;
inline constexpr QRgb kRed = 0xFFF10808;
inline constexpr QRgb kDisabledText = 0xFF202020;

// A filled rectangle used as a button, with its label as a named child. Being a
// QAbstractButton it takes Space/Enter and a screen reader announces the label text.
class TRectButton : public QAbstractButton {
  Q_OBJECT
 public:
  TRectButton(const QString& name, const QString& labelName, const QString& text,
              QWidget* parent = nullptr);

  void SetFill(QRgb argb);
  QRgb Fill() const { return fill_; }
  void SetLabel(const QString& text);
  QLabel* Label() const { return label_; }
  // What a disabled button with this fill is painted with.
  static QColor DisabledFill(QRgb argb);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* label_;
  QRgb fill_ = kGreen;
};

// One row of the event list: order number, summary line, "Play" and a delete button.
class TEventRow : public QWidget {
  Q_OBJECT
 public:
  TEventRow(const QString& order, const QString& detail, QWidget* parent = nullptr);
  void SetOrder(const QString& order);
  void SetDetail(const QString& detail);
  QString Detail() const;
  QString Order() const;

 signals:
  void PlayClicked();
  void DeleteClicked();

 private:
  void Describe();

  QLabel* order_;
  QLabel* detail_;
  QPushButton* play_ = nullptr;
  QPushButton* delete_ = nullptr;
};

}  // namespace kubrio::labs
