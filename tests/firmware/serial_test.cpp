// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <mutex>
#include <thread>

#include "firmware/FirmwareWindow.h"
#include "firmware/Settings.h"
#include "fixtures/SocatPair.h"

using kubrio::firmware::FirmwareWindow;
using kubrio::firmware::FirmwareWindowNeeds;
using kubrio::firmware::PortWatcher;
using kubrio::firmware::SerialConsole;
using kubrio::firmware::SerialUse;
using kubrio::testing::SocatPair;
using namespace std::chrono_literals;

namespace {

// Device paths the fake system list offers while their device exists; read on the watcher's
// thread, so guarded.
class OfferedPorts {
 public:
  // A path stays registered for the whole test. Whether it is offered depends on present() finding
  // the device, so a pair that stops and starts again needs no second add().
  void add(const QString& path) {
    std::lock_guard lock(mutex_);
    paths_ << path;
  }
  QStringList present() const {
    std::lock_guard lock(mutex_);
    QStringList present;
    // Existence is checked on each call, which is what makes a stopped pair vanish from the list
    // and a restarted one return at its old position.
    for (const QString& p : paths_)
      if (QFileInfo::exists(p)) present << p;
    return present;
  }

 private:
  mutable std::mutex mutex_;
  QStringList paths_;
};

// The firmware window offering the socat end A as its only port, with a work folder whose Logs
// folder takes the session logs.
class SerialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pair.ready()) << "socat pseudo-terminals did not appear";
    ASSERT_TRUE(QDir(work.path()).mkpath("Logs"));
    offered.add(pair.A());
    window = makeWindow();
    window->show();
    // Two entries are the placeholder at index 0 and end A at index 1. Waiting here lets the tests
    // call choose(1) at once.
    ASSERT_TRUE(waitForPorts(2));
  }

  // With an empty logDir the session logs go to the work folder's Logs. The port callback captures
  // the fixture and runs on each poll, so a window made here must not outlive offered.
  std::unique_ptr<FirmwareWindow> makeWindow(const QString& logDir = {}) {
    FirmwareWindowNeeds needs;
    needs.workDir = work.path();
    needs.logDir = logDir;
    needs.listPorts = [this] { return offered.present(); };
    needs.portPollInterval = 50ms;
    return std::make_unique<FirmwareWindow>(std::move(needs));
  }

  QComboBox* ports() { return window->findChild<QComboBox*>(QStringLiteral("CbUART")); }
  // qWaitFor keeps processing events while it waits, which lets list updates found by the watcher
  // reach the combo box. It returns as soon as the count matches, or false after five seconds.
  bool waitForPorts(int count) {
    return QTest::qWaitFor([&] { return ports()->count() == count; }, 5000);
  }
  void choose(int index) { ports()->setCurrentIndex(index); }
  void clickUart() { QTest::mouseClick(uart(), Qt::LeftButton); }
  QToolButton* uart() { return window->findChild<QToolButton*>(QStringLiteral("BtUART")); }
  QString uartStyle() { return uart()->property("StyleLookup").toString(); }
  // Matches a complete memo line at any position, so a line that merely contains the text does not
  // count.
  bool memoHas(const QString& line) {
    return QTest::qWaitFor([&] { return window->memoLines().contains(line); }, 5000);
  }
  QString memo() const { return window->memoLines().join(u'|'); }

  // Writes bytes into the other end, as the module would print them.
  void modulePrints(const QByteArray& bytes) { ASSERT_TRUE(pair.writeB(bytes)); }

  QTemporaryDir work;
  SocatPair pair;
  OfferedPorts offered;
  // Declared last so that it is destroyed first, while offered and pair, which its port callback
  // depends on, still exist.
  std::unique_ptr<FirmwareWindow> window;
};

}  // namespace

// Index 0 is the placeholder, selected from the start. Clicking there opens nothing, yet still
// writes the disconnected line.
TEST_F(SerialTest, PlaceholderOnlyWritesDisconnected) {
  clickUart();
  EXPECT_EQ(window->memoLines(), QStringList{"UART Desconectada"});
  EXPECT_EQ(uartStyle(), "playtoolbutton");
  EXPECT_FALSE(window->console().connected());
}

