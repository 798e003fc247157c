// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/DataFolder.h"

#include <unistd.h>

#include <cerrno>

#include "store/StoreError.h"

namespace kubrio::store {
namespace fs = std::filesystem;
namespace {

// Readies the base folder in three steps: look at what is there, create it if missing, then test
// write access. Filesystem failures arrive as error codes, which reason() words for the returned
// message.
std::string reason(const std::error_code& ec) {
  switch (ec.value()) {
    case EACCES:
    case EPERM:
      return StoreError::tr("sem permissão").toStdString();
    case EROFS:
      return StoreError::tr("o disco só pode ser lido").toStdString();
    case ENOSPC:
      return StoreError::tr("o disco está cheio").toStdString();
    case ENOTDIR:
      return StoreError::tr("parte do caminho é um arquivo").toStdString();
    default:
      // Other codes reach the user as a number: EIO on Linux reads "erro 5".
      return StoreError::tr("erro %1").arg(ec.value()).toStdString();
  }
}

}  // namespace

std::string prepareDataFolder(const fs::path& folder, bool withParents) {
  const QString name = QString::fromStdString(folder.string());
  std::error_code ec;
  const fs::file_status status = fs::status(folder, ec);
  if (fs::exists(status)) {
    if (!fs::is_directory(status))
      return StoreError::tr("A pasta de dados %1 não é uma pasta.").arg(name).toStdString();
  } else {
    const fs::path parent = folder.parent_path();
    // For /a/b/c with /a/b missing, the message names /a/b, the level the user has to supply.
    if (!withParents && !fs::is_directory(parent, ec)) {
      return StoreError::tr(
                 "A pasta de dados %1 não existe e não pode ser criada: a pasta %2 não existe.")
          .arg(name, QString::fromStdString(parent.string()))
          .toStdString();
    }
    if (withParents) {
      fs::create_directories(folder, ec);
    } else {
      // A directory that appeared since the status check is no error here, so it goes on to the
      // access test.
      fs::create_directory(folder, ec);
    }
    // The create call has overwritten any not-found code left in ec by the status check.
    if (ec)
      return StoreError::tr("Não foi possível criar a pasta de dados %1 (%2).")
          .arg(name, QString::fromStdString(reason(ec)))
          .toStdString();
  }
  // The data module creates Data, Logs and Firmwares here: refuse now rather than half-way.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    return StoreError::tr("Não é possível gravar na pasta de dados %1 (%2).")
        .arg(name, QString::fromStdString(reason(std::error_code(errno, std::generic_category()))))
        .toStdString();
  }
  return {};
}

}  // namespace kubrio::store
