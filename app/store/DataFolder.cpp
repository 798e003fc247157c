/*
 * Checks or creates the base folder and words each failure as a Portuguese sentence for the user.
 * An existing path must be a directory; a missing one is created, one level or all of them, and
 * both routes end in the same write check. File-system failures travel as error codes, which
 * reason() puts into words.
 */
#include "store/DataFolder.h"

#include <unistd.h>

#include <cerrno>

namespace kubrio::store {
namespace fs = std::filesystem;
namespace {

// A code without a wording of its own still reaches the user as its number: EIO gives "erro 5".
std::string reason(const std::error_code& ec) {
  switch (ec.value()) {
    case EACCES:
    case EPERM:
      return "sem permissão";
    case EROFS:
      return "o disco só pode ser lido";
    case ENOSPC:
      return "o disco está cheio";
    case ENOTDIR:
      return "parte do caminho é um arquivo";
    default:
      return "erro " + std::to_string(ec.value());
  }
}

}  // namespace

std::string prepareDataFolder(const fs::path& folder, bool withParents) {
  const std::string name = folder.string();
  std::error_code ec;
  const fs::file_status status = fs::status(folder, ec);
  if (fs::exists(status)) {
    if (!fs::is_directory(status)) return "A pasta de dados " + name + " não é uma pasta.";
  } else {
    const fs::path parent = folder.parent_path();
    if (!withParents && !fs::is_directory(parent, ec)) {
      return "A pasta de dados " + name + " não existe e não pode ser criada: a pasta " +
             parent.string() + " não existe.";
    }
    if (withParents) {
      fs::create_directories(folder, ec);
    } else {
      fs::create_directory(folder, ec);
    }
    // ec decides, not the return value: creation also returns false, without an error, when the
    // folder has appeared meanwhile.
    if (ec) return "Não foi possível criar a pasta de dados " + name + " (" + reason(ec) + ").";
  }
  // The data module creates Data, Logs and Firmwares here: refuse now rather than half-way.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    return "Não é possível gravar na pasta de dados " + name + " (" +
           reason(std::error_code(errno, std::generic_category())) + ").";
  }
  return {};
}

}  // namespace kubrio::store
