// SPDX-License-Identifier: GPL-3.0-or-later
#include "car/PadButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

namespace kubrio::car {

namespace {

// Qt's own button interface reads isDown() alone, so a held number key, which lights the button
// but is no click, was never announced as pressed.
class PadButtonAccessible : public QAccessibleWidget {
 public:
  explicit PadButtonAccessible(PadButton* button)
      : QAccessibleWidget(button, QAccessible::Button) {}

  // Adds the held number key to the base state, so a reader that queries the button gets the same
  // answer as the painting.
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.pressed = button()->shownPressed();
    return s;
  }
  QStringList actionNames() const override {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& name) override {
    if (name != pressAction()) {
      QAccessibleWidget::doAction(name);
    } else if (button()->isEnabled()) {
      // Goes down and comes up again a moment later, so pressed and released both fire and
      // listeners see a short press.
      button()->animateClick();  // as Qt's button interface presses
    }
  }

 private:
  // The cast holds because padButtonInterface() creates this interface only for a PadButton.
  PadButton* button() const { return static_cast<PadButton*>(widget()); }
};

// Qt asks the installed factories in turn, and null leaves any other object to the next one.
QAccessibleInterface* padButtonInterface(const QString&, QObject* object) {
  if (auto* button = qobject_cast<PadButton*>(object)) return new PadButtonAccessible(button);
  return nullptr;
}

}  // namespace

PadButton::PadButton(const QString& text, const QString& name, QWidget* parent)
    : QAbstractButton(parent) {
  setText(text);
  setObjectName(name);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setAttribute(Qt::WA_AcceptTouchEvents);
  // A static initialiser runs once per process, so the first button installs the factory for all
  // later ones.
  static const bool interfaceInstalled = [] {
    QAccessible::installFactory(padButtonInterface);
    return true;
  }();
  (void)interfaceInstalled;
}

QSize PadButton::sizeHint() const { return {80, 60}; }
QSize PadButton::minimumSizeHint() const { return {40, 30}; }

void PadButton::setKeyHint(const QString& key) {
  keyHint_ = key;
  update();
}

void PadButton::setKeyHeld(bool held) {
  // Without this return, repeated calls with the same state would announce a change that did not
  // happen.
  if (held == keyHeld_) return;
  keyHeld_ = held;
  update();
  QAccessible::State changed;
  // This marks which state changed, not its new value, so it is true on release as well; the value
  // comes from state().
  changed.pressed = true;
  QAccessibleStateChangeEvent event(this, changed);
  QAccessible::updateAccessibility(&event);
}

// White text on each of these stays above 4.5:1, the disabled grey included.
QColor PadButton::fillColour() const {
  // Disabled comes first, so a button whose key is held still turns grey.
  if (!isEnabled()) return QColor(0xFF6E6E6E);
  return shownPressed() ? QColor(0xFF2E7D32) : QColor(0xFF455A64);
}

void PadButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The inset of 1 leaves room for the outer half of the 2 wide focus outline, which the widget's
  // edge would otherwise cut off.
  const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
  p.setPen(hasFocus() ? QPen(palette().color(QPalette::Highlight), 2) : Qt::NoPen);
  p.setBrush(fillColour());
  p.drawRoundedRect(r, 8, 8);
  p.setPen(Qt::white);
  QFont f = font();
  f.setBold(true);
  const qreal base = f.pointSizeF();
  f.setPointSizeF(base * 1.4);
  p.setFont(f);
  p.drawText(r, Qt::AlignCenter, text());
  if (!keyHint_.isEmpty()) {
    // Back from the enlarged caption size to the widget's own; the hint stays bold.
    f.setPointSizeF(base);
    p.setFont(f);
    p.drawText(r.adjusted(8, 5, -8, -5), Qt::AlignLeft | Qt::AlignTop, keyHint_);
  }
}

}  // namespace kubrio::car
