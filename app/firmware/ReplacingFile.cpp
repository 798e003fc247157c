// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/ReplacingFile.h"

#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace kubrio::firmware {

ReplacingFile::ReplacingFile(const QString& target)
    : target_(QFileInfo(target).absoluteFilePath()),
      // Exclusive creation under a fresh name: a link planted there is never followed either.
      temp_(QFileInfo(target_).absolutePath() + QStringLiteral("/.") +
            QFileInfo(target_).fileName() + QStringLiteral(".XXXXXX")) {}

bool ReplacingFile::open() { return temp_.open(); }

bool ReplacingFile::commit() {
  if (!temp_.isOpen() || !temp_.flush() || ::fsync(temp_.handle()) != 0) return false;
  // A temporary file is private; an image is not.
  temp_.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  // rename() replaces the directory entry itself, a symlink included.
  if (std::rename(QFile::encodeName(temp_.fileName()).constData(),
                  QFile::encodeName(target_).constData()) != 0) {
    return false;
  }
  temp_.setAutoRemove(false);
  temp_.close();
  return true;
}

}  // namespace kubrio::firmware
