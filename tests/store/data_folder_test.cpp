// SPDX-License-Identifier: GPL-3.0-or-later
// Readying the base folder before the data module writes under it: what is created, what is
// refused, and that a refusal leaves the disk as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <fstream>
#include <set>

#include "store/DataFolder.h"
#include "store_test_util.h"

namespace kubrio::store {
namespace {

namespace fs = std::filesystem;

std::set<std::string> tree(const fs::path& root) {
  std::set<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    entries.insert(fs::relative(entry.path(), root).string());
  return entries;
}

struct FolderCase {
  const char* name;
  const char* folder;  // under the temporary root
  bool withParents;
  const char* refusal;  // part of the message; empty: ready
  std::set<std::string> after;
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class DataFolderTest : public ::testing::TestWithParam<FolderCase> {};

// The root holds a folder "old" with a file in it, and a plain file "file".
TEST_P(DataFolderTest, ReadiesOrRefuses) {
  const FolderCase& c = GetParam();
  QTemporaryDir temp;
  const fs::path root = test::pathOf(temp);
  fs::create_directory(root / "old");
  std::ofstream(root / "old" / "keep.txt") << "x";
  std::ofstream(root / "file") << "x";

  const std::string message = prepareDataFolder(root / c.folder, c.withParents);

  if (std::string(c.refusal).empty()) {
    EXPECT_EQ(message, "");
  } else {
    EXPECT_NE(message.find(c.refusal), std::string::npos) << message;
    EXPECT_NE(message.find((root / c.folder).string()), std::string::npos) << message;
  }
  std::set<std::string> expected = {"old", "old/keep.txt", "file"};
  expected.insert(c.after.begin(), c.after.end());
  EXPECT_EQ(tree(root), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DataFolderTest,
    ::testing::Values(
        FolderCase{"Existing", "old", false, "", {}},
        FolderCase{"LastLevelMissing", "new", false, "", {"new"}},
        FolderCase{"ParentMissing", "a/b", false, "a pasta " /* names the parent */, {}},
        FolderCase{"ParentsMadeWhenAsked", "a/b", true, "", {"a", "a/b"}},
        FolderCase{"File", "file", false, "não é uma pasta", {}},
        FolderCase{"UnderAFile", "file/sub", true, "parte do caminho é um arquivo", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DataFolder, RefusesAFolderItCannotWriteInto) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "root writes everywhere; the kubrio process test runs "
                    "this case as another user";
  QTemporaryDir temp;
  const fs::path locked = test::pathOf(temp) / "locked";
  fs::create_directory(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_NE(prepareDataFolder(locked, false).find("Não é possível gravar"), std::string::npos);
  EXPECT_NE(prepareDataFolder(locked / "sub", false).find("sem permissão"), std::string::npos);
  fs::permissions(locked, fs::perms::owner_all);
}

}  // namespace
}  // namespace kubrio::store
