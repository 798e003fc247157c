// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/StoreError.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

namespace kubrio::store {
namespace {

// The text in the user's language, the file put in, SQLite's or the system's words after it.
std::string withOriginal(const QString& text, const std::filesystem::path& path,
                         std::string_view original) {
  // The path goes in before the original words are appended, so a "%1" inside those words is not
  // taken for a place marker.
  std::string said = text.arg(QString::fromStdString(path.string())).toStdString();
  if (!original.empty()) said += " (" + std::string(original) + ")";
  return said;
}

}  // namespace

bool StoreError::busy() const { return isBusyCode(sqliteCode_); }

bool isBusyCode(int code) {
  // The low byte of an extended result code is its primary code: SQLITE_BUSY_SNAPSHOT, 517, gives
  // 517 & 0xff = 5, which is SQLITE_BUSY.
  const int primary = code & 0xff;
  // BUSY is a conflict with another connection to the file, LOCKED one within the same connection
  // or a shared cache.
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Picks the sentence by primary code and lets withOriginal put the path in and add SQLite's own
// words. Each sentence needs its %1, or the user would not learn which file failed.
std::string describeSqliteError(int code, std::string_view original,
                                const std::filesystem::path& path) {
  QString text;
  // Extended codes share the sentence of their primary one: SQLITE_IOERR_FSYNC, 1034, is 10 + 4 *
  // 256 and so lands on SQLITE_IOERR.
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      text = StoreError::tr(
          "O banco de dados %1 está em uso por outro programa. Feche esse programa e "
          "tente de novo.");
      break;
    case SQLITE_READONLY:
      text = StoreError::tr(
          "O banco de dados %1 não pode ser alterado: o arquivo ou a pasta dele é só para "
          "leitura. Libere a gravação e tente de novo.");
      break;
    case SQLITE_CORRUPT:
      text = StoreError::tr(
          "O banco de dados %1 está danificado. Feche o programa e mova esse arquivo para "
          "outra pasta; ao abrir de novo, um banco novo será criado.");
      break;
    case SQLITE_NOTADB:
      text = StoreError::tr(
          "O arquivo %1 não é um banco de dados do Kubrio. Feche o programa e mova esse "
          "arquivo para outra pasta; ao abrir de novo, um banco novo será criado.");
      break;
    case SQLITE_CANTOPEN:
      text = StoreError::tr(
          "Não foi possível abrir o banco de dados %1. Verifique se a pasta existe e se "
          "você pode gravar nela, e tente de novo.");
      break;
    case SQLITE_PERM:
    case SQLITE_AUTH:
      text = StoreError::tr(
          "Sem permissão para usar o banco de dados %1. Verifique as permissões do arquivo "
          "e tente de novo.");
      break;
    case SQLITE_FULL:
      text = StoreError::tr(
          "Não há espaço no disco para gravar o banco de dados %1. Libere espaço e tente "
          "de novo.");
      break;
    case SQLITE_IOERR:
      text = StoreError::tr(
          "Erro de leitura ou gravação no banco de dados %1. Verifique o disco e tente de "
          "novo.");
      break;
    // Other codes, such as a broken constraint, get a general sentence; the cause then shows only
    // in the original text after it.
    default:
      text = StoreError::tr("Erro no banco de dados %1.");
  }
  return withOriginal(text, path, original);
}

// The error is an errno value and is compared whole, without the mask that SQLite's codes need.
std::string describeSystemError(int error, const std::filesystem::path& path) {
  QString text;
  switch (error) {
    case EACCES:
    case EPERM:
      text = StoreError::tr("Sem permissão para usar %1. Verifique as permissões e tente de novo.");
      break;
    case EROFS:
      text = StoreError::tr(
          "%1 está num disco só para leitura. Use uma pasta gravável e tente de novo.");
      break;
    case ENOSPC:
    // A used-up quota stops writing even when the disk has room, and freeing space helps in both
    // cases.
    case EDQUOT:
      text = StoreError::tr("Não há espaço no disco para %1. Libere espaço e tente de novo.");
      break;
    case ENOENT:
      text = StoreError::tr("%1 não existe. Verifique a pasta e tente de novo.");
      break;
    default:
      text = StoreError::tr("Erro ao usar %1.");
  }
  // The system's text comes from the parameter, not from errno, which the calls made since the
  // failure may have changed.
  return withOriginal(text, path, std::strerror(error));
}

}  // namespace kubrio::store
