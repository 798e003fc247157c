// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <deque>
#include <memory>
#include <utility>

#include "widgets/ScreenFit.h"
#include "widgets/UiThread.h"

namespace kubrio::widgets {
namespace {

// Room left on each side between a box and the window it belongs to, for the box's own frame.
constexpr int kSideRoom = 12;

// QMessageBox makes itself as wide as its text wants on show, up to 500 pixels whatever the
// window: a box over the portrait window stood out on both sides. It stays inside its window
// (and its screen), the text wrapped, and is centred again over the window.
class FittedMessageBox : public QMessageBox {
 public:
  explicit FittedMessageBox(QWidget* parent) : QMessageBox(parent) {}

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    fit();
    adjustPosition(parentWidget());
  }
  bool event(QEvent* event) override {
    const bool done = QMessageBox::event(event);
    // QMessageBox sizes itself again on every layout request.
    if (event->type() == QEvent::LayoutRequest && isVisible()) fit();
    return done;
  }

 private:
  void fit() {
    int limit = widthLimit();
    if (width() <= limit || !layout()) return;
    if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
      label->setWordWrap(true);
    layout()->activate();
    // A word longer than the window (a long path) is not cut: the box is as wide as that word.
    limit = std::max(limit, layout()->totalMinimumSize().width());
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(limit)
                                                     : layout()->totalMinimumSize().height();
    setFixedSize(limit, height);
    QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
  }
  int widthLimit() const {
    int limit = ScreenFit::availableArea(this).width() - 2 * kSideRoom;
    if (const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr)
      limit = std::min(limit, owner->width() - 2 * kSideRoom);
    return limit;
  }
};

MessageHandler& currentHandler() {
  static MessageHandler handler = showMessageDialog;
  return handler;
}

// One message's way through the queue: its caller waits until the box has been closed.
struct Ticket {
  bool closed = false;
  QEventLoop* waiting = nullptr;

  void close() {
    closed = true;
    if (waiting) waiting->quit();
  }
};

// One box on screen at a time: the next message waits for the OK of the one before, so two
// messages never cover each other with two OK buttons. The boxes follow the queue, not the
// callers: a caller nested in an earlier caller's wait cannot jump ahead of it.
class MessageQueue : public QObject {
 public:
  using QObject::QObject;

  static MessageQueue& instance() {
    static QPointer<MessageQueue> queue;
    if (!queue) queue = new MessageQueue(qApp);
    return *queue;
  }

  std::shared_ptr<Ticket> add(QWidget* parent, const QString& text) {
    auto ticket = std::make_shared<Ticket>();
    pending_.push_back({parent, parent != nullptr, text, ticket});
    showNext();
    return ticket;
  }

 private:
  struct Pending {
    QPointer<QWidget> parent;
    bool hadParent;
    QString text;
    std::shared_ptr<Ticket> ticket;
  };

  void showNext() {
    if (shown_) return;
    while (!pending_.empty()) {
      Pending next = std::move(pending_.front());
      pending_.pop_front();
      if (next.hadParent && !next.parent) {
        next.ticket->close();  // its window is gone, and the message with it
        continue;
      }
      auto* box = new FittedMessageBox(next.parent);
      box->setAttribute(Qt::WA_DeleteOnClose);
      box->setObjectName(QStringLiteral("MessageBox"));
      box->setWindowTitle(QStringLiteral("Kubrio"));
      box->setText(next.text);
      box->setStandardButtons(QMessageBox::Ok);
      // Some desktop styles put an icon on dialog buttons; one OK button needs none.
      box->button(QMessageBox::Ok)->setIcon(QIcon());
      box->setWindowModality(next.parent ? Qt::WindowModal : Qt::ApplicationModal);
      // Closed by OK, or destroyed with its window: either way the next one may come.
      auto done = [this, box, ticket = next.ticket] { Done(box, *ticket); };
      connect(box, &QDialog::finished, this, done);
      connect(box, &QObject::destroyed, this, done);
      shown_ = box;
      box->show();
      return;
    }
  }

  // The next box waits for the event loop: a window being destroyed must not get a new child.
  void Done(QObject* box, Ticket& ticket) {
    ticket.close();
    if (box != shown_) return;
    shown_ = nullptr;
    QMetaObject::invokeMethod(this, &MessageQueue::showNext, Qt::QueuedConnection);
  }

  std::deque<Pending> pending_;
  QObject* shown_ = nullptr;  // compared only, never dereferenced: it may be mid-destruction
};

}  // namespace

void showMessageDialog(QWidget* parent, const QString& text) {
  const std::shared_ptr<Ticket> ticket = MessageQueue::instance().add(parent, text);
  if (ticket->closed) return;
  QEventLoop loop;
  ticket->waiting = &loop;
  loop.exec();
  ticket->waiting = nullptr;
}

void showMessage(QWidget* parent, const QString& text) {
  runOnUiThread([&] { currentHandler()(parent, text); });
}

ScopedMessageHandler::ScopedMessageHandler(MessageHandler handler)
    : previous_(std::exchange(currentHandler(), handler ? std::move(handler) : showMessageDialog)) {
}

ScopedMessageHandler::~ScopedMessageHandler() { currentHandler() = std::move(previous_); }

}  // namespace kubrio::widgets
