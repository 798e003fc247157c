/*
 * Turns SQLite result codes and errno values into sentences for the user. Each describe function
 * picks a sentence by code, names the file in it and lets withOriginal append the technical text.
 * SQLite codes are reduced to their primary code first, both here and in the busy test, so
 * extended codes need no cases of their own.
 */
#include "store/StoreError.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

namespace kubrio::store {
namespace {

// Without an original text no empty parentheses are left behind.
std::string withOriginal(std::string text, std::string_view original) {
  if (!original.empty()) text += " (" + std::string(original) + ")";
  return text;
}

}  // namespace

// An error that did not come from SQLite carries code 0 and so is not busy.
bool StoreError::busy() const { return isBusyCode(sqliteCode_); }

bool isBusyCode(int code) {
  // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
  // 0xff gives 5, SQLITE_BUSY.
  const int primary = code & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

std::string describeSqliteError(int code, std::string_view original,
                                const std::filesystem::path& path) {
  const std::string file = path.string();
  std::string text;
  // The same reduction as in isBusyCode. A new case must therefore name a primary code; an
  // extended one could not match.
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      text = "O banco de dados " + file +
             " está em uso por outro programa. Feche esse programa e tente de novo.";
      break;
    case SQLITE_READONLY:
      text = "O banco de dados " + file +
             " não pode ser alterado: o arquivo ou a pasta dele é só para leitura. Libere a "
             "gravação e tente de novo.";
      break;
    case SQLITE_CORRUPT:
      text = "O banco de dados " + file +
             " está danificado. Feche o programa e mova esse arquivo para outra pasta; ao abrir "
             "de novo, um banco novo será criado.";
      break;
    case SQLITE_NOTADB:
      text = "O arquivo " + file +
             " não é um banco de dados do Kubrio. Feche o programa e mova esse arquivo para outra "
             "pasta; ao abrir de novo, um banco novo será criado.";
      break;
    case SQLITE_CANTOPEN:
      text = "Não foi possível abrir o banco de dados " + file +
             ". Verifique se a pasta existe e se você pode gravar nela, e tente de novo.";
      break;
    case SQLITE_PERM:
    case SQLITE_AUTH:
      text = "Sem permissão para usar o banco de dados " + file +
             ". Verifique as permissões do arquivo e tente de novo.";
      break;
    case SQLITE_FULL:
      text = "Não há espaço no disco para gravar o banco de dados " + file +
             ". Libere espaço e tente de novo.";
      break;
    case SQLITE_IOERR:
      text = "Erro de leitura ou gravação no banco de dados " + file +
             ". Verifique o disco e tente de novo.";
      break;
    // Codes without advice of their own still name the file, and SQLite's text in parentheses
    // tells them apart.
    default:
      text = "Erro no banco de dados " + file + ".";
  }
  return withOriginal(std::move(text), original);
}

std::string describeSystemError(int error, const std::filesystem::path& path) {
  const std::string file = path.string();
  std::string text;
  // errno values have no extended form and are compared whole.
  switch (error) {
    case EACCES:
    case EPERM:
      text = "Sem permissão para usar " + file + ". Verifique as permissões e tente de novo.";
      break;
    case EROFS:
      text = file + " está num disco só para leitura. Use uma pasta gravável e tente de novo.";
      break;
    case ENOSPC:
    case EDQUOT:
      text = "Não há espaço no disco para " + file + ". Libere espaço e tente de novo.";
      break;
    case ENOENT:
      text = file + " não existe. Verifique a pasta e tente de novo.";
      break;
    default:
      text = "Erro ao usar " + file + ".";
  }
  // strerror may reuse its buffer on a later call; withOriginal copies the text into the result at
  // once.
  return withOriginal(std::move(text), std::strerror(error));
}

}  // namespace kubrio::store
