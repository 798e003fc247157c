#pragma once

#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>

class QLabel;
class QPushButton;

namespace kubrio::labs {

// "Evento excluído — Desfazer": a deletion told for a few seconds, with the way back. A new
// deletion takes the place of the last one, whose undo is then no longer offered.
class UndoBanner : public QWidget {
  Q_OBJECT
 public:
  explicit UndoBanner(std::chrono::milliseconds shown = std::chrono::seconds(6),
                      QWidget* parent = nullptr);

  void offer(const QString& what, std::function<void()> undo);
  void dismiss();

 private:
  QLabel* text_;
  QPushButton* undo_;
  QTimer timer_;
  std::function<void()> action_;
};

}  // namespace kubrio::labs
