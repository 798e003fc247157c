// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick of kubrio's start-up (bench/ui_bench.cpp): an empty Qt Widgets window of the
// main window's size that prints "shown" once it has painted, then quits. With --text it shows one
// line of text as well: the price of loading fonts, which the empty window never pays before it
// has painted. With --stay it stays open until it is ended, for bench/startup_bench.cpp, which
// watches the X server instead.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>

namespace {

class EmptyWindow : public QMainWindow {
 protected:
  void paintEvent(QPaintEvent* event) override {
    QMainWindow::paintEvent(event);
    if (shown_ || stay_) return;
    shown_ = true;
    QTimer::singleShot(0, [] {
      std::puts("shown");
      std::fflush(stdout);
      QCoreApplication::quit();
    });
  }

 private:
  bool shown_ = false;
  bool stay_ = QCoreApplication::arguments().contains(QStringLiteral("--stay"));
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  EmptyWindow window;
  window.resize(493, 816);
  if (QCoreApplication::arguments().contains(QStringLiteral("--text")))
    window.setCentralWidget(new QLabel(QStringLiteral("Kubrio")));
  window.show();
  return QApplication::exec();
}
