#include "widgets/MessageBox.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <deque>
#include <memory>
#include <utility>

#include "widgets/UiThread.h"

namespace kubrio::widgets {
namespace {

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
      auto* box = new QMessageBox(next.parent);
      box->setAttribute(Qt::WA_DeleteOnClose);
      box->setObjectName(QStringLiteral("MessageBox"));
      box->setWindowTitle(QStringLiteral("Kubrio"));
      box->setText(next.text);
      box->setStandardButtons(QMessageBox::Ok);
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
