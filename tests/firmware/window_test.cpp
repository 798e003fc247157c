// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <thread>

#include "firmware/FirmwareWindow.h"

using kubrio::firmware::FirmwareWindow;
using kubrio::firmware::FirmwareWindowNeeds;
using kubrio::firmware::SerialUse;

namespace {

// The callback holds its own copy of the list, so it stays valid after this function returns and
// while the window asks again. Whatever else the needs contain is left as it was
// default-constructed.
FirmwareWindowNeeds withPorts(QStringList ports) {
  FirmwareWindowNeeds needs;
  needs.listPorts = [ports] { return ports; };
  return needs;
}

}  // namespace

TEST(FirmwareWindowTest, CaptionSizeAndControls) {
  FirmwareWindow window(withPorts({"/dev/ttyUSB0", "/dev/ttyACM1"}));
  window.show();
  EXPECT_EQ(window.windowTitle(), "Atualizador de firmware");
  EXPECT_EQ(window.size(), QSize(404, 594));
  EXPECT_TRUE(window.isModal());
  const std::pair<const char*, const char*> buttons[] = {{"BtCheckUpdate", "Buscar atualizações"},
                                                         {"BtRecord", "Gravar firmware"},
                                                         {"BtFlashErase", "Limpar flash"},
                                                         {"BtFwSettings", "Configurações"}};
  for (const auto& [name, text] : buttons) {
    auto* button = window.findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    // Decoded explicitly because the captions contain accented letters stored as UTF-8 bytes.
    EXPECT_EQ(button->text(), QString::fromUtf8(text));
    EXPECT_TRUE(button->isEnabled());
  }
  auto* uart = window.findChild<QToolButton*>("BtUART");
  ASSERT_NE(uart, nullptr);
  EXPECT_EQ(uart->width(), 60);
  EXPECT_EQ(uart->property("StyleLookup").toString(), "playtoolbutton");
  EXPECT_EQ(window.findChild<QWidget*>("GPLButtons")->height(), 150);
  auto* memo = window.findChild<QPlainTextEdit*>("Memo");
  ASSERT_NE(memo, nullptr);
  EXPECT_TRUE(memo->isReadOnly());

  auto* ports = window.findChild<QComboBox*>("CbUART");
  // Two ports plus the prompt at index 0 make three entries. The wait keeps events running, since
  // the list need not be filled by the time show() returns.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ports->count() == 3; }, 5000));
  EXPECT_EQ(ports->itemText(0), "Seleciona a Com");
  EXPECT_EQ(ports->itemText(1), "/dev/ttyUSB0");
  EXPECT_EQ(ports->itemText(2), "/dev/ttyACM1");
  EXPECT_EQ(ports->currentIndex(), 0);
  EXPECT_EQ(window.serialUse(), SerialUse::Console);
}

TEST(FirmwareWindowTest, ShowingClearsTheMemoAndDoubleClickClearsIt) {
  FirmwareWindow window(withPorts({}));
  // Written before the window is shown, so that show() has something to clear.
  window.updateMemo("antes");
  window.show();
  EXPECT_TRUE(window.memoLines().isEmpty());
  window.updateMemo("um");
  window.updateMemo("dois");
  EXPECT_EQ(window.memoLines(), (QStringList{"um", "dois"}));
  auto* memo = window.findChild<QPlainTextEdit*>("Memo");
  // A scroll area receives mouse events through its viewport, so the double-click is sent there
  // and not to the memo itself.
  QTest::mouseDClick(memo->viewport(), Qt::LeftButton);
  EXPECT_TRUE(window.memoLines().isEmpty());
}

TEST(FirmwareWindowTest, MemoFromWorkerThreadsKeepsEachThreadsOrder) {
  FirmwareWindow window(withPorts({}));
  window.show();
  std::atomic<int> done{0};
  auto writer = [&](const QString& tag) {
    for (int i = 0; i < 20; ++i) window.updateMemo(tag + QString::number(i));
    ++done;
  };
  std::thread a(writer, QStringLiteral("a"));
  std::thread b(writer, QStringLiteral("b"));
  // The writers do not wait for the memo: their lines arrive queued.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return done.load() == 2 && window.memoLines().size() >= 40; }, 5000))
      << window.memoLines().size();
  a.join();
  b.join();
  const QStringList lines = window.memoLines();
  ASSERT_EQ(lines.size(), 40);
  for (const QString tag : {"a", "b"}) {
    QStringList own = lines.filter(QRegularExpression("^" + tag));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(own.value(i), tag + QString::number(i));
  }
  std::thread clearer([&] {
    window.clearMemo();
    ++done;
  });
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return done.load() == 3 && window.memoLines().isEmpty(); }, 5000));
  clearer.join();
}

