#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <filesystem>
#include <string>

namespace kubrio::store::test {

inline std::filesystem::path PathOf(const QTemporaryDir& dir) { return dir.path().toStdString(); }

// Reads the file behind the module's back, on a connection of its own.
inline long long ScalarOf(const std::filesystem::path& dbFile, const std::string& sql) {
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
  bool Works() const { return geteuid() != 0 || dropped_; }

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
  bool dropped_ = false;
};

}  // namespace kubrio::store::test
