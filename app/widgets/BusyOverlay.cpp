// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/BusyOverlay.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QWidget>

#include "widgets/UiThread.h"

namespace kubrio::widgets {
namespace {

constexpr int kLabelHeight = 70;
constexpr int kIndicatorWidth = 120;
constexpr int kIndicatorHeight = 16;
constexpr int kIndicatorLift = 75;  // the indicator sits above the text, not over it

// Keeps the overlay filling the form when the form is resized.
class OverlayGeometry : public QObject {
 public:
  using QObject::QObject;
  std::function<void()> relayout;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && relayout) relayout();
    return QObject::eventFilter(watched, event);
  }
};

// The form owns these widgets and may be destroyed first. QPointer then turns null by itself, so
// hiding deletes nothing twice and isShown() reports false.
struct Overlay {
  QPointer<QWidget> rect;
  QPointer<QWidget> layout;
  QPointer<QProgressBar> indicator;
  QPointer<QLabel> label;
  QPointer<OverlayGeometry> geometry;
  QPointer<QWidget> previousFocus;
};

Overlay& current() {
  static Overlay overlay;
  return overlay;
}

// The widget owns the effect and the effect owns the animation, so deleting the widget in mid-fade
// ends both.
void fadeIn(QWidget* widget, double to) {
  auto* effect = new QGraphicsOpacityEffect(widget);
  effect->setOpacity(0.0);
  widget->setGraphicsEffect(effect);
  auto* fade = new QPropertyAnimation(effect, "opacity", effect);
  fade->setDuration(BusyOverlay::kFadeMs);
  fade->setEasingCurve(QEasingCurve::Linear);
  fade->setStartValue(0.0);
  fade->setEndValue(to);
  fade->start(QAbstractAnimation::KeepWhenStopped);
}

void relayout(QWidget* form) {
  Overlay& o = current();
  if (!o.layout) return;
  const QRect area = form->rect();
  o.rect->setGeometry(area);
  o.layout->setGeometry(area);
  const QPoint centre = area.center();
  // On a 480 x 800 form the centre is (239, 399): the label starts at x 49, y 399 and is 380 wide;
  // the indicator starts at x 179, y 324 and ends 59 pixels above the text.
  o.label->setGeometry(centre.x() - (area.width() - BusyOverlay::kLabelInset) / 2, centre.y(),
                       area.width() - BusyOverlay::kLabelInset, kLabelHeight);
  o.indicator->setGeometry(centre.x() - kIndicatorWidth / 2, centre.y() - kIndicatorLift,
                           kIndicatorWidth, kIndicatorHeight);
}

void hideOnUi() {
  Overlay& o = current();
  // Read before the deletes, which turn the pointer null. Focus is handed back only if an overlay
  // was still up.
  const bool shown = !o.layout.isNull();
  // Children first, then their parent; the form may already have taken them with it.
  delete o.label.data();
  delete o.rect.data();
  delete o.indicator.data();
  delete o.layout.data();
  delete o.geometry.data();
  if (shown && o.previousFocus) o.previousFocus->setFocus();
  o = Overlay{};
}

void showOnUi(QWidget* form, const QString& msg) {
  hideOnUi();
  Overlay& o = current();
  o.previousFocus = form->focusWidget();

  o.rect = new QWidget(form);
  o.rect->setObjectName(QStringLiteral("LoadingRect"));
  o.rect->setAutoFillBackground(true);
  QPalette dim = o.rect->palette();
  dim.setColor(QPalette::Window, QColor::fromRgba(0xFF000000));
  o.rect->setPalette(dim);
  fadeIn(o.rect, BusyOverlay::kDimOpacity);

  o.layout = new QWidget(form);
  o.layout->setObjectName(QStringLiteral("LoadingLayout"));

  o.indicator = new QProgressBar(o.layout);
  o.indicator->setObjectName(QStringLiteral("LoadingIndicator"));
  o.indicator->setRange(0, 0);  // busy: runs without a value
  o.indicator->setTextVisible(false);
  o.indicator->setAccessibleName(
      QCoreApplication::translate("kubrio::widgets::BusyOverlay", "Aguarde"));

  o.label = new QLabel(msg, o.layout);
  o.label->setObjectName(QStringLiteral("LoadingLabel"));
  QFont font = form->font();
  font.setPointSize(13);
  o.label->setFont(font);
  QPalette text = o.label->palette();
  text.setColor(QPalette::WindowText, QColor::fromRgba(0xFFFEFFFF));
  o.label->setPalette(text);
  o.label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  o.label->setWordWrap(true);
  o.label->setFocusPolicy(Qt::ClickFocus);  // takes the focus, but is no tab stop

  o.geometry = new OverlayGeometry(form);
  o.geometry->relayout = [form] { relayout(form); };
  form->installEventFilter(o.geometry);
  relayout(form);

  fadeIn(o.layout, 1.0);
  o.rect->show();
  o.layout->show();
  o.layout->raise();
  o.label->setFocus();
  if (QInputMethod* keyboard = QGuiApplication::inputMethod()) keyboard->hide();
}

}  // namespace

void BusyOverlay::show(QWidget* Frm, const QString& msg) {
  // A null form leaves an overlay already on screen as it is.
  if (Frm == nullptr) return;
  runOnUiThread([&] { showOnUi(Frm, msg); });
}

void BusyOverlay::hide() { runOnUiThread(hideOnUi); }

bool BusyOverlay::isShown() {
  bool shown = false;
  runOnUiThread([&] { shown = !current().layout.isNull(); });
  return shown;
}

}  // namespace kubrio::widgets
