// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "store/StoreError.h"

namespace kubrio::store {

std::string describeFileProblem(int error, FileUse use) {
  const bool reading = use == FileUse::Read;
  QString text;
  switch (error) {
    case kNotRegularFile:
      // No system text: none fits, and the phrase says it all.
      return StoreError::tr(
                 "não é um arquivo comum (é um FIFO, um dispositivo ou um soquete); escolha um "
                 "arquivo comum")
          .toStdString();
    case ENOENT:
      text = reading ? StoreError::tr("o arquivo não existe; verifique o nome e a pasta")
                     : StoreError::tr("a pasta escolhida não existe; escolha outra pasta");
      break;
    case EACCES:
    case EPERM:
      text =
          reading
              ? StoreError::tr(
                    "não há permissão para ler o arquivo; peça acesso a ele ou copie-o para "
                    "uma pasta sua")
              : StoreError::tr("não há permissão para gravar nessa pasta; escolha uma pasta sua");
      break;
    case EISDIR:
      text = reading ? StoreError::tr("é uma pasta, não um arquivo; escolha um arquivo dentro dela")
                     : StoreError::tr("já existe uma pasta com esse nome; escolha outro nome");
      break;
    case ELOOP:
      text = StoreError::tr(
          "o caminho passa por um link simbólico que aponta para si mesmo; escolha o arquivo "
          "pela pasta verdadeira");
      break;
    case ENOTDIR:
      text =
          StoreError::tr("uma parte do caminho é um arquivo, não uma pasta; verifique o caminho");
      break;
    case ENAMETOOLONG:
      text = StoreError::tr("o nome ou o caminho é longo demais; use um nome mais curto");
      break;
    case EROFS:
      text = StoreError::tr("o disco é só para leitura; escolha outra pasta");
      break;
    case ENOSPC:
    case EDQUOT:
      text = StoreError::tr("não há espaço no disco; libere espaço ou escolha outro disco");
      break;
    case EMFILE:
    case ENFILE:
      text = StoreError::tr("há arquivos demais abertos; feche outros programas e tente de novo");
      break;
    default:
      text =
          reading
              ? StoreError::tr("o arquivo não pôde ser lido; verifique o disco e tente de novo")
              : StoreError::tr("o arquivo não pôde ser gravado; verifique o disco e tente de novo");
  }
  return text.toStdString() + " (" + std::strerror(error) + ")";
}

namespace {
// Only a regular file is a file here: EISDIR for a folder, kNotRegularFile for anything else.
void requireRegular(const struct stat& info) {
  if (!S_ISREG(info.st_mode)) {
    throw FileProblem(S_ISDIR(info.st_mode) ? EISDIR : kNotRegularFile, FileUse::Read);
  }
}
}  // namespace

RegularFile::RegularFile(const std::filesystem::path& path) {
  // Looked at before it is opened: opening a device may already do something (a serial port
  // resets the kit's module).
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) throw FileProblem(errno, FileUse::Read);
  requireRegular(info);
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd_ < 0) throw FileProblem(errno, FileUse::Read);
  // And again once open, in case another file took its name meanwhile.
  try {
    if (fstat(fd_, &info) != 0) throw FileProblem(errno, FileUse::Read);
    requireRegular(info);
  } catch (...) {
    ::close(fd_);
    throw;
  }
  size_ = info.st_size;
}

RegularFile::~RegularFile() { ::close(fd_); }

std::string RegularFile::read(std::size_t limit) const {
  // One byte more than it measured shows a file that grew meanwhile.
  limit = std::min(limit, static_cast<std::size_t>(size_) + 1);
  std::string bytes(limit, '\0');
  std::size_t done = 0;
  while (done < limit) {
    const ssize_t got = pread(fd_, bytes.data() + done, limit - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw FileProblem(errno, FileUse::Read);
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace kubrio::store
