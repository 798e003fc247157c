#include "widgets/MessageBox.h"

#include <QMessageBox>
#include <utility>

#include "widgets/UiThread.h"

namespace kubrio::widgets {
namespace {

MessageHandler& CurrentHandler() {
  static MessageHandler handler = ShowMessageDialog;
  return handler;
}

}  // namespace

void ShowMessageDialog(QWidget* parent, const QString& text) {
  QMessageBox box(parent);
  box.setObjectName(QStringLiteral("MessageBox"));
  box.setWindowTitle(QStringLiteral("Kubrio"));
  box.setText(text);
  box.setStandardButtons(QMessageBox::Ok);
  box.setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
  box.exec();
}

void ShowMessage(QWidget* parent, const QString& text) {
  RunOnUiThread([&] { CurrentHandler()(parent, text); });
}

ScopedMessageHandler::ScopedMessageHandler(MessageHandler handler)
    : previous_(std::exchange(CurrentHandler(), handler ? std::move(handler) : ShowMessageDialog)) {}

ScopedMessageHandler::~ScopedMessageHandler() { CurrentHandler() = std::move(previous_); }

}  // namespace kubrio::widgets
