// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ClassroomLook.h"

#include <QAbstractSpinBox>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QStyleOption>
#include <QToolButton>
#include <algorithm>

#include "car/PadButton.h"
#include "widgets/LinkIndicator.h"
#include "widgets/PaletteIcon.h"
#include "widgets/Switch.h"

namespace kubrio::shell {

namespace {

constexpr qreal kRadius = 6;
constexpr int kBorder = 1;
constexpr int kFocusBorder = 2;
constexpr int kToolButtonLeast = 40;
// Room for the tool button's hover fill and focus border around its picture.
constexpr int kToolButtonRoom = 3;
constexpr int kButtonLeastHeight = 36;
constexpr QMargins kButtonPadding(14, 4, 14, 4);
// Fingers and a projector's pointer: a bigger target than the mouse needs.
constexpr QSize kPadLeast(72, 72);
constexpr QSize kSwitchLeast(69, 34);
// Around a spin box's line edit, which adds no frame of its own.
constexpr int kSpinBoxFrame = 3;
constexpr int kGrooveHeight = 8;
constexpr qreal kGrooveRadius = 4;
constexpr int kHandleBorder = 2;
constexpr int kHandleWidth = 26 + 2 * kHandleBorder;
// The round handle stands out over and under the groove.
constexpr int kHandleOverGroove = 10;
constexpr qreal kHandleRadius = 13;
constexpr QMargins kMenuItemPadding(12, 4, 12, 4);
// Under each menu row and each status bar.
constexpr int kLine = 1;
// Marks a widget whose least size this style raised, to be let go by unpolish.
constexpr const char* kRaisedLeast = "_kubrio_least_size";

bool isButton(const QWidget* w) { return qobject_cast<const QPushButton*>(w) != nullptr; }
bool isToolButton(const QWidget* w) { return qobject_cast<const QToolButton*>(w) != nullptr; }

// The current event row's real buttons lie exactly over the ones the list paints in every row:
// they keep the painted size.
bool inEventRow(const QWidget* w) {
  for (const QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
    if (p->objectName() == QLatin1String("EventRowButtons")) return true;
  return false;
}

bool isMenu(const QWidget* w) {
  return qobject_cast<const QListWidget*>(w) && w->objectName() == QLatin1String("LVMenu");
}

// The status bar under the header and the link indicator over the pages.
bool isBar(const QWidget* w) {
  return w && (w->objectName() == QLatin1String("ToolBarCmd") ||
               qobject_cast<const widgets::LinkIndicator*>(w));
}

const QSlider* horizontalSlider(const QWidget* w) {
  const auto* slider = qobject_cast<const QSlider*>(w);
  return slider && slider->orientation() == Qt::Horizontal ? slider : nullptr;
}

QSize leastSizeOf(const QWidget* w) {
  if (qobject_cast<const car::PadButton*>(w)) return kPadLeast;
  if (qobject_cast<const widgets::Switch*>(w)) return kSwitchLeast;
  if (isToolButton(w)) return {kToolButtonLeast, kToolButtonLeast};
  if (isButton(w) && !inEventRow(w))
    return {0, kButtonLeastHeight + kButtonPadding.top() + kButtonPadding.bottom() + 2 * kBorder};
  return {};
}

// A rounded rectangle filled with `fill` inside a border of `width` pixels (none at 0).
void drawRounded(QPainter* painter, const QRectF& rect, qreal radius, const QBrush& fill,
                 int width = 0, const QColor& border = {}) {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  // The fill stops under the middle of the border, so no fringe of it shows around the border.
  const qreal half = width / 2.0;
  if (fill.style() != Qt::NoBrush) {
    QPainterPath path;
    path.addRoundedRect(rect.adjusted(half, half, -half, -half), radius - half, radius - half);
    painter->fillPath(path, fill);
  }
  if (width > 0) {
    painter->setPen(QPen(border, width));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(rect.adjusted(half, half, -half, -half), radius - half, radius - half);
  }
  painter->restore();
}

// The look's colours are the palette's active ones in every state, as the classroom always saw
// them; only the texts fade when disabled.
QColor colour(const QStyleOption* option, QPalette::ColorRole role) {
  return option->palette.color(QPalette::Active, role);
}

void drawLineUnder(QPainter* painter, const QRect& rect, const QColor& colour) {
  painter->fillRect(QRect(rect.left(), rect.bottom() + 1 - kLine, rect.width(), kLine), colour);
}

bool hovered(const QStyleOption* option) {
  return (option->state & QStyle::State_MouseOver) && (option->state & QStyle::State_Enabled);
}

}  // namespace

// The style's own play and stop pictures are drawn in fixed black, lost on a dark window: these
// follow the palette.
QIcon ClassroomLook::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                  const QWidget* widget) const {
  if (icon == SP_MediaPlay) return widgets::paletteIcon(QStringLiteral(":/icons/Play.svg"));
  if (icon == SP_MediaStop) return widgets::paletteIcon(QStringLiteral(":/icons/Stop.svg"));
  return QProxyStyle::standardIcon(icon, option, widget);
}

void ClassroomLook::polish(QWidget* widget) {
  QProxyStyle::polish(widget);
  // The hover fill needs hover events, whatever the base style asks for.
  if (isButton(widget) || isToolButton(widget)) widget->setAttribute(Qt::WA_Hover);
  // As a touch size always was: it stands over a least size the widget's own code set.
  if (const QSize least = leastSizeOf(widget); least.isValid()) {
    if (least.width() > 0) widget->setMinimumWidth(least.width());
    widget->setMinimumHeight(least.height());
    widget->setProperty(kRaisedLeast, true);
  }
}

void ClassroomLook::unpolish(QWidget* widget) {
  if (widget->property(kRaisedLeast).toBool()) {
    widget->setMinimumSize(0, 0);
    widget->setProperty(kRaisedLeast, QVariant());
  }
  QProxyStyle::unpolish(widget);
}

QSize ClassroomLook::sizeFromContents(ContentsType type, const QStyleOption* option,
                                      const QSize& contents, const QWidget* widget) const {
  switch (type) {
    case CT_PushButton:
      if (!isButton(widget)) break;
      if (inEventRow(widget)) return contents + QSize(2 * kBorder, 2 * kBorder);
      return QSize(contents.width(), std::max(contents.height(), kButtonLeastHeight))
                 .grownBy(kButtonPadding) +
             QSize(2 * kBorder, 2 * kBorder);
    case CT_ToolButton:
      if (!isToolButton(widget)) break;
      return contents.expandedTo(QSize(kToolButtonLeast, kToolButtonLeast)) +
             QSize(kToolButtonRoom, kToolButtonRoom);
    case CT_LineEdit:
      // A spin box frames its line edit itself: the edit adds no frame of its own.
      if (widget && qobject_cast<const QAbstractSpinBox*>(widget->parentWidget())) return contents;
      break;
    case CT_SpinBox:
      if (!qobject_cast<const QAbstractSpinBox*>(widget)) break;
      return {QProxyStyle::sizeFromContents(type, option, contents, widget).width(),
              contents.height() + 2 * kSpinBoxFrame};
    case CT_ItemViewItem:
      if (!isMenu(widget)) break;
      return QProxyStyle::sizeFromContents(type, option, contents, widget)
                 .grownBy(kMenuItemPadding) +
             QSize(0, kLine);
    default:
      break;
  }
  return QProxyStyle::sizeFromContents(type, option, contents, widget);
}

QRect ClassroomLook::subElementRect(SubElement element, const QStyleOption* option,
                                    const QWidget* widget) const {
  if (element == SE_ShapedFrameContents && isBar(widget))
    return option->rect.adjusted(0, 0, 0, -kLine);
  return QProxyStyle::subElementRect(element, option, widget);
}

QRect ClassroomLook::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                    SubControl sub, const QWidget* widget) const {
  const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (control != CC_Slider || !slider || !horizontalSlider(widget))
    return QProxyStyle::subControlRect(control, option, sub, widget);
  const QRect& r = option->rect;
  const QRect groove(r.x(), r.y() + (r.height() - kGrooveHeight) / 2, r.width(), kGrooveHeight);
  switch (sub) {
    case SC_SliderGroove:
      return groove;
    case SC_SliderHandle: {
      const int at =
          sliderPositionFromValue(slider->minimum, slider->maximum, slider->sliderPosition,
                                  groove.width() - kHandleWidth, slider->upsideDown);
      return {groove.x() + at, groove.y() - kHandleOverGroove, kHandleWidth,
              kGrooveHeight + 2 * kHandleOverGroove};
    }
    default:
      return QProxyStyle::subControlRect(control, option, sub, widget);
  }
}