TEST(FirmwareWindowTest, InternetOnlyOffTheKitNetwork) {
  struct Case {
    bool kit, internet, available;
  };
  // All four combinations of the two answers; only internet without the kit's network counts as
  // available.
  for (const Case c : {Case{false, true, true}, Case{true, true, false}, Case{false, false, false},
                       Case{true, false, false}}) {
    FirmwareWindowNeeds needs = withPorts({});
    needs.isKubrioConnection = [c] { return c.kit; };
    needs.isConnectedToInternet = [c] { return c.internet; };
    FirmwareWindow window(std::move(needs));
    EXPECT_EQ(window.isInternetAvailable(), c.available) << c.kit << c.internet;
  }
  // withPorts() sets neither connection check, and the answer is then no.
  EXPECT_FALSE(FirmwareWindow(withPorts({})).isInternetAvailable());
}

// The console's tools work on what is shown: the time of each line when asked, a copy, a file.
TEST(FirmwareWindowTest, ConsoleToolsTimestampsCopyAndSave) {
  FirmwareWindow window(withPorts({}));
  window.show();
  window.updateMemo("um");
  window.updateMemo("dois\ntrês");
  auto* timestamps = window.findChild<QToolButton*>("BtTimestamps");
  timestamps->click();
  const QRegularExpression stamped("^\\[\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] ");
  for (const QString& line : window.memoLines()) {
    EXPECT_TRUE(stamped.match(line).hasMatch()) << line.toStdString();
  }
  timestamps->click();
  EXPECT_EQ(window.memoLines(), (QStringList{"um", "dois\ntrês"}));

  window.findChild<QToolButton*>("BtCopyMemo")->click();
  EXPECT_EQ(QApplication::clipboard()->text(), "um\ndois\ntrês");

  QTemporaryDir folder;
  const QString path = folder.filePath("console.log");
  window.findChild<QToolButton*>("BtSaveLog")->click();
  auto* dialog = window.findChild<QFileDialog*>("DlgSaveLog");
  ASSERT_NE(dialog, nullptr);
  dialog->selectFile(path);
  static_cast<QDialog*>(dialog)->accept();  // as the dialog's own button does
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(saved.readAll()), "um\ndois\ntrês\n");
  EXPECT_EQ(window.memoLines().last(), "Log salvo em " + path);

  // A file that cannot be written is said; what the console holds stays.
  window.findChild<QToolButton*>("BtSaveLog")->click();
  dialog = window.findChild<QFileDialog*>("DlgSaveLog");
  ASSERT_NE(dialog, nullptr);
  dialog->selectFile(folder.filePath("missing/console.log"));
  static_cast<QDialog*>(dialog)->accept();  // as the dialog's own button does
  // What is wrong and what to do, then the system's own text in parentheses.
  const QRegularExpression refused(
      "^Não foi possível salvar o log em .*/missing/console.log: escolha outra pasta ou outro nome "
      "\\(.+\\)$");
  EXPECT_TRUE(refused.match(window.memoLines().last()).hasMatch())
      << window.memoLines().last().toStdString();
  EXPECT_EQ(window.memoLines().first(), "um");

  window.findChild<QToolButton*>("BtClearMemo")->click();
  EXPECT_TRUE(window.memoLines().isEmpty());

  // Paused, new lines leave the view where the reader put it. Lines in quick succession are
  // drawn in batches.
  auto* memo = window.findChild<QPlainTextEdit*>("Memo");
  const auto drawn = [memo](int lines) {
    return QTest::qWaitFor([&] { return memo->document()->blockCount() == lines; }, 5000);
  };
  for (int i = 0; i < 300; ++i) window.updateMemo(QString::number(i));
  ASSERT_TRUE(drawn(300));
  QScrollBar* bar = memo->verticalScrollBar();
  EXPECT_EQ(bar->value(), bar->maximum());
  auto* pause = window.findChild<QToolButton*>("BtPauseScroll");
  pause->click();
  bar->setValue(10);
  window.updateMemo("novo");
  ASSERT_TRUE(drawn(301));
  EXPECT_EQ(bar->value(), 10);
  pause->click();
  window.updateMemo("mais um");
  ASSERT_TRUE(drawn(302));
  EXPECT_EQ(bar->value(), bar->maximum());
}