TEST_F(SerialTest, ConnectReceiveOneLinePerChunkAndDisconnect) {
  choose(1);
  clickUart();
  ASSERT_TRUE(window->console().connected());
  // Comparing the whole list also proves that connecting writes exactly one line.
  EXPECT_EQ(window->memoLines(), QStringList{"Conectado na " + pair.A()});
  EXPECT_EQ(uartStyle(), "stoptoolbutton");

  // One chunk with a line break and a byte above 0x7F stays one memo line, read as Latin-1.
  modulePrints("boot ok\r\nready \xE9");
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->memoLines().size() == 2; }, 5000))
      << memo().toStdString();
  // The carriage return is gone, the line feed stays inside the entry, and byte E9 becomes é. A
  // reader that split on line breaks would give three entries instead of two.
  EXPECT_EQ(window->memoLines().last(), QString::fromUtf8("raw: boot ok\nready é"));

  // While connected any selection disconnects, the placeholder included.
  choose(0);
  clickUart();
  EXPECT_FALSE(window->console().connected());
  EXPECT_EQ(window->memoLines().last(), "UART Desconectada");
  EXPECT_EQ(uartStyle(), "playtoolbutton");
}

// A flash refused before esptool starts (no esptool here, then no port chosen) leaves the console
// showing what the module sends.
TEST_F(SerialTest, RefusedFlashKeepsShowingDataAndShowingAgainKeepsTheConnection) {
  choose(1);
  clickUart();
  auto* erase = window->findChild<QPushButton*>(QStringLiteral("BtFlashErase"));
  QTest::mouseClick(erase, Qt::LeftButton);
  EXPECT_TRUE(window->memoLines().last().startsWith("esptool não encontrado"))
      << memo().toStdString();
  choose(0);
  QTest::mouseClick(erase, Qt::LeftButton);
  EXPECT_EQ(window->memoLines().last(), "Selecione a COM que está conectada no módulo Kubrio");
  EXPECT_EQ(window->serialUse(), SerialUse::Console);
  modulePrints("still shown");
  EXPECT_TRUE(memoHas("raw: still shown")) << memo().toStdString();

  // Showing again keeps the connection but reloads the list.
  window->hide();
  window->show();
  EXPECT_EQ(window->serialUse(), SerialUse::Console);
  EXPECT_TRUE(window->console().connected());
  EXPECT_EQ(uartStyle(), "stoptoolbutton");
  EXPECT_EQ(ports()->currentIndex(), 0);
  modulePrints("shown");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return window->memoLines().value(0) == QStringLiteral("raw: shown"); }, 5000))
      << memo().toStdString();
}

// A pulled cable is not a deliberate disconnect: it says so, and the port comes back by itself.
TEST_F(SerialTest, UnplugSaysSoAndReconnectsWhenTheSameDeviceIsBack) {
  choose(1);
  clickUart();
  ASSERT_TRUE(window->console().connected());
  QSignalSpy lost(&window->console(), &SerialConsole::connectionLost);
  pair.stop();
  const QString removed =
      "Cabo desconectado: a porta " + pair.A() + " sumiu. Ela será reconectada quando voltar.";
  ASSERT_TRUE(memoHas(removed)) << memo().toStdString();
  EXPECT_FALSE(window->console().connected());
  EXPECT_EQ(uartStyle(), "playtoolbutton");
  EXPECT_FALSE(window->memoLines().contains("UART Desconectada"));
  // No error loop: once the pending events have run, nothing more was raised.
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  EXPECT_LE(lost.count(), 1);
  EXPECT_EQ(window->memoLines().count(removed), 1);
  ASSERT_TRUE(waitForPorts(1)) << "the vanished device leaves the list";

  ASSERT_TRUE(pair.start());
  ASSERT_TRUE(memoHas("Cabo conectado de novo: reconectado na " + pair.A()))
      << memo().toStdString();
  EXPECT_TRUE(window->console().connected());
  EXPECT_EQ(uartStyle(), "stoptoolbutton");
  modulePrints("again");
  EXPECT_TRUE(memoHas("raw: again")) << memo().toStdString();

  // A deliberate disconnect ends the waiting: a later unplug and return change nothing.
  clickUart();
  pair.stop();
  ASSERT_TRUE(pair.start());
  ASSERT_TRUE(waitForPorts(2));
  // Nothing may happen for a few poll intervals, counted by the watcher's scans: a console still
  // waiting would take the port at its first check, which runs at the same interval.
  QSignalSpy scans(window->findChild<PortWatcher*>(), &PortWatcher::scanned);
  ASSERT_TRUE(QTest::qWaitFor([&] { return scans.count() >= 3; }, 5000));
  EXPECT_FALSE(window->console().connected());
}

