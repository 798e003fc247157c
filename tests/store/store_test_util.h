// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QString>
#include <QTemporaryDir>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "store/DataModule.h"
#include "store/FirmwareStore.h"
#include "store/LabStore.h"
#include "store/SqlRunner.h"

// How texts and the typed stores' rows read in a failed expectation.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace kubrio::store {

inline void PrintTo(const LabFile& f, std::ostream* os) {
  *os << "{id " << f.id << ", kind " << f.kind << ", \"" << f.name.toStdString() << "\"}";
}

inline void PrintTo(const LabEvent& e, std::ostream* os) {
  *os << "{id " << e.id << ", file " << e.fileId << ", order " << e.order << ", \""
      << e.detail.toStdString() << "\", led " << e.ledColor << "/" << e.ledBlink << "/"
      << e.ledTimeMs << ", buzzer " << e.buzzerNote << "/" << e.buzzerTimeMs << ", car "
      << e.carTime << "/" << e.carMove << "/" << e.carSpeed << "/" << e.carCurve << "}";
}

inline void PrintTo(const CarStep& s, std::ostream* os) {
  *os << "{event " << s.eventId << ", order " << s.order << ", move " << s.move << ", speed "
      << s.speed << ", curve " << s.curve << ", time " << s.time << "}";
}

inline void PrintTo(const FirmwareRow& r, std::ostream* os) {
  *os << "{id " << r.id << ", model " << r.model << ", version " << r.version << ", \""
      << r.data.toStdString() << "\", \"" << r.fileName.toStdString() << "\"}";
}

}  // namespace kubrio::store

namespace kubrio::store::test {

inline std::filesystem::path pathOf(const QTemporaryDir& dir) { return dir.path().toStdString(); }

// Reads the file behind the module's back, on a connection of its own.
inline long long scalarOf(const std::filesystem::path& dbFile, const std::string& sql) {
  SQLite::Database db(dbFile, SQLite::OPEN_READONLY);
  return db.execAndGet(sql).getInt64();
}

// Root passes every permission check: while it lives, this thread runs without that power, as
// a user would. Capabilities belong to the thread, and the permitted set keeps it for later.
class AsPlainUser {
 public:
  AsPlainUser() {
    if (geteuid() != 0) return;
    if (syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct dropped[2] = {saved_[0], saved_[1]};
    dropped[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    dropped_ = syscall(SYS_capset, &header_, dropped) == 0;
  }
  ~AsPlainUser() {
    if (dropped_) syscall(SYS_capset, &header_, saved_);
  }
  AsPlainUser(const AsPlainUser&) = delete;
  AsPlainUser& operator=(const AsPlainUser&) = delete;
  bool works() const { return geteuid() != 0 || dropped_; }

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
  bool dropped_ = false;
};

// A FIFO that nobody writes to. Going away it opens its write end once, so that a reader stuck
// in open() (the fault it is made to show) is let go and the test ends instead of hanging.
class Fifo {
 public:
  explicit Fifo(std::filesystem::path path) : path_(std::move(path)) {
    EXPECT_EQ(mkfifo(path_.c_str(), 0600), 0) << path_;
  }
  ~Fifo() {
    letReadersGo();
    ::unlink(path_.c_str());
  }
  // A writer comes and goes: a reader waiting in open() gets the file, then its end.
  void letReadersGo() const {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  }
  Fifo(const Fifo&) = delete;
  Fifo& operator=(const Fifo&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The first column of every row, as text (NULL as "NULL"), on a connection of its own.
inline std::vector<std::string> textsOf(const std::filesystem::path& dbFile,
                                        const std::string& sql) {
  SQLite::Database db(dbFile, SQLite::OPEN_READONLY);
  SQLite::Statement st(db, sql);
  std::vector<std::string> out;
  while (st.executeStep())
    out.push_back(st.getColumn(0).isNull() ? "NULL" : st.getColumn(0).getString());
  return out;
}

// Writes behind the module's back: rows as another program would have left them.
inline void execOn(const std::filesystem::path& dbFile, const std::string& sql) {
  SQLite::Database db(dbFile, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  db.exec(sql);
}

// Typed-store tests run twice: once as SQLite orders rows by itself, once with the module's
// connection handing unordered rows out backwards. A list that is right both ways has its
// order written into its SQL.
enum class RowOrder { Natural, Reversed };

// Runs sql on the module's own connection, under its lock; returns the rows it changed.
inline int execThrough(DataModule& dm, const std::string& sql) {
  return SqlRunner(dm.sharedConnection()).run([&](SQLite::Database& db) { return db.exec(sql); });
}

inline void applyRowOrder(DataModule& dm, RowOrder order) {
  if (order == RowOrder::Reversed) execThrough(dm, "PRAGMA reverse_unordered_selects = ON");
}

inline void PrintTo(RowOrder order, std::ostream* os) {
  *os << (order == RowOrder::Natural ? "Natural" : "Reversed");
}

inline std::string rowOrderName(const ::testing::TestParamInfo<RowOrder>& info) {
  return info.param == RowOrder::Natural ? "Natural" : "Reversed";
}

inline const auto kBothRowOrders = ::testing::Values(RowOrder::Natural, RowOrder::Reversed);

// A message for the user says in Portuguese what is wrong and what to do; the system's own
// (English) text may follow only at the very end, in parentheses.
inline ::testing::AssertionResult isPortugueseMessage(const std::string& text) {
  std::string before = text;
  if (const auto open = text.rfind(" (");
      open != std::string::npos && (text.ends_with(")") || text.ends_with(").")))
    before = text.substr(0, open);
  for (const char* english : {"Permission denied", "Operation not permitted", "directory",
                              "symbolic link", "not a database", "No such file", "Not a directory",
                              "unable to open", "disk I/O", "Read-only file system", "malformed"}) {
    if (before.find(english) != std::string::npos)
      return ::testing::AssertionFailure() << "\"" << english << "\" before the end: " << text;
  }
  if (before.find("; ") == std::string::npos && before.find(". ") == std::string::npos)
    return ::testing::AssertionFailure() << "says nothing of what to do: " << text;
  return ::testing::AssertionSuccess();
}

}  // namespace kubrio::store::test