// Screen readers hear what each combo box is for and what it holds, and the status line's text.
TEST(FirmwareWindowTest, CombosAreNamedForWhatTheyAreForAndTheStatusLineReadsItsText) {
  FirmwareWindow window(withPorts({"/dev/ttyUSB0"}));
  window.show();
  auto* ports = window.findChild<QComboBox*>("CbUART");
  ASSERT_TRUE(QTest::qWaitFor([&] { return ports->count() == 2; }, 5000));
  const struct {
    const char* name;
    const char* forWhat;
    int other;  // an item to choose
  } combos[] = {{"CbUART", "Porta serial", 1}, {"CbLineEnding", "Fim de linha", 2}};
  for (const auto& c : combos) {
    SCOPED_TRACE(c.name);
    auto* combo = window.findChild<QComboBox*>(c.name);
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(combo);
    ASSERT_NE(a11y, nullptr);
    EXPECT_EQ(a11y->role(), QAccessible::ComboBox);
    EXPECT_EQ(a11y->text(QAccessible::Name), c.forWhat);
    EXPECT_EQ(a11y->text(QAccessible::Value), combo->currentText());
    combo->setCurrentIndex(c.other);
    EXPECT_EQ(a11y->text(QAccessible::Name), c.forWhat);
    EXPECT_EQ(a11y->text(QAccessible::Value), combo->itemText(c.other));
    ASSERT_TRUE(a11y->actionInterface() != nullptr);
    EXPECT_TRUE(a11y->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::showMenuAction()));
    EXPECT_EQ(a11y->child(0)->object(), static_cast<QObject*>(combo->view()));
  }
  auto* status = window.findChild<QLabel*>("LbCatalogueStatus");
  QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(status);
  EXPECT_EQ(a11y->text(QAccessible::Name), "Situação do catálogo");
  EXPECT_EQ(a11y->text(QAccessible::Description), "Catálogo ainda não consultado.");
}

// A typed path longer than the port field is shown whole below the buttons, inside the window.
TEST(FirmwareWindowTest, LongTypedPortPathIsShownWhole) {
  FirmwareWindow window(withPorts({}));
  window.show();
  auto* ports = window.findChild<QComboBox*>("CbUART");
  auto* whole = window.findChild<QLabel*>("LbPortPath");
  ASSERT_NE(whole, nullptr);
  const QString shortPath = "/dev/ttyUSB0";
  const QString longPath =
      "/dev/serial/by-id/usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_0001-if00-port0";
  for (const QString& path : {longPath, shortPath}) {
    SCOPED_TRACE(path.toStdString());
    ports->lineEdit()->selectAll();
    QTest::keyClicks(ports->lineEdit(), path);
    EXPECT_EQ(whole->isVisible(), path == longPath);
    if (path != longPath) continue;
    EXPECT_EQ(QString(whole->text()).remove(QChar(0x200B)), path);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(whole)->text(QAccessible::Description), path);
    EXPECT_LE(whole->geometry().right(), window.width());
    EXPECT_EQ(window.width(), 404);
  }
}

namespace {

struct ConsoleCapCase {
  const char* name;
  int appends;
  int linesEach;
  int charsEachLine;
  qsizetype keptLines;  // in all memo lines together
  qsizetype keptChars;  // at most
};

// The console keeps the newest 10,000 lines and 2,000,000 characters, however the module's
// output was cut into memo lines (one per received chunk); a chunk of more than 10,000 characters
// is drawn as several memo lines.
class ConsoleCapTest : public ::testing::TestWithParam<ConsoleCapCase> {};

}  // namespace

TEST_P(ConsoleCapTest, KeepsTheNewestLinesWithinTheCaps) {
  const ConsoleCapCase& c = GetParam();
  FirmwareWindow window(withPorts({}));
  window.show();
  QString lastChunk;
  for (int a = 0; a < c.appends; ++a) {
    QStringList chunk;
    for (int l = 0; l < c.linesEach; ++l) {
      const QString number = QString::number(a * c.linesEach + l);
      chunk << number + QString(std::max<qsizetype>(c.charsEachLine - number.size(), 0), u'x');
    }
    lastChunk = chunk.join(u'\n');
    window.updateMemo(lastChunk);
  }
  const QStringList lines = window.memoLines();
  qsizetype total = 0;
  qsizetype chars = 0;
  for (const QString& line : lines) {
    total += line.count(u'\n') + 1;
    chars += line.size();
  }
  // Whole memo lines go, so a little less than a cap may be left.
  EXPECT_LE(total, c.keptLines);
  EXPECT_GE(total, c.keptLines * 8 / 10);
  EXPECT_LE(chars, c.keptChars);
  // The newest line is there; a longer one was drawn as several.
  EXPECT_GT(lines.last().size(), 0);
  EXPECT_TRUE(lastChunk.endsWith(lines.last()));
  EXPECT_LE(lines.last().size(), 10000);
  // What is drawn is what is kept, once the batch is drawn.
  auto* memo = window.findChild<QPlainTextEdit*>("Memo");
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return memo->document()->blockCount() == lines.size(); }, 5000));
  EXPECT_EQ(memo->toPlainText().replace(QChar::LineSeparator, u'\n'), lines.join(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(
    Floods, ConsoleCapTest,
    ::testing::Values(ConsoleCapCase{"one_line_each", 30000, 1, 20, 10000, 200000},
                      ConsoleCapCase{"fifty_lines_each", 1000, 50, 80, 10000, 810000},
                      ConsoleCapCase{"long_lines", 250, 1, 10000, 200, 2000000},
                      ConsoleCapCase{"one_chunk_of_many_lines", 1, 15000, 5, 10000, 60000},
                      ConsoleCapCase{"one_huge_line", 1, 1, 3000000, 200, 2000000}),
    [](const auto& info) { return std::string(info.param.name); });
