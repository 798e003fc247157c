// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/NamedComboBox.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QLineEdit>
#include <mutex>

namespace kubrio::widgets {
namespace {

// What Qt's own combo box interface gives (the list as first child, the popup action), with the
// name taken from the accessible name.
class NamedComboBoxAccessible : public QAccessibleWidget {
 public:
  explicit NamedComboBoxAccessible(QWidget* widget)
      : QAccessibleWidget(widget, QAccessible::ComboBox) {}

  QString text(QAccessible::Text kind) const override {
    // An empty accessible name falls through to the base class, so an unnamed box still gets
    // whatever name Qt derives.
    if (kind == QAccessible::Name && !combo()->accessibleName().isEmpty()) {
      return combo()->accessibleName();
    }
    if (kind == QAccessible::Value) return combo()->currentText();
    return QAccessibleWidget::text(kind);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.expanded = combo()->view()->isVisible();
    state.editable = combo()->isEditable();
    return state;
  }

  // The popup list is put in front as child 0, so the base class's children move up by one:
  // child(1) here is its child(0). childCount, child and indexOfChild must keep the same shift.
  int childCount() const override { return 1 + QAccessibleWidget::childCount(); }
  QAccessibleInterface* child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(combo()->view());
    return QAccessibleWidget::child(index - 1);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child != nullptr && child->object() == combo()->view()) return 0;
    const int index = QAccessibleWidget::indexOfChild(child);
    // Not found stays -1; adding one to it would give 0, the index of the list.
    return index < 0 ? -1 : index + 1;
  }

  QStringList actionNames() const override {
    return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
  }
  // The show-menu action is a toggle: it closes a list that is already open. Other actions go to
  // the base class.
  void doAction(const QString& action) override {
    if (action != showMenuAction()) {
      QAccessibleWidget::doAction(action);
    } else if (combo()->view()->isVisible()) {
      combo()->hidePopup();
    } else {
      combo()->showPopup();
    }
  }

 private:
  // The cast relies on namedComboBoxFactory, which creates this interface only for the
  // NamedComboBox class name.
  QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
};

// Qt asks with the object's class name and then those of its base classes, so a subclass matches
// too. Null means "not mine" and lets Qt go on looking.
QAccessibleInterface* namedComboBoxFactory(const QString& className, QObject* object) {
  if (object == nullptr || !object->isWidgetType() ||
      className != QLatin1String(NamedComboBox::staticMetaObject.className())) {
    return nullptr;
  }
  return new NamedComboBoxAccessible(static_cast<QWidget*>(object));
}

}  // namespace

NamedComboBox::NamedComboBox(QWidget* parent) : QComboBox(parent) {
  static std::once_flag installed;
  // The factory is registered for the whole process, so the first box built does it for all later
  // ones.
  std::call_once(installed, [] { QAccessible::installFactory(namedComboBoxFactory); });
}

}  // namespace kubrio::widgets
