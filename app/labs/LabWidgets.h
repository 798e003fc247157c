// SPDX-License-Identifier: GPL-3.0-or-later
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

// Gives a new widget the objectName that tests and the style sheet find it by.
template <typename T>
T* named(T* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// "+  Adicionar" with a large "+", under a list.
QPushButton* addButton(const char* name);

// A filled rectangle used as a button, with its label as a named child. Being a
// QAbstractButton it takes Space/Enter and a screen reader announces the label text.
class RectButton : public QAbstractButton {
  Q_OBJECT
 public:
  RectButton(const QString& name, const QString& labelName, const QString& text,
             QWidget* parent = nullptr);

  void setFill(QRgb argb);
  QRgb fill() const { return fill_; }
  void setLabel(const QString& text);
  QLabel* label() const { return label_; }
  // What a disabled button with this fill is painted with.
  static QColor disabledFill(QRgb argb);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* label_;
  QRgb fill_ = kGreen;
};

}  // namespace kubrio::labs
