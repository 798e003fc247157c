// SPDX-License-Identifier: GPL-3.0-or-later
// "Fazer cópia de segurança" and "Restaurar cópia" under the menu of the real main screen, the
// file dialogs answered by the test.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include "ShellHarness.h"
#include "labs/LibraryBackupBar.h"
#include "store/LabStore.h"
#include "store/store_test_util.h"

namespace kubrio::test {
namespace {

// Clicks the backup and restore buttons of the real main screen and judges the result by the
// messages collected in ShellHarness, the lab list and the database itself. An Answers object
// takes the place of the file dialogs, so a test sets the path it wants just before each click.
// The first test takes a library through backup, change, refused restore and real restore; the
// second goes through a table of paths that must be refused. The hash of the database file shows
// that a refused restore left it as it was.
QByteArray hash(const std::filesystem::path& file) {
  QFile f(QString::fromStdString(file.string()));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The test's answers to the file dialogs.
struct Answers : labs::BackupDialogs {
  QString target;
  QString source;
  QString backupTarget(QWidget*, const QString&) override { return target; }
  QString restoreSource(QWidget*) override { return source; }
};

// Reads the shown text of the rows through the model, so it gives what the list holds now, in its
// order.
std::vector<QString> names(QAbstractItemView* list) {
  std::vector<QString> out;
  for (int i = 0; i < list->model()->rowCount(); ++i)
    out.push_back(list->model()->index(i, 0).data().toString());
  return out;
}

TEST(LibraryBackupBar, BackupThenRestoreBringsTheLabsBackAndReloadsTheList) {
  ShellHarness h;
  h.show();
  store::LabStore labs(*h.db);
  const store::LabFile led = labs.addFile(link::KBRIO_LABLED, QStringLiteral("Pisca"));
  store::LabEvent e;
  // A value to recognise later: finding 750 again after the restore shows that the events came
  // back along with the file entry.
  e.ledTimeMs = 750;
  labs.addEvent(led.id, e);
  const QString copy = h.dir.filePath(QStringLiteral("copia.s3db"));
  auto* bar = h.find<labs::LibraryBackupBar>("LibraryBackupBar");
  ASSERT_NE(bar, nullptr);
  auto answers = std::make_unique<Answers>();
  // The reference is taken before the move, because the bar owns the object from setDialogs on;
  // the test changes the paths through it afterwards.
  Answers& dialogs = *answers;
  dialogs.target = copy;
  bar->setDialogs(std::move(answers));

  QTest::mouseClick(h.find("BtLibraryBackup"), Qt::LeftButton);
  EXPECT_EQ(h.messages.last(), QStringLiteral("Cópia de segurança gravada."));
  // The library now differs from the copy in both directions: "Pisca" is gone and "Outra" is new.
  // The restore must replace the library, not merge the two, so the list ends with "Pisca" alone.
  labs.deleteFile(led.id);
  labs.addFile(link::KBRIO_LABLED, QStringLiteral("Outra"));

  // A file that is not a library of this program changes nothing.
  const QString text = h.dir.filePath(QStringLiteral("notas.s3db"));
  {
    // The inner block closes the file, so its text is on disk before the restore reads it.
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("notas da aula");
  }
  const QByteArray before = hash(h.db->databasePath());
  dialogs.source = text;
  QTest::mouseClick(h.find("BtLibraryRestore"), Qt::LeftButton);
  EXPECT_TRUE(h.messages.last().startsWith(QStringLiteral("\"notas.s3db\" não é uma cópia")))
      << h.messages.last().toStdString();
  EXPECT_EQ(hash(h.db->databasePath()), before);

  // The list is opened before the restore and not opened again, so "Pisca" can show up in it only
  // if the restore reloads it.
  h.clickMenuItem(shell::LAB_LED);
  auto* files = h.find<QAbstractItemView>("LVLabFiles");
  EXPECT_EQ(names(files), (std::vector<QString>{"Outra"}));
  dialogs.source = copy;
  QTest::mouseClick(h.find("BtLibraryRestore"), Qt::LeftButton);
  EXPECT_TRUE(h.messages.last().startsWith(QStringLiteral("Cópia restaurada.")))
      << h.messages.last().toStdString();
  EXPECT_EQ(names(files), (std::vector<QString>{"Pisca"}));
  // The lookup uses the id from before the backup, so the restored file must have kept it.
  ASSERT_EQ(labs.eventsOfFile(led.id).size(), 1u);
  EXPECT_EQ(labs.eventsOfFile(led.id)[0].ledTimeMs, 750);
}

// Through the buttons: what cannot be restored or written is told in Portuguese, with what to do,
// the system's own text only after that.
TEST(LibraryBackupBar, RefusalsAreToldInPortuguese) {
  ShellHarness h;
  h.show();
  auto answers = std::make_unique<Answers>();
  Answers& dialogs = *answers;
  h.find<labs::LibraryBackupBar>("LibraryBackupBar")->setDialogs(std::move(answers));
  const auto at = [&](const char* name) { return h.dir.filePath(QString::fromUtf8(name)); };
  ASSERT_TRUE(QDir(h.dir.path()).mkpath(QStringLiteral("pasta.s3db/dentro")));
  // The link names itself as its target, so following it never reaches a file.
  ASSERT_TRUE(QFile::link(QStringLiteral("laco.s3db"), at("laco.s3db")));
  {
    QFile f(at("notas.s3db"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("notas da aula");
  }
  const struct {
    const char* button;
    const char* file;
    const char* said;
  } cases[] = {
      {"BtLibraryRestore", "pasta.s3db", "é uma pasta"},
      {"BtLibraryRestore", "laco.s3db", "link simbólico"},
      {"BtLibraryRestore", "notas.s3db", "não é um banco de dados"},
      {"BtLibraryBackup", "pasta.s3db", "já existe uma pasta"},
      {"BtLibraryBackup", "laco.s3db/copia.s3db", "link simbólico"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " " + c.file);
    // Both answers get the same path, since the button in the case decides which one is asked for.
    dialogs.source = dialogs.target = at(c.file);
    // Counting from here shows that one click gives exactly one message, and that the text checked
    // below is not left over from the case before.
    const qsizetype told = h.messages.size();
    QTest::mouseClick(h.find(c.button), Qt::LeftButton);
    ASSERT_EQ(h.messages.size(), told + 1);
    const std::string message = h.messages.last().toStdString();
    EXPECT_TRUE(store::test::isPortugueseMessage(message));
    EXPECT_NE(message.find(c.said), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace kubrio::test
