// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <optional>

namespace kubrio::labs {

// Draws one row of the event list: the event's number in bold over its summary, and its "Play"
// and "Excluir" buttons at the right; the row being played on a pale yellow. The buttons are
// painted, not widgets, so a list of ten thousand events costs one delegate; the view asks
// where they are (buttonRect, buttonAt) to take their clicks. The current row alone also gets
// them as real push buttons (its persistent editor, see EventListView), so the keyboard reaches
// them with Tab and a screen reader announces them as buttons, with the event they act on.
class EventRowDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  enum class Button { Play, Delete };

  explicit EventRowDelegate(QObject* parent = nullptr);

  // The names the row's buttons answer to (as their widgets were named): "BtEvtPlay",
  // "BtEvtDelete"; empty for an unknown name.
  static QString objectNameOf(Button button);
  static std::optional<Button> buttonNamed(const QString& objectName);
  static QString textOf(Button button);
  // What a screen reader says a row's button acts on: "Evento 2: Beep (100ms, 535Hz)".
  static QString descriptionOf(const QModelIndex& index);

  // Where the button is drawn in a row drawn at `row`.
  QRect buttonRect(const QRect& row, Button button, const QWidget* widget) const;
  std::optional<Button> buttonAt(const QRect& row, const QPoint& at, const QWidget* widget) const;
  // The button held down, drawn sunken until released.
  void setPressed(const QModelIndex& index, std::optional<Button> button);

  // The current row's real "Play" and "Excluir".
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 signals:
  // A real button of the current row was pressed.
  void buttonClicked(const QModelIndex& index, EventRowDelegate::Button button);

 private:
  QSize buttonSize(Button button, const QWidget* widget) const;

  QPersistentModelIndex pressedIndex_;
  std::optional<Button> pressed_;
};

}  // namespace kubrio::labs