TEST_F(SerialTest, PortsComeAndGoAndTheSelectionStays) {
  SocatPair second;
  ASSERT_TRUE(second.ready());
  choose(1);
  offered.add(second.A());
  ASSERT_TRUE(waitForPorts(3)) << "a device plugged in later is listed";
  // The selection is compared by text, since its index could shift when entries come and go.
  EXPECT_EQ(ports()->currentText(), pair.A());
  second.stop();
  ASSERT_TRUE(waitForPorts(2)) << "a removed device leaves the list";
  EXPECT_EQ(ports()->currentText(), pair.A());
  ASSERT_TRUE(second.start());
  ASSERT_TRUE(waitForPorts(3));
  EXPECT_EQ(ports()->itemText(2), second.A());
}

// Virtual ports and network adapters are not listed by the system; their path is typed.
TEST_F(SerialTest, TypedDevicePathConnectsAndStaysListed) {
  // This pair is never added to offered, so the system list does not report it and typing is the
  // only way to reach it.
  SocatPair typed;
  ASSERT_TRUE(typed.ready());
  QLineEdit* edit = ports()->lineEdit();
  edit->selectAll();
  QTest::keyClicks(edit, typed.A());
  // Return alone must connect; the button is not clicked in this test.
  QTest::keyClick(edit, Qt::Key_Return);
  ASSERT_TRUE(window->console().connected()) << memo().toStdString();
  EXPECT_EQ(window->console().portPath(), typed.A());
  // The third entry is the typed path: the list callback returns only end A, beside the
  // placeholder.
  ASSERT_TRUE(waitForPorts(3));
  EXPECT_EQ(ports()->currentText(), typed.A());
  ASSERT_TRUE(typed.writeB("typed"));
  EXPECT_TRUE(memoHas("raw: typed")) << memo().toStdString();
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
    window->clearMemo();
    ports()->setEditText(c.path);
    clickUart();
    EXPECT_EQ(window->memoLines(),
              (QStringList{"Não foi possível conectar na " + c.path, c.reason}));
    EXPECT_FALSE(window->console().connected());
  }
}

TEST_F(SerialTest, PortHeldByAnotherProgramIsRefusedAndMarked) {
  QSerialPort other;  // Qt's lock file makes it the holder, as another Qt program would be
  other.setPortName(pair.A());
  ASSERT_TRUE(other.open(QIODevice::ReadWrite));
  choose(1);
  clickUart();
  EXPECT_FALSE(window->console().connected());
  EXPECT_EQ(window->memoLines().last(), "A porta " + pair.A() +
                                            " está em uso por outro programa. Feche-o e tente "
                                            "de novo.");
  EXPECT_TRUE(ports()->model()->index(1, 1).data().toString().contains("em uso"));
  // The drop-down, opened at its arrow, is wide enough to show the mark beside the path.
  QTest::mouseClick(ports(), Qt::LeftButton, {},
                    QPoint(ports()->width() - 6, ports()->height() / 2));
  QAbstractItemView* list = ports()->view();
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 5000));
  const QModelIndex mark = ports()->model()->index(1, 1);
  const QRect drawn = list->visualRect(mark);
  EXPECT_GE(drawn.width(), list->fontMetrics().horizontalAdvance(mark.data().toString()));
  EXPECT_LE(drawn.right(), list->viewport()->width()) << drawn.right();
  ports()->hidePopup();
  other.close();
  clickUart();
  EXPECT_TRUE(window->console().connected());
  EXPECT_FALSE(ports()->model()->index(1, 1).data().toString().contains("em uso"));
}

