// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;

namespace kubrio::labs {

// "Evento excluído — Desfazer": the deletions made on a page, newest last, each with its way
// back. "Desfazer" (or Ctrl+Z on the page) undoes the newest; the banner stays while there is
// anything left to undo. Leaving the page clears it: the deletions then stand.
class UndoBanner : public QWidget {
  Q_OBJECT
 public:
  explicit UndoBanner(QWidget* parent = nullptr);

  void offer(const QString& what, std::function<void()> undo);
  void undoLast();
  void clear();
  std::size_t count() const { return stack_.size(); }

 private:
  void showTop();

  struct Deletion {
    QString what;
    std::function<void()> undo;
  };
  QLabel* text_;
  QPushButton* undo_;
  std::vector<Deletion> stack_;
};

}  // namespace kubrio::labs
