#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "firmware/UFormFirmware.h"
#include "fixtures/SocatPair.h"

using kubrio::firmware::TComState;
using kubrio::firmware::TFrmFirmware;
using kubrio::firmware::TFrmFirmwareNeeds;
using kubrio::firmware::TSerialConsole;
using kubrio::testing::SocatPair;

namespace {

// The firmware window offering the socat end A as its only port.
class SerialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pair.Ready()) << "socat pseudo-terminals did not appear";
    TFrmFirmwareNeeds needs;
    needs.WorkDir = QDir::tempPath();
    needs.ListPorts = [this] { return QStringList{pair.A()}; };
    window = std::make_unique<TFrmFirmware>(std::move(needs));
    window->show();
  }

  void Choose(int index) {
    window->findChild<QComboBox*>(QStringLiteral("CbUART"))->setCurrentIndex(index);
  }
  void ClickUart() { QTest::mouseClick(Uart(), Qt::LeftButton); }
  QToolButton* Uart() { return window->findChild<QToolButton*>(QStringLiteral("BtUART")); }
  QString UartStyle() { return Uart()->property("StyleLookup").toString(); }

  // Writes bytes into the other end, as the module would print them.
  void ModulePrints(const QByteArray& bytes) { ASSERT_TRUE(pair.WriteB(bytes)); }

  SocatPair pair;
  std::unique_ptr<TFrmFirmware> window;
};

}  // namespace

TEST_F(SerialTest, PlaceholderOnlyWritesDisconnected) {
  ClickUart();
  EXPECT_EQ(window->MemoLines(), QStringList{"UART Desconectada"});
  EXPECT_EQ(UartStyle(), "playtoolbutton");
  EXPECT_FALSE(window->Console().Connected());
}

TEST_F(SerialTest, ConnectReceiveOneLinePerChunkAndDisconnect) {
  Choose(1);
  ClickUart();
  ASSERT_TRUE(window->Console().Connected());
  EXPECT_EQ(window->MemoLines(), QStringList{"Conectado na " + pair.A()});
  EXPECT_EQ(UartStyle(), "stoptoolbutton");

  // One chunk with a line break and a byte above 0x7F stays one memo line, read as Latin-1.
  ModulePrints("boot ok\r\nready \xE9");
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->MemoLines().size() == 2; }, 5000))
      << window->MemoLines().join(u'|').toStdString();
  EXPECT_EQ(window->MemoLines().last(), QString::fromUtf8("raw: boot ok\nready é"));

  // While connected any selection disconnects, the placeholder included.
  Choose(0);
  ClickUart();
  EXPECT_FALSE(window->Console().Connected());
  EXPECT_EQ(window->MemoLines().last(), "UART Desconectada");
  EXPECT_EQ(UartStyle(), "playtoolbutton");
}

TEST_F(SerialTest, DataIsDroppedOnceFlashingStartedUntilShownAgain) {
  Choose(1);
  ClickUart();
  window->BtFlashEraseClick();  // placeholder check aside, the console stops showing data
  Choose(0);
  window->BtFlashEraseClick();
  EXPECT_EQ(window->ComState(), TComState::csFmwUpdt);
  const int before = window->MemoLines().size();

  QSignalSpy chunks(&window->Console(), &TSerialConsole::DataReceived);
  ModulePrints("dropped\n");
  ASSERT_TRUE(chunks.wait(5000));
  EXPECT_EQ(window->MemoLines().size(), before);

  // Showing again keeps the connection but reloads the list and shows data again.
  window->hide();
  window->show();
  EXPECT_EQ(window->ComState(), TComState::csNone);
  EXPECT_TRUE(window->Console().Connected());
  EXPECT_EQ(UartStyle(), "stoptoolbutton");
  EXPECT_EQ(window->findChild<QComboBox*>(QStringLiteral("CbUART"))->currentIndex(), 0);
  ModulePrints("shown");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return window->MemoLines().value(0) == QStringLiteral("raw: shown"); }, 5000))
      << window->MemoLines().join(u'|').toStdString();
}

TEST_F(SerialTest, OtherEndClosingEndsTheConnectionOnce) {
  Choose(1);
  ClickUart();
  ASSERT_TRUE(window->Console().Connected());
  QSignalSpy lost(&window->Console(), &TSerialConsole::ConnectionLost);
  pair.Stop();
  ASSERT_TRUE(lost.wait(5000));
  EXPECT_FALSE(window->Console().Connected());
  EXPECT_EQ(UartStyle(), "playtoolbutton");
  EXPECT_EQ(window->MemoLines().last(), "UART Desconectada");
  // No error loop: once the pending events have run, nothing more was raised.
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(lost.count(), 1);
  EXPECT_EQ(window->MemoLines().count("UART Desconectada"), 1);
}

TEST_F(SerialTest, PortThatCannotBeOpenedIsReported) {
  const QString missing = pair.A() + QStringLiteral("-missing");
  TFrmFirmwareNeeds needs;
  needs.ListPorts = [missing] { return QStringList{missing}; };
  TFrmFirmware other(std::move(needs));
  other.show();
  other.findChild<QComboBox*>(QStringLiteral("CbUART"))->setCurrentIndex(1);
  other.BtUARTClick();
  EXPECT_EQ(other.MemoLines(), QStringList{"Não foi possível conectar na " + missing});
  EXPECT_FALSE(other.Console().Connected());
}
