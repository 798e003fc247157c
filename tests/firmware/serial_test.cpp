#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <mutex>

#include "firmware/Settings.h"
#include "firmware/UFormFirmware.h"
#include "fixtures/SocatPair.h"

using kubrio::firmware::TComState;
using kubrio::firmware::TFrmFirmware;
using kubrio::firmware::TFrmFirmwareNeeds;
using kubrio::firmware::TSerialConsole;
using kubrio::testing::SocatPair;
using namespace std::chrono_literals;

namespace {

// Device paths the fake system list offers while their device exists; read on the watcher's
// thread, so guarded.
class OfferedPorts {
 public:
  void Add(const QString& path) {
    std::lock_guard lock(FMutex);
    FPaths << path;
  }
  QStringList Present() const {
    std::lock_guard lock(FMutex);
    QStringList present;
    for (const QString& p : FPaths)
      if (QFileInfo::exists(p)) present << p;
    return present;
  }

 private:
  mutable std::mutex FMutex;
  QStringList FPaths;
};

// The firmware window offering the socat end A as its only port, with a work folder whose Logs
// folder takes the session logs.
class SerialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pair.Ready()) << "socat pseudo-terminals did not appear";
    ASSERT_TRUE(QDir(work.path()).mkpath("Logs"));
    offered.Add(pair.A());
    window = MakeWindow();
    window->show();
    ASSERT_TRUE(WaitForPorts(2));
  }

  std::unique_ptr<TFrmFirmware> MakeWindow(const QString& logDir = {}) {
    TFrmFirmwareNeeds needs;
    needs.WorkDir = work.path();
    needs.LogDir = logDir;
    needs.ListPorts = [this] { return offered.Present(); };
    needs.PortPollInterval = 50ms;
    return std::make_unique<TFrmFirmware>(std::move(needs));
  }

  QComboBox* Ports() { return window->findChild<QComboBox*>(QStringLiteral("CbUART")); }
  bool WaitForPorts(int count) {
    return QTest::qWaitFor([&] { return Ports()->count() == count; }, 5000);
  }
  void Choose(int index) { Ports()->setCurrentIndex(index); }
  void ClickUart() { QTest::mouseClick(Uart(), Qt::LeftButton); }
  QToolButton* Uart() { return window->findChild<QToolButton*>(QStringLiteral("BtUART")); }
  QString UartStyle() { return Uart()->property("StyleLookup").toString(); }
  bool MemoHas(const QString& line) {
    return QTest::qWaitFor([&] { return window->MemoLines().contains(line); }, 5000);
  }
  QString Memo() const { return window->MemoLines().join(u'|'); }

  // Writes bytes into the other end, as the module would print them.
  void ModulePrints(const QByteArray& bytes) { ASSERT_TRUE(pair.WriteB(bytes)); }

  QTemporaryDir work;
  SocatPair pair;
  OfferedPorts offered;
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
      << Memo().toStdString();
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
  window->BtFlashEraseClick();  // no esptool here: nothing starts, the console stops showing data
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
  EXPECT_EQ(Ports()->currentIndex(), 0);
  ModulePrints("shown");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return window->MemoLines().value(0) == QStringLiteral("raw: shown"); }, 5000))
      << Memo().toStdString();
}

// A pulled cable is not a deliberate disconnect: it says so, and the port comes back by itself.
TEST_F(SerialTest, UnplugSaysSoAndReconnectsWhenTheSameDeviceIsBack) {
  Choose(1);
  ClickUart();
  ASSERT_TRUE(window->Console().Connected());
  QSignalSpy lost(&window->Console(), &TSerialConsole::ConnectionLost);
  pair.Stop();
  const QString removed = "Cabo desconectado: a porta " + pair.A() +
                          " sumiu. Ela será reconectada quando voltar.";
  ASSERT_TRUE(MemoHas(removed)) << Memo().toStdString();
  EXPECT_FALSE(window->Console().Connected());
  EXPECT_EQ(UartStyle(), "playtoolbutton");
  EXPECT_FALSE(window->MemoLines().contains("UART Desconectada"));
  // No error loop: once the pending events have run, nothing more was raised.
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  EXPECT_LE(lost.count(), 1);
  EXPECT_EQ(window->MemoLines().count(removed), 1);
  ASSERT_TRUE(WaitForPorts(1)) << "the vanished device leaves the list";

  ASSERT_TRUE(pair.Start());
  ASSERT_TRUE(MemoHas("Cabo conectado de novo: reconectado na " + pair.A())) << Memo().toStdString();
  EXPECT_TRUE(window->Console().Connected());
  EXPECT_EQ(UartStyle(), "stoptoolbutton");
  ModulePrints("again");
  EXPECT_TRUE(MemoHas("raw: again")) << Memo().toStdString();

  // A deliberate disconnect ends the waiting: a later unplug and return change nothing.
  ClickUart();
  pair.Stop();
  ASSERT_TRUE(pair.Start());
  ASSERT_TRUE(WaitForPorts(2));
  QTest::qWait(300);  // several port checks
  EXPECT_FALSE(window->Console().Connected());
}

