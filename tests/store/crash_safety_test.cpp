// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <csignal>
#include <optional>

#include "store/DataModule.h"
#include "store/LabStore.h"
#include "store/store_test_util.h"

namespace kubrio::store {
namespace {

struct KillCase {
  const char* name;
  bool inOpenTransaction;  // the row is added inside a transaction that is never committed
  long long expectedRows;
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class KilledAfterPost : public ::testing::TestWithParam<KillCase> {};

// A child process adds a lab file and is killed with SIGKILL at once, its data module still
// open; the file must hold exactly what was committed and stay sound.
TEST_P(KilledAfterPost, KeepsWhatWasCommitted) {
  QTemporaryDir dir;
  const auto base = test::pathOf(dir);
  { DataModule prepare(base); }

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    try {
      DataModule dm(base);
      std::optional<DataModule::Transaction> txn;
      if (GetParam().inOpenTransaction) txn.emplace(dm.beginTransaction());
      LabStore(dm).addFile(6, "Pisca");
      (void)!write(ready[1], "p", 1);
    } catch (...) {
      _exit(2);  // the parent sees no "p" and fails
    }
    for (;;) pause();
  }
  close(ready[1]);
  char got = 0;
  const auto n = read(ready[0], &got, 1);
  close(ready[0]);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_EQ(n, 1) << "child failed before writing";
  ASSERT_TRUE(WIFSIGNALED(status));

  DataModule dm(base);
  ASSERT_TRUE(dm.hasDatabase()) << dm.startupError();
  const auto file = dm.databasePath();
  EXPECT_EQ(test::scalarOf(file, "SELECT COUNT(*) FROM TabLabFiles WHERE Nome = 'Pisca'"),
            GetParam().expectedRows);
  SQLite::Database db(file, SQLite::OPEN_READONLY);
  EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
}

INSTANTIATE_TEST_SUITE_P(Cases, KilledAfterPost,
                         ::testing::Values(KillCase{"Committed", false, 1},
                                           KillCase{"UncommittedTransaction", true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kubrio::store
