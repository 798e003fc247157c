// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/MessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/FrameReceiver.h"

using kubrio::test::waitUntil;
using kubrio::widgets::ScopedMessageHandler;
using kubrio::widgets::showMessage;
using namespace std::chrono_literals;

TEST(MessageBoxTest, ScopedHandlerSeesMessagesAndNestsBack) {
  QStringList outer;
  QStringList inner;
  {
    ScopedMessageHandler a([&](QWidget*, const QString& t) { outer << t; });
    showMessage(nullptr, QStringLiteral("um"));
    {
      ScopedMessageHandler b([&](QWidget*, const QString& t) { inner << t; });
      showMessage(nullptr, QStringLiteral("dois"));
    }
    // A message from a worker thread reaches the handler on the UI thread.
    std::thread worker([] { showMessage(nullptr, QStringLiteral("três")); });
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
  showMessage(nullptr, QStringLiteral("Conecte-se em seu Kubrio primeiro!"));
  EXPECT_EQ(seenText, QStringLiteral("Conecte-se em seu Kubrio primeiro!"));
  EXPECT_EQ(buttons, 1);
}

// The message boxes on screen.
QList<QMessageBox*> visibleBoxes() {
  QList<QMessageBox*> boxes;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) boxes << box;
  }
  return boxes;
}

// Raises each message from the event loop, as start-up problems are. A caller waits until its box
// is closed, so the test acts from a probe timer that runs in whatever event loop is turning.
class MessageScript {
 public:
  // `step` sees the texts on screen, joined by " + ", each time the probe looks once every
  // message has been raised.
  MessageScript(const std::vector<std::pair<QWidget*, QString>>& messages,
                std::function<void(const std::string& onScreen)> step)
      : count_(static_cast<int>(messages.size())), step_(std::move(step)) {
    // Timers one after the other: they run in nested event loops as the window system's events
    // do, where a zero-time call may wait until something else is posted.
    auto delay = 1ms;
    for (const auto& [parent, text] : messages) {
      QTimer::singleShot(delay++, &anchor_, [this, parent = parent, text = text] {
        ++raised_;
        showMessage(parent, text);
        returned_ << text;
      });
    }
    QObject::connect(&probe_, &QTimer::timeout, [this] {
      if (raised_ < count_) return;
      QStringList onScreen;
      for (QMessageBox* box : visibleBoxes()) onScreen << box->text();
      step_(onScreen.join(QStringLiteral(" + ")).toStdString());
    });
    probe_.start(10);
  }

  // Every caller went on, and no box is left.
  bool allReturned() {
    return waitUntil([&] { return returned_.size() == count_; }, 5s) && visibleBoxes().isEmpty();
  }

 private:
  const int count_;
  std::function<void(const std::string&)> step_;
  QObject anchor_;
  QTimer probe_;
  int raised_ = 0;
  QStringList returned_;
};

void pressOk() {
  if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  }
}

// Two start-up problems at once: one box at a time, the second after the first OK, and the
// second OK closes it and lets both callers go on.
TEST(MessageBoxTest, MessagesQueueOneAtATime) {
  QWidget window;
  window.show();
  const QString port = QStringLiteral("A porta 1025 está em uso.");
  const QString nm = QStringLiteral("O NetworkManager não está disponível.");
  std::vector<std::string> seen;  // what was on screen each time the user pressed OK
  MessageScript script({{&window, port}, {&window, nm}}, [&](const std::string& onScreen) {
    if (onScreen.empty()) return;
    seen.push_back(onScreen);
    pressOk();
  });

  ASSERT_TRUE(script.allReturned());
  EXPECT_EQ(seen, (std::vector<std::string>{port.toStdString(), nm.toStdString()}));
}

// A box that goes away with its window must not hold up the queue, and a message for a window
// that is gone goes with it.
TEST(MessageBoxTest, WindowClosedUnderItsBoxLetsTheNextOneCome) {
  auto* window = new QWidget;
  window->show();
  std::vector<std::string> seen;
  MessageScript script({{window, QStringLiteral("primeira")},
                        {window, QStringLiteral("da janela fechada")},
                        {nullptr, QStringLiteral("seguinte")}},
                       [&](const std::string& onScreen) {
                         if (onScreen.empty() || (!seen.empty() && seen.back() == onScreen)) return;
                         seen.push_back(onScreen);
                         if (onScreen == "primeira") {
                           delete window;
                         } else {
                           pressOk();
                         }
                       });

  ASSERT_TRUE(script.allReturned());
  EXPECT_EQ(seen, (std::vector<std::string>{"primeira", "seguinte"}));
}

// A style as some desktops have: dialog buttons carry icons.
class IconButtonsStyle : public QProxyStyle {
 public:
  IconButtonsStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

// Over the narrow portrait window a long message wraps inside it: the box is never wider than
// its window and is centred over it; short messages keep their own size. The one OK button has
// no icon, also where the style puts icons on dialog buttons.
TEST(MessageBoxTest, BoxStaysInsideItsWindowWithAPlainOk) {
  QApplication::setStyle(new IconButtonsStyle);
  QWidget window;
  window.resize(360, 600);
  window.show();
  const QString longText = QStringLiteral(
      "O arquivo escolhido não é um laboratório do Kubrio: ele não pôde ser lido como JSON. "
      "Escolha um arquivo exportado pelo Kubrio e tente de novo.");
  struct Seen {
    QRect box;
    bool iconless = false;
    QString text;
  };
  std::vector<Seen> seen;
  MessageScript script(
      {{&window, longText}, {&window, QStringLiteral("Salvo.")}}, [&](const std::string& onScreen) {
        if (onScreen.empty()) return;
        QMessageBox* box = visibleBoxes().front();
        seen.push_back(
            {box->frameGeometry(), box->button(QMessageBox::Ok)->icon().isNull(), box->text()});
        pressOk();
      });
  ASSERT_TRUE(script.allReturned());
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

  ASSERT_EQ(seen.size(), 2u);
  const QRect frame = window.frameGeometry();
  for (const Seen& s : seen) {
    SCOPED_TRACE(s.text.toStdString());
    EXPECT_TRUE(s.iconless);
    EXPECT_LE(s.box.width(), frame.width());
    EXPECT_GE(s.box.left(), frame.left());
    EXPECT_LE(s.box.right(), frame.right());
  }
  EXPECT_EQ(seen[0].text, longText);
  EXPECT_LT(seen[1].box.width(), seen[0].box.width()) << "a short message keeps its own size";
}
