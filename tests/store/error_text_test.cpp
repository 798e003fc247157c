// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTemporaryDir>
#include <cerrno>
#include <fstream>

#include "store/DataModule.h"
#include "store/LabStore.h"
#include "store/StoreError.h"
#include "store/store_test_util.h"

namespace kubrio::store {
namespace {
namespace fs = std::filesystem;

// Pins down the Portuguese texts shown to the user when SQLite or the system refuses something. A
// table of cases feeds result codes straight to describeSqliteError, and a further test does the
// same with errno values and describeSystemError. The last two tests provoke real failures, a
// read-only file and a damaged page, and check that the same texts arrive through startupError()
// or a StoreError. Wording changes therefore have to be made in the table and in the describing
// functions together.
struct TextCase {
  const char* name;
  int code;
  std::string original;
  std::string sentence;  // what the user reads before the path's end and the original
};

// Lets GoogleTest name the case in its messages instead of dumping the struct.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// Serves only as text in the messages; the table test never opens this path.
const fs::path kFile = "/home/aluno/Kubrio/Data/KubrioData.s3db";

class SqliteErrorText : public ::testing::TestWithParam<TextCase> {};

// The expected text is the sentence, a space and the original in brackets, so the locked case ends
// in "tente de novo. (database is locked)". The separate search for the path catches a table
// sentence written without it.
TEST_P(SqliteErrorText, SaysWhatIsWrongAndWhatToDoKeepingPathAndOriginal) {
  const auto& c = GetParam();
  const std::string text = describeSqliteError(c.code, c.original, kFile);
  EXPECT_EQ(text, c.sentence + " (" + c.original + ")");
  EXPECT_NE(text.find(kFile.string()), std::string::npos);
}

// Has to stay below kFile: globals of one source file are initialised in the order of their
// definitions, and this one reads the other.
const std::string kAt = kFile.string();

// Two rows use extended codes, which carry the primary code in their low byte:
// SQLITE_READONLY_DIRECTORY is 1544, and 1544 & 255 is 8, SQLITE_READONLY. It must read like the
// plain code. "Other" covers a code with no advice of its own, where only the general sentence
// remains.
INSTANTIATE_TEST_SUITE_P(
    Table, SqliteErrorText,
    ::testing::Values(
        TextCase{"Locked", SQLITE_BUSY, "database is locked",
                 "O banco de dados " + kAt +
                     " está em uso por outro programa. Feche esse programa e tente de novo."},
        TextCase{"TableLocked", SQLITE_LOCKED, "database table is locked",
                 "O banco de dados " + kAt +
                     " está em uso por outro programa. Feche esse programa e tente de novo."},
        TextCase{"ReadOnly", SQLITE_READONLY, "attempt to write a readonly database",
                 "O banco de dados " + kAt +
                     " não pode ser alterado: o arquivo ou a pasta dele é só para leitura. "
                     "Libere a gravação e tente de novo."},
        TextCase{"ReadOnlyFolder", SQLITE_READONLY_DIRECTORY,
                 "attempt to write a readonly database",
                 "O banco de dados " + kAt +
                     " não pode ser alterado: o arquivo ou a pasta dele é só para leitura. "
                     "Libere a gravação e tente de novo."},
        TextCase{"Malformed", SQLITE_CORRUPT, "database disk image is malformed",
                 "O banco de dados " + kAt +
                     " está danificado. Feche o programa e mova esse arquivo para outra pasta; "
                     "ao abrir de novo, um banco novo será criado."},
        TextCase{"NotADatabase", SQLITE_NOTADB, "file is not a database",
                 "O arquivo " + kAt +
                     " não é um banco de dados do Kubrio. Feche o programa e mova esse arquivo "
                     "para outra pasta; ao abrir de novo, um banco novo será criado."},
        TextCase{"CannotOpen", SQLITE_CANTOPEN, "unable to open database file",
                 "Não foi possível abrir o banco de dados " + kAt +
                     ". Verifique se a pasta existe e se você pode gravar nela, e tente de novo."},
        TextCase{"DiskFull", SQLITE_FULL, "database or disk is full",
                 "Não há espaço no disco para gravar o banco de dados " + kAt +
                     ". Libere espaço e tente de novo."},
        TextCase{"WriteFailed", SQLITE_IOERR_WRITE, "disk I/O error",
                 "Erro de leitura ou gravação no banco de dados " + kAt +
                     ". Verifique o disco e tente de novo."},
        TextCase{"Other", SQLITE_MISMATCH, "datatype mismatch",
                 "Erro no banco de dados " + kAt + "."}),
    [](const auto& info) { return std::string(info.param.name); });

// The bracketed endings are the system's own English descriptions of the errno values, so the test
// depends on a platform and locale that word them this way.
TEST(SystemErrorText, NamesThePathAndKeepsTheSystemsWords) {
  const fs::path bak = "/home/aluno/Kubrio/Data/KubrioData-100-2024-05-01.s3db.bak";
  EXPECT_EQ(describeSystemError(EACCES, bak),
            "Sem permissão para usar " + bak.string() +
                ". Verifique as permissões e tente de novo. (Permission denied)");
  EXPECT_EQ(describeSystemError(ENOSPC, bak),
            "Não há espaço no disco para " + bak.string() +
                ". Libere espaço e tente de novo. (No space left on device)");
  EXPECT_EQ(describeSystemError(EROFS, bak),
            bak.string() +
                " está num disco só para leitura. Use uma pasta gravável e tente de novo. "
                "(Read-only file system)");
}

TEST(StoreErrorText, ReadOnlyFileIsToldAtStart) {
  QTemporaryDir dir;
  const fs::path base = test::pathOf(dir);
  { DataModule prepare(base); }
  const fs::path file = base / "Data" / "KubrioData.s3db";
  // Set after the preparing module has closed, so the database is complete and only the right to
  // write is missing.
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  test::AsPlainUser user;
  if (!user.works()) GTEST_SKIP() << "cannot drop root's file permission override";
  DataModule dm(base);
  // Being able to read is not enough: a file that cannot be written counts as no database, and the
  // user is told at the start instead of at the first change.
  EXPECT_FALSE(dm.hasDatabase());
  EXPECT_EQ(dm.startupError(),
            describeSqliteError(SQLITE_READONLY, "attempt to write a readonly database", file));
}

// A page of TabEventos overwritten behind the module's back: opening still works (that page is
// not read), the first read of the table tells the user.
TEST(StoreErrorText, DamagedTableIsToldByTheQuery) {
  QTemporaryDir dir;
  const fs::path base = test::pathOf(dir);
  { DataModule prepare(base); }
  const fs::path file = base / "Data" / "KubrioData.s3db";
  // The root page is where any read of the table begins, so damage there cannot be missed by a
  // query on it.
  const auto root = test::scalarOf(file,
                                   "SELECT rootpage FROM sqlite_master WHERE name = "
                                   "'TabEventos'");
  const auto pageSize = test::scalarOf(file, "PRAGMA page_size");
  {
    // Opening for both input and output keeps the existing content; output alone would truncate
    // the file.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    // SQLite numbers pages from 1, so page n begins at (n - 1) * pageSize. With root page 4 and
    // pages of 4096 bytes that is byte 12288.
    f.seekp((root - 1) * pageSize);
    // A table page begins with a type byte, and 0xff is not one of the values the format allows,
    // so SQLite reports the page as malformed.
    f << std::string(64, '\xff');
  }

  DataModule dm(base);
  ASSERT_TRUE(dm.hasDatabase()) << dm.startupError();
  try {
    // No lab file 1 is needed: the damaged page is met before any row could be compared.
    LabStore(dm).eventsOfFile(1);
    ADD_FAILURE() << "a damaged table was read";
  } catch (const StoreError& e) {
    EXPECT_EQ(std::string(e.what()),
              describeSqliteError(SQLITE_CORRUPT, "database disk image is malformed", file));
  }
}

}  // namespace
}  // namespace kubrio::store