TEST_F(SerialTest, PortsComeAndGoAndTheSelectionStays) {
  SocatPair second;
  ASSERT_TRUE(second.Ready());
  Choose(1);
  offered.Add(second.A());
  ASSERT_TRUE(WaitForPorts(3)) << "a device plugged in later is listed";
  EXPECT_EQ(Ports()->currentText(), pair.A());
  second.Stop();
  ASSERT_TRUE(WaitForPorts(2)) << "a removed device leaves the list";
  EXPECT_EQ(Ports()->currentText(), pair.A());
  ASSERT_TRUE(second.Start());
  ASSERT_TRUE(WaitForPorts(3));
  EXPECT_EQ(Ports()->itemText(2), second.A());
}

// Virtual ports and network adapters are not listed by the system; their path is typed.
TEST_F(SerialTest, TypedDevicePathConnectsAndStaysListed) {
  SocatPair typed;
  ASSERT_TRUE(typed.Ready());
  QLineEdit* edit = Ports()->lineEdit();
  edit->selectAll();
  QTest::keyClicks(edit, typed.A());
  QTest::keyClick(edit, Qt::Key_Return);
  ASSERT_TRUE(window->Console().Connected()) << Memo().toStdString();
  EXPECT_EQ(window->Console().PortPath(), typed.A());
  ASSERT_TRUE(WaitForPorts(3));
  EXPECT_EQ(Ports()->currentText(), typed.A());
  ASSERT_TRUE(typed.WriteB("typed"));
  EXPECT_TRUE(MemoHas("raw: typed")) << Memo().toStdString();
}

TEST_F(SerialTest, PathsThatAreNotSerialDevicesAreRefusedWithTheReason) {
  const QString missing = pair.A() + QStringLiteral("-missing");
  const QString regular = work.filePath("notes.txt");
  QFile file(regular);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const struct {
    QString path;
    QString reason;
  } cases[] = {
      {missing, "A porta " + missing + " não existe. Confira o cabo e escolha a porta de novo."},
      {regular, regular + " não é um dispositivo serial."},
      {work.path(), work.path() + " não é um dispositivo serial."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    window->ClearMemo();
    Ports()->setEditText(c.path);
    window->BtUARTClick();
    EXPECT_EQ(window->MemoLines(), (QStringList{"Não foi possível conectar na " + c.path, c.reason}));
    EXPECT_FALSE(window->Console().Connected());
  }
}

TEST_F(SerialTest, PortHeldByAnotherProgramIsRefusedAndMarked) {
  QSerialPort other;  // Qt's lock file makes it the holder, as another Qt program would be
  other.setPortName(pair.A());
  ASSERT_TRUE(other.open(QIODevice::ReadWrite));
  Choose(1);
  window->BtUARTClick();
  EXPECT_FALSE(window->Console().Connected());
  EXPECT_EQ(window->MemoLines().last(), "A porta " + pair.A() +
                                            " está em uso por outro programa. Feche-o e tente "
                                            "de novo.");
  EXPECT_TRUE(Ports()->model()->index(1, 1).data().toString().contains("em uso"));
  other.close();
  window->BtUARTClick();
  EXPECT_TRUE(window->Console().Connected());
  EXPECT_FALSE(Ports()->model()->index(1, 1).data().toString().contains("em uso"));
}

TEST_F(SerialTest, SentLineArrivesWithTheChosenEnding) {
  QSerialPort module;
  module.setPortName(pair.B());
  ASSERT_TRUE(module.open(QIODevice::ReadWrite));
  Choose(1);
  ClickUart();
  ASSERT_TRUE(window->Console().Connected());
  auto* input = window->findChild<QLineEdit*>("EdSend");
  auto* ending = window->findChild<QComboBox*>("CbLineEnding");
  const std::pair<const char*, QByteArray> cases[] = {
      {"Nenhum", "AT"}, {"LF", "AT\n"}, {"CR", "AT\r"}, {"CR+LF", "AT\r\n"}};
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    ending->setCurrentText(QString::fromLatin1(name));
    QTest::keyClicks(input, "AT");
    QTest::keyClick(input, Qt::Key_Return);
    QByteArray got;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          got += module.readAll();
          return got.size() >= bytes.size();
        },
        5000));
    QTest::qWait(20);
    got += module.readAll();
    EXPECT_EQ(got, bytes);
    EXPECT_TRUE(input->text().isEmpty());
  }
  EXPECT_EQ(window->MemoLines().last(), "enviado: AT");

  // Up and down walk the history; one entry per distinct line in a row.
  QTest::keyClicks(input, "reset");
  QTest::keyClick(input, Qt::Key_Return);
  QTest::keyClicks(input, "draft");
  QTest::keyClick(input, Qt::Key_Up);
  EXPECT_EQ(input->text(), "reset");
  QTest::keyClick(input, Qt::Key_Up);
  EXPECT_EQ(input->text(), "AT");
  QTest::keyClick(input, Qt::Key_Up);
  EXPECT_EQ(input->text(), "AT");
  QTest::keyClick(input, Qt::Key_Down);
  QTest::keyClick(input, Qt::Key_Down);
  EXPECT_EQ(input->text(), "draft");

  // Without a connection the line stays in the field.
  window->BtUARTClick();
  QTest::keyClick(input, Qt::Key_Return);
  EXPECT_EQ(input->text(), "draft");
  EXPECT_EQ(window->MemoLines().last(), "Conecte a porta antes de enviar.");
}

