// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/LinkIndicator.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace kubrio::widgets {

namespace {
// The screens' own red and green; the text beside the dot carries the meaning on its own.
const QColor kUpColour(0x79, 0xF5, 0x42);
const QColor kDownColour(0xF1, 0x08, 0x08);
constexpr auto kContext = "kubrio::widgets::LinkIndicator";
}  // namespace

// The dot, painted in its colour: a style sheet of its own would bring the style sheet machinery
// into every start-up.
class LinkDot : public QWidget {
 public:
  using QWidget::QWidget;
  void setColour(const QColor& colour) {
    colour_ = colour;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour_);
    painter.drawEllipse(rect());
  }

 private:
  QColor colour_;
};

const language::TranslatedText LinkIndicator::kConnectedText{
    kContext, QT_TRANSLATE_NOOP("kubrio::widgets::LinkIndicator", "Conectado")};
const language::TranslatedText LinkIndicator::kDisconnectedText{
    kContext, QT_TRANSLATE_NOOP("kubrio::widgets::LinkIndicator", "Desconectado")};
const language::TranslatedText LinkIndicator::kNoLinkText{
    kContext,
    QT_TRANSLATE_NOOP("kubrio::widgets::LinkIndicator", "Conecte-se em seu Kubrio primeiro!")};
const language::TranslatedText LinkIndicator::kDropMessage{
    kContext, QT_TRANSLATE_NOOP("kubrio::widgets::LinkIndicator",
                                "Conexão perdida: o kit não recebe mais comandos.")};

LinkIndicator::LinkIndicator(QWidget* parent)
    : QFrame(parent),
      dot_(new LinkDot(this)),
      state_(new QLabel(this)),
      message_(new QLabel(this)) {
  setObjectName(QStringLiteral("LinkIndicator"));
  setFrameShape(QFrame::StyledPanel);
  dot_->setObjectName(QStringLiteral("LinkDot"));
  dot_->setFixedSize(14, 14);
  state_->setObjectName(QStringLiteral("LbLinkState"));
  QFont bold = state_->font();
  bold.setBold(true);
  state_->setFont(bold);
  message_->setObjectName(QStringLiteral("LbLinkMessage"));
  message_->setWordWrap(true);
  message_->hide();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(6, 3, 6, 3);
  column->setSpacing(2);
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  row->addWidget(dot_, 0, Qt::AlignVCenter);
  row->addWidget(state_, 1);
  column->addLayout(row);
  column->addWidget(message_);
  showState();
}

QString LinkIndicator::stateText() const { return state_->text(); }
QString LinkIndicator::messageText() const {
  return message_->isHidden() ? QString() : message_->text();
}

void LinkIndicator::setConnected(bool up) {
  if (up == up_) return;
  up_ = up;
  // Said on the page only when it drops under the user's eyes; stale once the link is back.
  const bool dropHere = !up && isVisible();
  message_->setText(dropHere ? kDropMessage : QString());
  message_->setVisible(dropHere);
  showState();
  if (dropHere) {
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
  }
}

void LinkIndicator::showState() {
  const QString text = up_ ? kConnectedText : kDisconnectedText;
  state_->setText(text);
  dot_->setColour(up_ ? kUpColour : kDownColour);
  setAccessibleName(text);  // raises NameChanged when it differs
  setAccessibleDescription(message_->text());
  setToolTip(message_->text());  // a reader falls back on it for the description
}

void LinkIndicator::standInFor(QWidget* bar) {
  bar_ = bar;
  bar->installEventFilter(this);
  setVisible(bar->isHidden());
}

bool LinkIndicator::eventFilter(QObject* watched, QEvent* event) {
  if (watched == bar_ && bar_) {
    if (event->type() == QEvent::ShowToParent) hide();
    if (event->type() == QEvent::HideToParent) show();
  }
  return QFrame::eventFilter(watched, event);
}

void LinkIndicator::hideEvent(QHideEvent* event) {
  QFrame::hideEvent(event);
  // The next page shows the link as it is, not a drop it did not see.
  message_->clear();
  message_->hide();
  setAccessibleDescription(QString());
  setToolTip(QString());
}

}  // namespace kubrio::widgets
