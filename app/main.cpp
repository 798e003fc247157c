#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QMainWindow w;
  w.setWindowTitle(QStringLiteral("Kubrio"));
  w.resize(493, 816);
  w.show();
  return app.exec();
}
