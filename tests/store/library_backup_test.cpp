// A copy of the whole library with SQLite's online backup and its restore, on real database
// files: consistent while another thread writes, everything back after a restore, the library
// of the moment kept aside, and files that are no library of this program refused.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <atomic>
#include <thread>

#include "store/LibraryBackup.h"
#include "store/StoreError.h"
#include "store/store_test_util.h"

namespace kubrio::store {
namespace {

QByteArray hash(const std::filesystem::path& file) {
  QFile f(QString::fromStdString(file.string()));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

std::vector<LabEvent> tenEvents(int base) {
  std::vector<LabEvent> events(10);
  for (int i = 0; i < 10; ++i) {
    events[i].detail = QStringLiteral("e%1").arg(base + i);
    events[i].buzzerTimeMs = 100 * i;
    events[i].carTime = 1 + i;
  }
  return events;
}

// Every file with its events, as the store reads them.
std::vector<std::pair<LabFile, std::vector<LabEvent>>> library(LabStore& labs) {
  std::vector<std::pair<LabFile, std::vector<LabEvent>>> out;
  for (int kind : {5, 6, 7})
    for (const LabFile& f : labs.filesOfKind(kind)) out.emplace_back(f, labs.eventsOfFile(f.id));
  return out;
}

TEST(LibraryBackup, CopyWhileWritingThenRestoreBringsEverythingBack) {
  QTemporaryDir dir;
  DataModule db(test::pathOf(dir));
  LabStore labs(db);
  for (int kind : {5, 6, 7}) labs.addFileWithEvents(kind, QStringLiteral("Aula"), tenEvents(kind));

  // A writer adds whole files of ten events meanwhile, as a class at work would.
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int n = 0; !stop; ++n)
      labs.addFileWithEvents(5, QStringLiteral("w%1").arg(n), tenEvents(n));
  });
  const std::filesystem::path copy = test::pathOf(dir) / "copia.s3db";
  LibraryBackup(db).backupTo(copy);
  stop = true;
  writer.join();
  EXPECT_FALSE(std::filesystem::exists(copy.string() + ".parcial"));
  LibraryBackup::check(copy);

  // The copy holds whole files only: every one with its ten events.
  {
    QTemporaryDir other;
    std::filesystem::create_directories(test::pathOf(other) / "Data");
    std::filesystem::copy_file(copy, test::pathOf(other) / "Data" / "KubrioData.s3db");
    DataModule copied(test::pathOf(other));
    LabStore copiedLabs(copied);
    for (const auto& [file, events] : library(copiedLabs)) EXPECT_EQ(events.size(), 10u) << file.id;
  }

  // Restore: what the copy holds comes back, ids and all; the library it replaces is kept.
  SQLite::Database snapshotDb(copy, SQLite::OPEN_READONLY);
  const long long filesInCopy =
      snapshotDb.execAndGet("SELECT COUNT(*) FROM TabLabFiles").getInt64();
  labs.deleteFile(labs.filesOfKind(6).front().id);
  labs.addFile(7, QStringLiteral("nova"));
  const auto beforeRestore = library(labs);
  const std::filesystem::path kept = LibraryBackup(db).restoreFrom(copy);
  EXPECT_EQ(kept.parent_path(), db.workDirData());
  EXPECT_TRUE(kept.filename().string().starts_with("KubrioData-"));
  EXPECT_TRUE(kept.filename().string().ends_with(".s3db.bak"));
  const auto restored = library(labs);
  EXPECT_EQ(static_cast<long long>(restored.size()), filesInCopy);
  EXPECT_EQ(labs.filesOfKind(6).size(), 1u);
  EXPECT_TRUE(labs.filesOfKind(7).size() == 1u && labs.filesOfKind(7)[0].name == "Aula");
  EXPECT_EQ(test::scalarOf(kept, "SELECT COUNT(*) FROM TabLabFiles"),
            static_cast<long long>(beforeRestore.size()));
  // The restored library works on: a new lab gets the next id.
  EXPECT_GT(labs.addFile(6, QStringLiteral("depois")).id, 0);
}

TEST(LibraryBackup, FilesThatAreNoLibraryAreRefusedAndNothingChanges) {
  QTemporaryDir dir;
  DataModule db(test::pathOf(dir));
  LabStore labs(db);
  labs.addFileWithEvents(5, QStringLiteral("Aula"), tenEvents(0));
  const auto at = [&](const char* name) { return test::pathOf(dir) / name; };
  {
    QFile text(QString::fromStdString(at("texto.s3db").string()));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("isto não é um banco de dados");
  }
  // A copy of this program's library, then spoiled one way each.
  const auto spoiled = [&](const char* name, const char* sql) {
    LibraryBackup(db).backupTo(at(name));
    SQLite::Database c(at(name), SQLite::OPEN_READWRITE);
    c.exec(sql);
  };
  spoiled("sem_tabela.s3db", "DROP TABLE TabEventos");
  spoiled("sem_linha.s3db", "DELETE FROM TabApp");
  spoiled("versao.s3db", "UPDATE TabApp SET DBVersion = 100");
  spoiled("coluna.s3db", "ALTER TABLE TabLabFiles ADD COLUMN Extra INT");
  {
    SQLite::Database other(at("outro.s3db"), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    other.exec("CREATE TABLE Notas (ID INTEGER PRIMARY KEY, Texto STRING)");
  }
  const QByteArray before = hash(db.databasePath());
  for (const char* name : {"texto.s3db", "sem_tabela.s3db", "sem_linha.s3db", "versao.s3db",
                           "coluna.s3db", "outro.s3db"}) {
    try {
      LibraryBackup(db).restoreFrom(at(name));
      ADD_FAILURE() << name << " accepted";
    } catch (const StoreError& e) {
      EXPECT_TRUE(
          std::string(e.what()).starts_with("\"" + std::string(name) + "\" não é uma cópia"))
          << e.what();
    }
    EXPECT_EQ(hash(db.databasePath()), before) << name;
  }
  for (const auto& entry : std::filesystem::directory_iterator(db.workDirData()))
    EXPECT_FALSE(entry.path().string().ends_with(".bak")) << entry.path();
  EXPECT_EQ(labs.eventsOfFile(labs.filesOfKind(5).front().id).size(), 10u);
}

TEST(LibraryBackup, UnwritableTargetOrTheOpenFileItselfAreRefused) {
  QTemporaryDir dir;
  DataModule db(test::pathOf(dir));
  LabStore labs(db);
  labs.addFile(5, QStringLiteral("Aula"));
  EXPECT_THROW(LibraryBackup(db).backupTo(test::pathOf(dir) / "nao" / "existe.s3db"), StoreError);
  EXPECT_FALSE(std::filesystem::exists(test::pathOf(dir) / "nao"));
  const QByteArray before = hash(db.databasePath());
  EXPECT_THROW(LibraryBackup(db).backupTo(db.databasePath()), StoreError);
  EXPECT_THROW(LibraryBackup(db).restoreFrom(db.databasePath()), StoreError);
  EXPECT_EQ(hash(db.databasePath()), before);
  EXPECT_EQ(labs.filesOfKind(5).size(), 1u);
}

}  // namespace
}  // namespace kubrio::store
