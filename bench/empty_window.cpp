// The yardstick of kubrio's start-up (bench/ui_bench.cpp): an empty Qt Widgets window of the
// main window's size that prints "shown" once it has painted, then quits.

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>

namespace {

class EmptyWindow : public QMainWindow {
 protected:
  void paintEvent(QPaintEvent* event) override {
    QMainWindow::paintEvent(event);
    if (shown_) return;
    shown_ = true;
    QTimer::singleShot(0, [] {
      std::puts("shown");
      std::fflush(stdout);
      QCoreApplication::quit();
    });
  }

 private:
  bool shown_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  EmptyWindow window;
  window.resize(493, 816);
  window.show();
  return QApplication::exec();
}
