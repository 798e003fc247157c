// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTemporaryFile>

namespace kubrio::firmware {

// A file written under a new temporary name in the target's folder and renamed over the target's
// directory entry by Commit. Whatever that entry was (a file, a planted symlink) is replaced, never
// written through, and nothing outside the folder is touched. Without Commit the temporary file
// goes away and the target stays as it was.
class ReplacingFile {
 public:
  explicit ReplacingFile(const QString& target);

  bool open();
  QIODevice& device() { return temp_; }
  // Flushes the bytes to disk and renames them over the target; false leaves the target alone.
  bool commit();

 private:
  QString target_;
  QTemporaryFile temp_;
};

}  // namespace kubrio::firmware