void ClassroomLook::drawControl(ControlElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
  if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
      element == CE_PushButton && button && isButton(widget)) {
    const bool focus = option->state & State_HasFocus;
    const int border = focus ? kFocusBorder : kBorder;
    QColor fill = colour(option, QPalette::Button);
    if (option->state & State_Sunken)
      fill = colour(option, QPalette::Dark);
    else if (hovered(option))
      fill = colour(option, QPalette::Midlight);
    drawRounded(painter, option->rect, kRadius, fill, border,
                colour(option, focus ? QPalette::Highlight : QPalette::Mid));
    QStyleOptionButton label(*button);
    label.rect = option->rect.adjusted(border, border, -border, -border);
    if (!inEventRow(widget)) label.rect = label.rect.marginsRemoved(kButtonPadding);
    proxy()->drawControl(CE_PushButtonLabel, &label, painter, widget);
    if (focus) {
      QStyleOptionFocusRect frame;
      frame.QStyleOption::operator=(*option);
      frame.rect = label.rect;
      frame.backgroundColor = fill;
      proxy()->drawPrimitive(PE_FrameFocusRect, &frame, painter, widget);
    }
    return;
  }
  if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
      element == CE_ItemViewItem && item && isMenu(widget)) {
    const bool selected = option->state & State_Selected;
    if (selected) painter->fillRect(option->rect, colour(option, QPalette::Highlight));
    drawLineUnder(painter, option->rect, colour(option, QPalette::Midlight));
    QStyleOptionViewItem inner(*item);
    inner.rect = option->rect.adjusted(0, 0, 0, -kLine).marginsRemoved(kMenuItemPadding);
    inner.state &= ~State_Selected;
    inner.backgroundBrush = Qt::NoBrush;
    if (selected) inner.palette.setColor(QPalette::Text, colour(option, QPalette::HighlightedText));
    QProxyStyle::drawControl(element, &inner, painter, widget);
    return;
  }
  if (element == CE_ShapedFrame && isBar(widget)) {
    painter->fillRect(option->rect, colour(option, QPalette::AlternateBase));
    drawLineUnder(painter, option->rect, colour(option, QPalette::Mid));
    return;
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

void ClassroomLook::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                       QPainter* painter, const QWidget* widget) const {
  if (const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
      control == CC_ToolButton && tool && isToolButton(widget) &&
      !(tool->features & (QStyleOptionToolButton::Menu | QStyleOptionToolButton::HasMenu))) {
    const bool focus = option->state & State_HasFocus;
    drawRounded(painter, option->rect, kRadius,
                hovered(option) ? QBrush(colour(option, QPalette::Midlight)) : QBrush(),
                focus ? kFocusBorder : 0, colour(option, QPalette::Highlight));
    QStyleOptionToolButton label(*tool);
    if (focus) label.rect.adjust(kFocusBorder, kFocusBorder, -kFocusBorder, -kFocusBorder);
    proxy()->drawControl(CE_ToolButtonLabel, &label, painter, widget);
    return;
  }
  if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
      control == CC_Slider && slider && horizontalSlider(widget)) {
    const bool enabled = option->state & State_Enabled;
    const QColor filled = colour(option, enabled ? QPalette::Highlight : QPalette::Dark);
    const QRect groove = subControlRect(control, option, SC_SliderGroove, widget);
    const QRect handle = subControlRect(control, option, SC_SliderHandle, widget);
    // No tick marks: the groove's way done says where the value is, as it always has.
    if (slider->subControls & SC_SliderGroove) {
      drawRounded(painter, groove, kGrooveRadius, colour(option, QPalette::Mid));
      QRect done = groove;
      done.setRight(handle.x() + handle.width() / 2);
      drawRounded(painter, done, kGrooveRadius, filled);
    }
    if (slider->subControls & SC_SliderHandle)
      drawRounded(painter, handle, kHandleRadius, filled, kHandleBorder,
                  colour(option, QPalette::Base));
    return;
  }
  QProxyStyle::drawComplexControl(control, option, painter, widget);
}

}  // namespace kubrio::shell
