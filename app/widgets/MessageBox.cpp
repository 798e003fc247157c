#include "widgets/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <deque>
#include <utility>

#include "widgets/UiThread.h"

namespace kubrio::widgets {
namespace {

MessageHandler& CurrentHandler() {
  static MessageHandler handler = ShowMessageDialog;
  return handler;
}

// One box on screen at a time: the next message waits for the OK of the one before, so two
// messages never cover each other with two OK buttons.
class MessageQueue : public QObject {
 public:
  using QObject::QObject;

  static MessageQueue& Instance() {
    static QPointer<MessageQueue> queue;
    if (!queue) queue = new MessageQueue(qApp);
    return *queue;
  }

  void Add(QWidget* parent, const QString& text) {
    pending_.push_back({parent, parent != nullptr, text});
    if (!shown_) ShowNext();
  }

 private:
  struct Pending {
    QPointer<QWidget> parent;
    bool hadParent;
    QString text;
  };

  void ShowNext() {
    if (shown_) return;
    while (!pending_.empty()) {
      Pending next = std::move(pending_.front());
      pending_.pop_front();
      if (next.hadParent && !next.parent) continue;  // its window is gone, and the message with it
      auto* box = new QMessageBox(next.parent);
      box->setAttribute(Qt::WA_DeleteOnClose);
      box->setObjectName(QStringLiteral("MessageBox"));
      box->setWindowTitle(QStringLiteral("Kubrio"));
      box->setText(next.text);
      box->setStandardButtons(QMessageBox::Ok);
      box->setWindowModality(next.parent ? Qt::WindowModal : Qt::ApplicationModal);
      // Closed by OK, or destroyed with its window: either way the next one may come.
      connect(box, &QDialog::finished, this, [this, box] { Done(box); });
      connect(box, &QObject::destroyed, this, [this, box] { Done(box); });
      shown_ = box;
      box->show();
      return;
    }
  }

  // The next box waits for the event loop: a window being destroyed must not get a new child.
  void Done(QObject* box) {
    if (box != shown_) return;
    shown_ = nullptr;
    QMetaObject::invokeMethod(this, &MessageQueue::ShowNext, Qt::QueuedConnection);
  }

  std::deque<Pending> pending_;
  QObject* shown_ = nullptr;  // compared only, never dereferenced: it may be mid-destruction
};

}  // namespace

void ShowMessageDialog(QWidget* parent, const QString& text) {
  MessageQueue::Instance().Add(parent, text);
}

void ShowMessage(QWidget* parent, const QString& text) {
  RunOnUiThread([&] { CurrentHandler()(parent, text); });
}

ScopedMessageHandler::ScopedMessageHandler(MessageHandler handler)
    : previous_(std::exchange(CurrentHandler(), handler ? std::move(handler) : ShowMessageDialog)) {
}

ScopedMessageHandler::~ScopedMessageHandler() { CurrentHandler() = std::move(previous_); }

}  // namespace kubrio::widgets
