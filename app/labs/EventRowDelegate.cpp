// SPDX-License-Identifier: GPL-3.0-or-later
#include "labs/EventRowDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>

#include "labs/EventListModel.h"

namespace kubrio::labs {

namespace {
// A pale yellow behind the row's dark text: readable on a projector.
const QColor kPlayingRow(255, 229, 127);
constexpr int kMarginX = 6;
constexpr int kMarginY = 2;
constexpr int kSpacing = 6;
// Listed as they stand from left to right: buttonRect lays them out from the last one inwards, and
// paint ends the text at kButtons[0]. A new button goes here, and objectNameOf and textOf must
// tell it apart from the others.
constexpr EventRowDelegate::Button kButtons[] = {EventRowDelegate::Button::Play,
                                                 EventRowDelegate::Button::Delete};

// Falls back to the application's style when the option carries no widget, so measuring and
// painting work without one.
const QStyle* styleOf(const QWidget* widget) {
  return widget ? widget->style() : QApplication::style();
}

// Takes its font by value, so the caller's font keeps its weight.
QFont boldOf(QFont font) {
  font.setBold(true);
  return font;
}
}  // namespace

EventRowDelegate::EventRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QString EventRowDelegate::objectNameOf(Button button) {
  return button == Button::Play ? QStringLiteral("BtEvtPlay") : QStringLiteral("BtEvtDelete");
}

// Compares against objectNameOf for each button, so the names are spelled in one place and the two
// directions cannot disagree.
std::optional<EventRowDelegate::Button> EventRowDelegate::buttonNamed(const QString& objectName) {
  for (Button b : kButtons)
    if (objectNameOf(b) == objectName) return b;
  return std::nullopt;
}

QString EventRowDelegate::textOf(Button button) {
  return button == Button::Play ? tr("Play") : tr("Excluir");
}

// Every row has a "Play" and an "Excluir": a screen reader also says which event they act on.
QString EventRowDelegate::descriptionOf(const QModelIndex& index) {
  // Both values go into one arg() call, which replaces the markers in a single pass: a "%2" inside
  // the event's own text is left as it is.
  return tr("Evento %1: %2")
      .arg(index.data(Qt::DisplayRole).toString(),
           index.data(EventListModel::DetailRole).toString());
}

// The size the style gives a push button with this text. Layout, hit test and size hint all rest
// on it, so the same widget must be passed each time for the results to agree.
QSize EventRowDelegate::buttonSize(Button button, const QWidget* widget) const {
  QStyleOptionButton b;
  if (widget) b.initFrom(widget);
  b.text = textOf(button);
  // Measured with the mnemonic flag, so an "&" that marks a shortcut letter in a translation adds
  // no width.
  const QSize text = b.fontMetrics.size(Qt::TextShowMnemonic, b.text);
  return styleOf(widget)->sizeFromContents(QStyle::CT_PushButton, &b, text, widget);
}

// Walks from the right edge inwards until it reaches the button asked for. In a row spanning x 0
// to 299, with "Excluir" 60 wide and "Play" 40, `right` starts at 293, so "Excluir" takes 234 to
// 293; `right` becomes 228 and "Play" takes 189 to 228. The + 1 is there because QRect::right() is
// the last pixel inside the rectangle.
QRect EventRowDelegate::buttonRect(const QRect& row, Button button, const QWidget* widget) const {
  int right = row.right() - kMarginX;
  for (auto b = std::rbegin(kButtons); b != std::rend(kButtons); ++b) {
    const QSize size = buttonSize(*b, widget);
    const QRect at(right - size.width() + 1, row.center().y() - size.height() / 2, size.width(),
                   size.height());
    if (*b == button) return at;
    right = at.left() - kSpacing;
  }
  // Reached only for a value that is not in kButtons. The null rectangle contains no point, so
  // buttonAt cannot hit it.
  return {};
}

// Tests the same rectangles that paint fills. A point in the gap between buttons, or on the text,
// gives nullopt.
std::optional<EventRowDelegate::Button> EventRowDelegate::buttonAt(const QRect& row,
                                                                   const QPoint& at,
                                                                   const QWidget* widget) const {
  for (Button b : kButtons)
    if (buttonRect(row, b, widget).contains(at)) return b;
  return std::nullopt;
}

// Only stores the state; the caller has to repaint the row. The index is kept as a persistent one,
// so the sunken look stays with its event when rows are inserted or removed above it. With nullopt
// no button matches in paint.
void EventRowDelegate::setPressed(const QModelIndex& index, std::optional<Button> button) {
  pressedIndex_ = index;
  pressed_ = button;
}

QWidget* EventRowDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const {
  auto* buttons = new QWidget(parent);
  buttons->setObjectName(QStringLiteral("EventRowButtons"));
  // Persistent, so a click acts on the same event after other rows come or go, and is dropped once
  // that event's row has been removed.
  const QPersistentModelIndex at(index);
  for (Button b : kButtons) {
    auto* button = new QPushButton(textOf(b), buttons);
    button->setObjectName(objectNameOf(b));
    // The delegate is the connection's context, so the connection ends with it. The const_cast is
    // needed because createEditor is const while emitting a signal is not.
    connect(button, &QPushButton::clicked, this, [this, at, b] {
      if (at.isValid()) emit const_cast<EventRowDelegate*>(this)->buttonClicked(at, b);
    });
  }
  setEditorData(buttons, index);
  return buttons;
}

// The buttons hold no value to edit; only their description depends on the row. Qt's views call
// this again when the row's data changes, which keeps the spoken text in step with the event.
void EventRowDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  const QString which = descriptionOf(index);
  for (auto* button : editor->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
    button->setAccessibleDescription(which);
}

void EventRowDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const {
  // Over the painted buttons only: the rest of the row stays the view's, to click or select.
  QRect area;
  // The smallest rectangle around the buttons, which becomes the editor's geometry in the view.
  for (Button b : kButtons) area |= buttonRect(option.rect, b, option.widget);
  editor->setGeometry(area);
  // Child positions count from the editor's corner, hence the shift by the area's top left: with
  // buttons at x 189 and 234, the children sit at 0 and 45.
  for (Button b : kButtons)
    if (auto* button = editor->findChild<QPushButton*>(objectNameOf(b)))
      button->setGeometry(buttonRect(option.rect, b, option.widget).translated(-area.topLeft()));
}

void EventRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  // Works on a copy: initStyleOption and the changes below are for the style's background pass,
  // while the text and buttons further down use the view's own `option`. The text is cleared so
  // that the style does not draw it under the two lines.
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  opt.text.clear();
  // The selection fills the whole row, under the text drawn below.
  opt.showDecorationSelected = true;
  if (index.data(EventListModel::PlayingRole).toBool()) opt.backgroundBrush = kPlayingRow;
  const QWidget* widget = option.widget;
  const QStyle* style = styleOf(widget);
  // Background, selection and focus frame as the style draws any row.
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

