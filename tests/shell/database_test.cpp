// SPDX-License-Identifier: GPL-3.0-or-later
// The data module as the window meets it: a database file held by another program, an
// outdated one.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>

#include "ShellHarness.h"
#include "fixtures/SqliteLockHolder.h"
#include "store/LabStore.h"
#include "store/SqlRunner.h"

namespace kubrio::test {
namespace {
namespace fs = std::filesystem;

// The window comes up at once; the lab pages say the file is busy and open it on the next
// visit once the other program has let go.
TEST(DatabaseAtStart, HeldByAnotherProgramLabsTryAgain) {
  ShellHarness h;
  QTemporaryDir other;
  const fs::path base = other.path().toStdString();
  { store::DataModule prepare(base); }
  SqliteLockHolder holder(base / "Data" / "KubrioData.s3db");
  ASSERT_TRUE(holder.locked());

  const auto start = std::chrono::steady_clock::now();
  h.useDataModule(std::make_unique<store::DataModule>(base));
  h.show();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_TRUE(h.main->isVisible());
  QCoreApplication::processEvents();
  EXPECT_TRUE(h.messages.isEmpty()) << h.messages.join(QLatin1Char('|')).toStdString();

  h.clickMenuItem(shell::LAB_LED);
  ASSERT_EQ(h.messages.size(), 1);
  EXPECT_TRUE(h.messages.front().contains(QStringLiteral("em uso por outro programa")))
      << h.messages.front().toStdString();
  EXPECT_EQ(h.main->currentPage(), h.find("TabMenu"));

  holder.release();
  h.clickMenuItem(shell::LAB_LED);
  EXPECT_EQ(h.messages.size(), 1) << h.messages.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(h.main->currentPage(), h.find("TabLabFiles"));
  h.main.reset();
}

// An outdated database: the window tells once where the old file went, and the lab pages open
// the new one.
TEST(DatabaseAtStart, OutdatedDatabaseIsPutAsideAndToldOnce) {
  ShellHarness h;
  store::LabStore(*h.db).addFile(6, QString());
  store::SqlRunner(h.db->sharedConnection()).run([](SQLite::Database& db) {
    db.exec("UPDATE TabApp SET DBVersion = 100 WHERE ID = 1");
  });
  h.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !h.messages.isEmpty(); }, 2000));
  const QString putAside =
      QStringLiteral(
          "O banco de dados era de uma versão antiga, e um novo foi criado. O antigo "
          "foi guardado em %1/KubrioData-100-")
          .arg(h.dir.filePath(QStringLiteral("Data")));
  EXPECT_TRUE(h.messages.front().startsWith(putAside)) << h.messages.front().toStdString();

  h.clickMenuItem(shell::LAB_LED);
  EXPECT_EQ(h.main->currentPage(), h.find("TabLabFiles"));
  EXPECT_EQ(h.find<QAbstractItemView>("LVLabFiles")->model()->rowCount(), 0);
  EXPECT_EQ(h.messages.size(), 1) << h.messages.join(QLatin1Char('|')).toStdString();
  h.main.reset();
}

// The program's own start: the window is shown first and the library opens once the menu has
// been painted, with no click. (A file given on the command line before that is imported all the
// same: OneProgramPerFolder's tests start the real program with one.)
TEST(DatabaseAtStart, OpensOnceTheMenuIsPainted) {
  ShellHarness h;
  store::LabStore(*h.db).addFile(5, QStringLiteral("Aula"));
  h.useDataModule(std::make_unique<store::DataModule>(h.dir.path().toStdString(),
                                                      store::DataModule::defaultAppVersion(),
                                                      store::DataModule::Opening::Later));
  h.main->show();
  EXPECT_FALSE(h.db->hasDatabase()) << "opened before the first paint";
  ASSERT_TRUE(QTest::qWaitFor([&] { return h.db->ready(); }, 5000));
  EXPECT_TRUE(h.messages.isEmpty()) << h.messages.join(QLatin1Char('|')).toStdString();
  h.clickMenuItem(shell::LAB_BUZZER);
  EXPECT_EQ(h.main->currentPage(), h.find("TabLabFiles"));
  EXPECT_EQ(h.find<QAbstractItemView>("LVLabFiles")->model()->rowCount(), 1);
  h.main.reset();
}

}  // namespace
}  // namespace kubrio::test
