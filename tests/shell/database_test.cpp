// The data module as the window meets it: a database file held by another program, an
// outdated one.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTemporaryDir>
#include <chrono>

#include "ShellHarness.h"
#include "fixtures/SqliteLockHolder.h"
#include "store/Schema.h"
#include "store/UKubDataBase.h"

namespace kubrio::test {
namespace {
namespace fs = std::filesystem;

// The window comes up at once; the lab pages say the file is busy and open it on the next
// visit once the other program has let go.
TEST(DatabaseAtStart, HeldByAnotherProgramLabsTryAgain) {
  ShellHarness h;
  QTemporaryDir other;
  const fs::path base = other.path().toStdString();
  { store::TDMdatabase prepare(base); }
  SqliteLockHolder holder(base / "Data" / "KubrioData.s3db");
  ASSERT_TRUE(holder.Locked());

  const auto start = std::chrono::steady_clock::now();
  h.db = std::make_unique<store::TDMdatabase>(base);
  h.main->AttachDataModule(h.db.get());
  h.Show();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_TRUE(h.main->isVisible());
  QCoreApplication::processEvents();
  EXPECT_TRUE(h.messages.isEmpty()) << h.messages.join(QLatin1Char('|')).toStdString();

  h.main->LVMenuItemClickEx(shell::LAB_LED);
  ASSERT_EQ(h.messages.size(), 1);
  EXPECT_TRUE(h.messages.front().contains(QStringLiteral("em uso por outro programa")))
      << h.messages.front().toStdString();
  EXPECT_EQ(h.main->CurrentPage(), h.Find("TabMenu"));

  holder.Release();
  h.main->LVMenuItemClickEx(shell::LAB_LED);
  EXPECT_EQ(h.messages.size(), 1) << h.messages.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(h.main->CurrentPage(), h.Find("TabLabFiles"));
  h.main.reset();
}

// An outdated database: the window tells once where the old file went, and the lab pages open
// the new one.
TEST(DatabaseAtStart, OutdatedDatabaseIsPutAsideAndToldOnce) {
  ShellHarness h;
  {
    auto q = h.db->getFDQuery();
    store::InsertRow(*q, store::schema::kTabLabFiles, store::schema::kTipo, "6");
    q->Close();
    store::UpdateFieldByID(*q, store::schema::kTabApp, 1, store::schema::kDBVersion,
                           std::int64_t{100});
  }
  h.Show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !h.messages.isEmpty(); }, 2000));
  const QString putAside =
      QStringLiteral(
          "O banco de dados era de uma versão antiga, e um novo foi criado. O antigo "
          "foi guardado em %1/KubrioData-100-")
          .arg(h.dir.filePath(QStringLiteral("Data")));
  EXPECT_TRUE(h.messages.front().startsWith(putAside)) << h.messages.front().toStdString();

  h.main->LVMenuItemClickEx(shell::LAB_LED);
  EXPECT_EQ(h.main->CurrentPage(), h.Find("TabLabFiles"));
  EXPECT_EQ(h.Find<QListWidget>("LVLabFiles")->count(), 0);
  EXPECT_EQ(h.messages.size(), 1) << h.messages.join(QLatin1Char('|')).toStdString();
  h.main.reset();
}

}  // namespace
}  // namespace kubrio::test
