#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/FrameReceiver.h"
#include "widgets/MessageBox.h"

using kubrio::test::WaitUntil;
using kubrio::widgets::ScopedMessageHandler;
using kubrio::widgets::ShowMessage;
using namespace std::chrono_literals;

TEST(MessageBoxTest, ScopedHandlerSeesMessagesAndNestsBack) {
  QStringList outer;
  QStringList inner;
  {
    ScopedMessageHandler a([&](QWidget*, const QString& t) { outer << t; });
    ShowMessage(nullptr, QStringLiteral("um"));
    {
      ScopedMessageHandler b([&](QWidget*, const QString& t) { inner << t; });
      ShowMessage(nullptr, QStringLiteral("dois"));
    }
    // A message from a worker thread reaches the handler on the UI thread.
    std::thread worker([] { ShowMessage(nullptr, QStringLiteral("três")); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return outer.size() >= 2; }, 5000));
    worker.join();
  }
  EXPECT_EQ(outer, (QStringList{"um", "três"}));
  EXPECT_EQ(inner, QStringList{"dois"});
}

// The message boxes on screen, oldest first.
QList<QMessageBox*> VisibleBoxes() {
  QList<QMessageBox*> boxes;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) boxes << box;
  }
  return boxes;
}

void PressOk(QMessageBox* box) { QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton); }

TEST(MessageBoxTest, DialogIsModalWithOneOkButton) {
  ShowMessage(nullptr, QStringLiteral("Conecte-se em seu Kubrio primeiro!"));

  ASSERT_EQ(VisibleBoxes().size(), 1);
  QMessageBox* box = VisibleBoxes().first();
  EXPECT_EQ(box->text(), QStringLiteral("Conecte-se em seu Kubrio primeiro!"));
  EXPECT_EQ(box->buttons().size(), 1);
  EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
  PressOk(box);
  EXPECT_TRUE(WaitUntil([] { return VisibleBoxes().isEmpty(); }, 5s));
}

// Two start-up problems raised from the event loop: one box at a time, the second after the
// first OK, and the second OK closes it. The probe plays the user from whatever event loop is
// turning, so a box that waits in its own loop cannot stall the test.
TEST(MessageBoxTest, MessagesQueueOneAtATime) {
  QWidget window;
  window.show();
  const QStringList texts{QStringLiteral("A porta 1025 está em uso."),
                          QStringLiteral("O NetworkManager não está disponível.")};
  int raised = 0;
  for (const QString& text : texts) {
    QTimer::singleShot(0, &window, [&, text] {
      ++raised;
      ShowMessage(&window, text);
    });
  }
  std::vector<std::string> seen;  // the texts on screen each time the user pressed OK
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const QList<QMessageBox*> boxes = VisibleBoxes();
    if (raised < 2 || boxes.isEmpty()) return;
    QStringList onScreen;
    for (QMessageBox* box : boxes) onScreen << box->text();
    seen.push_back(onScreen.join(QStringLiteral(" + ")).toStdString());
    PressOk(boxes.last());
  });
  probe.start(10);

  ASSERT_TRUE(
      WaitUntil([&] { return raised == 2 && seen.size() >= 2 && VisibleBoxes().isEmpty(); }, 5s));
  probe.stop();
  EXPECT_EQ(seen, (std::vector<std::string>{texts[0].toStdString(), texts[1].toStdString()}));

  // An emptied queue shows the next message at once.
  ShowMessage(&window, texts[0]);
  ASSERT_EQ(VisibleBoxes().size(), 1);
  EXPECT_EQ(VisibleBoxes().first()->windowModality(), Qt::WindowModal);
  PressOk(VisibleBoxes().first());
  EXPECT_TRUE(WaitUntil([] { return VisibleBoxes().isEmpty(); }, 5s));
}

// A box that goes away with its window must not hold up the queue, and a message for a window
// that is gone is dropped with it.
TEST(MessageBoxTest, WindowClosedUnderItsBoxLetsTheNextOneCome) {
  auto* window = new QWidget;
  window->show();
  ShowMessage(window, QStringLiteral("primeira"));
  ShowMessage(window, QStringLiteral("da janela fechada"));
  ShowMessage(nullptr, QStringLiteral("seguinte"));
  ASSERT_EQ(VisibleBoxes().size(), 1);

  delete window;

  ASSERT_TRUE(WaitUntil([] { return VisibleBoxes().size() == 1; }, 5s));
  EXPECT_EQ(VisibleBoxes().first()->text(), QStringLiteral("seguinte"));
  PressOk(VisibleBoxes().first());
  EXPECT_TRUE(WaitUntil([] { return VisibleBoxes().isEmpty(); }, 5s));
}
