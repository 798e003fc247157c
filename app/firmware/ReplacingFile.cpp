#include "firmware/ReplacingFile.h"

#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace kubrio::firmware {

ReplacingFile::ReplacingFile(const QString& target)
    : FTarget(QFileInfo(target).absoluteFilePath()),
      // Exclusive creation under a fresh name: a link planted there is never followed either.
      FTemp(QFileInfo(FTarget).absolutePath() + QStringLiteral("/.") +
            QFileInfo(FTarget).fileName() + QStringLiteral(".XXXXXX")) {}

bool ReplacingFile::Open() { return FTemp.open(); }

bool ReplacingFile::Commit() {
  if (!FTemp.isOpen() || !FTemp.flush() || ::fsync(FTemp.handle()) != 0) return false;
  // A temporary file is private; an image is not.
  FTemp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                       QFile::ReadOther);
  // rename() replaces the directory entry itself, a symlink included.
  if (std::rename(QFile::encodeName(FTemp.fileName()).constData(),
                  QFile::encodeName(FTarget).constData()) != 0) {
    return false;
  }
  FTemp.setAutoRemove(false);
  FTemp.close();
  return true;
}

}  // namespace kubrio::firmware