  // The text ends one spacing before the leftmost button. In a row starting at x 0 with "Play" at
  // 189, the width is 189 - 6 - 0 - 6 = 177, so the text covers 6 to 182.
  const QRect firstButton = buttonRect(option.rect, kButtons[0], widget);
  const QRect text(option.rect.left() + kMarginX, option.rect.top() + kMarginY,
                   firstButton.left() - kSpacing - option.rect.left() - kMarginX,
                   option.rect.height() - 2 * kMarginY);
  const bool selected = option.state & QStyle::State_Selected;
  const bool playing = index.data(EventListModel::PlayingRole).toBool();
  // The colour group the style painted the selection with.
  const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                     : option.state & QStyle::State_Active   ? QPalette::Normal
                                                                             : QPalette::Inactive;
  // The view paints its rows with one painter, so the pen and font set here must not reach the
  // next row.
  painter->save();
  painter->setPen(option.palette.color(
      group, selected && !playing ? QPalette::HighlightedText : QPalette::Text));
  const QFont bold = boldOf(option.font);
  const int lineHeight = QFontMetrics(bold).height();
  // The bold line ends just above the row's centre and the detail line starts on it, so the two
  // meet there whatever the row's height.
  const QRect orderLine(text.left(), text.center().y() - lineHeight, text.width(), lineHeight);
  painter->setFont(bold);
  painter->drawText(orderLine, Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(Qt::DisplayRole).toString());
  painter->setFont(option.font);
  const QRect detailLine(text.left(), orderLine.bottom() + 1, text.width(),
                         option.fontMetrics.height());
  // Elided to the text's width, so a long summary ends in an ellipsis instead of running under the
  // buttons.
  painter->drawText(detailLine, Qt::AlignLeft | Qt::AlignVCenter,
                    option.fontMetrics.elidedText(index.data(EventListModel::DetailRole).toString(),
                                                  Qt::ElideRight, detailLine.width()));
  painter->restore();

  for (Button b : kButtons) {
    QStyleOptionButton button;
    button.rect = buttonRect(option.rect, b, widget);
    button.text = textOf(b);
    button.palette = option.palette;
    button.fontMetrics = option.fontMetrics;
    button.direction = option.direction;
    // Both must match: the button alone would sink in each row at once.
    const bool down = pressed_ == b && pressedIndex_ == index;
    // Only the enabled flag is taken from the row, so a selected or focused row does not give its
    // buttons those states.
    button.state = (option.state & QStyle::State_Enabled) |
                   (down ? QStyle::State_Sunken : QStyle::State_Raised);
    style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
  }
}

// Room for both buttons, each with its spacing, and for about twelve characters of text. Buttons
// 40 and 60 wide with 7-pixel characters give 12 + 46 + 66 + 84 = 208. The height is the taller of
// the two text lines and the buttons, plus both margins.
QSize EventRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  const QWidget* widget = option.widget;
  int buttonsWidth = 0;
  int buttonHeight = 0;
  for (Button b : kButtons) {
    const QSize size = buttonSize(b, widget);
    buttonsWidth += size.width() + kSpacing;
    buttonHeight = std::max(buttonHeight, size.height());
  }
  const int textHeight = QFontMetrics(boldOf(option.font)).height() + option.fontMetrics.height();
  return {2 * kMarginX + buttonsWidth + option.fontMetrics.averageCharWidth() * 12,
          std::max(textHeight, buttonHeight) + 2 * kMarginY};
}

}  // namespace kubrio::labs