TEST_F(SerialTest, SentLineArrivesWithTheChosenEnding) {
  QSerialPort module;
  module.setPortName(pair.B());
  ASSERT_TRUE(module.open(QIODevice::ReadWrite));
  choose(1);
  clickUart();
  ASSERT_TRUE(window->console().connected());
  auto* input = window->findChild<QLineEdit*>("EdSend");
  auto* ending = window->findChild<QComboBox*>("CbLineEnding");
  const std::pair<const char*, QByteArray> cases[] = {
      {"Nenhum", "AT"}, {"LF", "AT\n"}, {"CR", "AT\r"}, {"CR+LF", "AT\r\n"}};
  // Everything sent so far against everything the module got: the port keeps the order, so a
  // byte too many shows up in the next line's bytes, or the last one's in "reset"'s.
  QByteArray sent;
  QByteArray got;
  const auto received = [&] {
    return QTest::qWaitFor(
        [&] {
          got += module.readAll();
          return got.size() >= sent.size();
        },
        5000);
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    ending->setCurrentText(QString::fromLatin1(name));
    QTest::keyClicks(input, "AT");
    QTest::keyClick(input, Qt::Key_Return);
    sent += bytes;
    ASSERT_TRUE(received());
    EXPECT_EQ(got, sent);
    EXPECT_TRUE(input->text().isEmpty());
  }
  EXPECT_EQ(window->memoLines().last(), "enviado: AT");

  // Up and down walk the history; one entry per distinct line in a row.
  QTest::keyClicks(input, "reset");
  QTest::keyClick(input, Qt::Key_Return);
  sent += "reset\r\n";
  ASSERT_TRUE(received());
  EXPECT_EQ(got, sent);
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
  clickUart();
  QTest::keyClick(input, Qt::Key_Return);
  EXPECT_EQ(input->text(), "draft");
  EXPECT_EQ(window->memoLines().last(), "Conecte a porta antes de enviar.");
}

namespace {

// A file that cannot be opened gives an empty list. Skipping empty parts drops the piece after the
// final line break, so the size is the number of written lines.
QStringList fileLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The content is filler; only size and modification time matter for pruning. setFileTime needs the
// file open, hence the call before it closes. A failed assertion leaves only this helper, not the
// calling test.
void writeOldLog(const QString& path, qint64 size, int daysAgo) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(size, 'x'));
  file.setFileTime(QDateTime::currentDateTime().addDays(-daysAgo),
                   QFileDevice::FileModificationTime);
}

}  // namespace

TEST_F(SerialTest, EachConnectionWritesItsOwnLogAndOldLogsArePruned) {
  // Three old logs of 600 KB against a limit of 1 MB: the two oldest go when a log is opened.
  kubrio::firmware::SettingsForm limit = kubrio::firmware::SettingsForm::load();
  limit.logLimitMB = 1;
  ASSERT_TRUE(
      kubrio::firmware::saveSettings(limit, kubrio::firmware::SettingsForm::load()).isEmpty());
  const QDir logs(work.filePath("Logs"));
  for (int age : {3, 2, 1})
    writeOldLog(logs.filePath(QString("old%1.log").arg(age)), 600 * 1024, age);

  choose(1);
  clickUart();
  const QString first = window->sessionLogPath();
  ASSERT_FALSE(first.isEmpty());
  EXPECT_EQ(QFileInfo(first).absolutePath(), logs.absolutePath());
  EXPECT_TRUE(QFileInfo(first).fileName().endsWith("_ttyA.log")) << first.toStdString();
  // Three files of 614,400 bytes make 1,843,200 against a limit of 1,048,576. Without old3 there
  // are still 1,228,800, so old2 goes too; the remaining 614,400 fit and old1 stays.
  EXPECT_FALSE(logs.exists("old3.log"));
  EXPECT_FALSE(logs.exists("old2.log"));
  EXPECT_TRUE(logs.exists("old1.log"));

  modulePrints("boot ok");
  ASSERT_TRUE(memoHas("raw: boot ok"));
  clickUart();
  EXPECT_TRUE(window->sessionLogPath().isEmpty());
  const QStringList lines = fileLines(first);
  // Connection, data and disconnection each give one line, so the log must stay open until the
  // closing message is written.
  ASSERT_EQ(lines.size(), 3) << lines.join('|').toStdString();
  const QRegularExpression stamp("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} ");
  const QStringList said{"Conectado na " + pair.A(), "raw: boot ok", "UART Desconectada"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(stamp.match(lines[i]).hasMatch()) << lines[i].toStdString();
    // The stamp takes 24 characters: ten for the date, a space, twelve for the time with
    // milliseconds, and a space. The memo text follows.
    EXPECT_EQ(lines[i].mid(24), said[i]);
  }

  clickUart();  // a new connection, a new file; the last one stays
  ASSERT_FALSE(window->sessionLogPath().isEmpty());
  // Both connections can fall within the same second, and the names must differ even then.
  EXPECT_NE(window->sessionLogPath(), first);
  EXPECT_TRUE(QFileInfo::exists(first));
}

