// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace kubrio::widgets {

// What shows a message to the user: by default the message box queue.
using MessageHandler = std::function<void(QWidget* parent, const QString& text)>;

// Shows `text` in a modal box over `parent` (the whole application when null) with one OK
// button, and returns when the user has confirmed it. Boxes queue: one on screen at a time, each
// after the OK of the one before; a call made while another box is up waits its turn, the event
// loop turning meanwhile. From a worker thread the call is handed to the UI thread and waits.
void showMessage(QWidget* parent, const QString& text);

// The queued box itself, whatever handler is installed. UI thread only.
void showMessageDialog(QWidget* parent, const QString& text);

// Replaces the handler behind showMessage for the life of this object, so that tests (and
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