namespace {

QStringList FileLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

void WriteOldLog(const QString& path, qint64 size, int daysAgo) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(size, 'x'));
  file.setFileTime(QDateTime::currentDateTime().addDays(-daysAgo), QFileDevice::FileModificationTime);
}

}  // namespace

TEST_F(SerialTest, EachConnectionWritesItsOwnLogAndOldLogsArePruned) {
  // Three old logs of 600 KB against a limit of 1 MB: the two oldest go when a log is opened.
  kubrio::firmware::SettingsForm limit = kubrio::firmware::SettingsForm::load();
  limit.logLimitMB = 1;
  ASSERT_TRUE(kubrio::firmware::SaveSettings(limit, kubrio::firmware::SettingsForm::load()).isEmpty());
  const QDir logs(work.filePath("Logs"));
  for (int age : {3, 2, 1}) WriteOldLog(logs.filePath(QString("old%1.log").arg(age)), 600 * 1024, age);

  Choose(1);
  ClickUart();
  const QString first = window->SessionLogPath();
  ASSERT_FALSE(first.isEmpty());
  EXPECT_EQ(QFileInfo(first).absolutePath(), logs.absolutePath());
  EXPECT_TRUE(QFileInfo(first).fileName().endsWith("_ttyA.log")) << first.toStdString();
  EXPECT_FALSE(logs.exists("old3.log"));
  EXPECT_FALSE(logs.exists("old2.log"));
  EXPECT_TRUE(logs.exists("old1.log"));

  ModulePrints("boot ok");
  ASSERT_TRUE(MemoHas("raw: boot ok"));
  ClickUart();
  EXPECT_TRUE(window->SessionLogPath().isEmpty());
  const QStringList lines = FileLines(first);
  ASSERT_EQ(lines.size(), 3) << lines.join('|').toStdString();
  const QRegularExpression stamp("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} ");
  const QStringList said{"Conectado na " + pair.A(), "raw: boot ok", "UART Desconectada"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(stamp.match(lines[i]).hasMatch()) << lines[i].toStdString();
    EXPECT_EQ(lines[i].mid(24), said[i]);
  }

  ClickUart();  // a new connection, a new file; the last one stays
  ASSERT_FALSE(window->SessionLogPath().isEmpty());
  EXPECT_NE(window->SessionLogPath(), first);
  EXPECT_TRUE(QFileInfo::exists(first));
}

TEST_F(SerialTest, LogFolderThatCannotBeWrittenLeavesTheConsoleWorking) {
  const QString notAFolder = work.filePath("LogsFile");
  QFile file(notAFolder);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  window = MakeWindow(notAFolder);
  window->show();
  ASSERT_TRUE(WaitForPorts(2));
  Choose(1);
  ClickUart();
  ASSERT_TRUE(window->Console().Connected());
  EXPECT_EQ(window->MemoLines().value(0),
            "Não foi possível criar a pasta de logs " + notAFolder + ". O console segue sem log.");
  EXPECT_TRUE(window->SessionLogPath().isEmpty());
  ModulePrints("still here");
  EXPECT_TRUE(MemoHas("raw: still here"));
}
