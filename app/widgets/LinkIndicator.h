// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>
#include <QString>

#include "language/TranslatedText.h"

class QLabel;

namespace kubrio::widgets {

class LinkDot;

// The kit link as a page shows it: a coloured dot and "Conectado" / "Desconectado", plus a
// message line when the link drops while the page is on screen. Screen readers hear the change:
// the accessible name follows the text and a drop raises an alert.
class LinkIndicator : public QFrame {
  Q_OBJECT
 public:
  explicit LinkIndicator(QWidget* parent = nullptr);

  void setConnected(bool up);
  // Shown exactly while `bar`, a status bar that says the same, is hidden.
  void standInFor(QWidget* bar);
  bool connected() const { return up_; }
  QString stateText() const;
  QString messageText() const;

  // Translated where used: made before the translation is installed.
  static const language::TranslatedText kConnectedText;
  static const language::TranslatedText kDisconnectedText;
  static const language::TranslatedText kDropMessage;
  // What a page says when asked to send while the link is down.
  static const language::TranslatedText kNoLinkText;

 protected:
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showState();

  bool up_ = false;
  QWidget* bar_ = nullptr;
  LinkDot* dot_;
  QLabel* state_;
  QLabel* message_;
};

}  // namespace kubrio::widgets