TEST_F(SerialTest, LogFolderThatCannotBeWrittenLeavesTheConsoleWorking) {
  const QString notAFolder = work.filePath("LogsFile");
  QFile file(notAFolder);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  window = makeWindow(notAFolder);
  window->show();
  ASSERT_TRUE(waitForPorts(2));
  choose(1);
  clickUart();
  ASSERT_TRUE(window->console().connected());
  EXPECT_EQ(window->memoLines().value(0),
            "Não foi possível criar a pasta de logs " + notAFolder +
                ": confira a permissão da pasta de dados ou escolha outra em Configurações. O "
                "console segue sem log.");
  EXPECT_TRUE(window->sessionLogPath().isEmpty());
  modulePrints("still here");
  EXPECT_TRUE(memoHas("raw: still here"));
}

// A module flooding the port at a pseudo-terminal's speed: the console keeps its caps, and the
// session log goes on in new files of a quarter of the log limit each, which the limit prunes.
TEST_F(SerialTest, FloodKeepsTheConsoleAndEachLogFileWithinTheirCaps) {
  kubrio::firmware::SettingsForm limit = kubrio::firmware::SettingsForm::load();
  limit.logLimitMB = 1;
  ASSERT_TRUE(
      kubrio::firmware::saveSettings(limit, kubrio::firmware::SettingsForm::load()).isEmpty());
  choose(1);
  clickUart();
  ASSERT_TRUE(window->console().connected());
  const QString first = window->sessionLogPath();

  // 30,000 lines of 80 characters, 2.4 MB, then an end mark; written from another thread, as the
  // window reads on this one.
  QByteArray flood;
  for (int i = 0; i < 30000; ++i) {
    const QByteArray number = QByteArray::number(i);
    flood += number + QByteArray(79 - number.size(), 'x') + '\n';
  }
  flood += "fim\n";
  // The window reads as fast as the events come: no pause between rounds as in qWaitFor.
  QEventLoop loop;
  QByteArray tail;
  qint64 received = 0;
  QObject::connect(&window->console(), &SerialConsole::dataReceived, &loop,
                   [&](const QByteArray& chunk) {
                     tail = (tail + chunk).right(8);
                     received += chunk.size();
                     if (tail.endsWith("fim\n")) loop.quit();
                   });
  QTimer::singleShot(60000, &loop, [&] { loop.exit(1); });
  bool written = false;
  std::thread writer([&] { written = pair.writeB(flood); });
  const int timedOut = loop.exec();
  writer.join();
  ASSERT_TRUE(written);
  ASSERT_EQ(timedOut, 0);
  EXPECT_EQ(received, flood.size());
  ASSERT_TRUE(window->memoLines().last().trimmed().endsWith("fim")) << window->memoLines().size();

  qsizetype lines = 0;
  for (const QString& line : window->memoLines()) lines += line.count(u'\n') + 1;
  EXPECT_LE(lines, 10000);
  EXPECT_GT(lines, 5000);

  const qint64 fileLimit = 256 * 1024;
  const QFileInfoList logs =
      QDir(work.filePath("Logs")).entryInfoList({"*.log"}, QDir::Files, QDir::Time);
  ASSERT_GE(logs.size(), 3);
  qint64 total = 0;
  for (const QFileInfo& log : logs) {
    EXPECT_LE(log.size(), fileLimit) << log.fileName().toStdString();
    total += log.size();
  }
  EXPECT_LE(total, 1024 * 1024 + fileLimit);
  EXPECT_FALSE(QFileInfo::exists(first)) << "the oldest part was pruned";
  EXPECT_EQ(logs.first().absoluteFilePath(),
            QFileInfo(window->sessionLogPath()).absoluteFilePath());
  QFile newest(window->sessionLogPath());
  ASSERT_TRUE(newest.open(QIODevice::ReadOnly));
  EXPECT_TRUE(newest.readAll().contains("fim"));
  const QStringList said = window->memoLines().filter("chegou a 256 KB; o console segue no log");
  EXPECT_FALSE(said.isEmpty());
}
