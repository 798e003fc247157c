// The data module as the window meets it: a database file held by another program.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTemporaryDir>
#include <chrono>

#include "ShellHarness.h"
#include "fixtures/SqliteLockHolder.h"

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

}  // namespace
}  // namespace kubrio::test
