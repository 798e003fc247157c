#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace kubrio::widgets {

// What shows a message to the user: by default the modal dialog with one OK button.
using MessageHandler = std::function<void(QWidget* parent, const QString& text)>;

// Shows `text` modally over `parent` and returns when the user has confirmed.
// From a worker thread the call is handed to the UI thread and waits there.
void ShowMessage(QWidget* parent, const QString& text);

// The modal dialog itself, whatever handler is installed.
void ShowMessageDialog(QWidget* parent, const QString& text);

// Replaces the handler behind ShowMessage for the life of this object, so that tests (and
// headless runs) see every message without a blocking dialog. Scopes nest; UI thread only.
class ScopedMessageHandler {
 public:
  explicit ScopedMessageHandler(MessageHandler handler);
  ~ScopedMessageHandler();
  ScopedMessageHandler(const ScopedMessageHandler&) = delete;
  ScopedMessageHandler& operator=(const ScopedMessageHandler&) = delete;

 private:
  MessageHandler previous_;
};

}  // namespace kubrio::widgets
