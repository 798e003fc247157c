#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <thread>

#include "widgets/MessageBox.h"

using kubrio::widgets::ScopedMessageHandler;
using kubrio::widgets::ShowMessage;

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

TEST(MessageBoxTest, DialogIsModalWithOneOkButtonAndReturnsWhenConfirmed) {
  QString seenText;
  int buttons = -1;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seenText = box->text();
    buttons = box->buttons().size();
    box->button(QMessageBox::Ok)->click();
  });
  ShowMessage(nullptr, QStringLiteral("Conecte-se em seu Kubrio primeiro!"));
  EXPECT_EQ(seenText, QStringLiteral("Conecte-se em seu Kubrio primeiro!"));
  EXPECT_EQ(buttons, 1);
}
