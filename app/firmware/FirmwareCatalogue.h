// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <cstdint>
#include <optional>

#include "link/KitVocabulary.h"

namespace kubrio::firmware {

// One entry of the firmware catalogue.
struct CatalogueEntry {
  std::int32_t brdModel = 0;
  std::int32_t fmwVersion = 0;
  QString fmwFile;  // absolute URL of the image
  QString fmwDate;  // shown unchanged

  // Takes the JSON text of one entry: an object fills all four fields (a missing member gives 0
  // or ""); text that does not parse leaves the entry as it was; any other JSON value throws
  // FirmwareError. Always true.
  bool fromJson(const QString& json);
  // The same from an object already parsed.
  void assign(const QJsonObject& object);
  // The entry as JSON object text, as stored in TabFirmwares.Data.
  QString toJson() const;
  // A stored Data text: empty or null gives no entry; text that is not a JSON object throws.
  static std::optional<CatalogueEntry> fromStoredData(const QString& data);
};

// The file name a catalogue file URL is stored under: what follows its last "/", "\" or ":".
QString firmwareFileName(const QString& fmwFile);
// False for names that must never be written: empty, ".", "..", control characters.
bool isSafeFirmwareFileName(const QString& name);

// What one catalogue check did, for the status line under the console.
struct CheckOutcome {
  enum class Kind {
    Updated,        // a listed file was new or changed; detail: what
    Current,        // everything listed was already stored; detail: the kit's firmware
    NoInternet,     // skipped
    KitNetwork,     // skipped: the kit's network has no internet
    NotConfigured,  // skipped; detail: what is missing or wrong in the settings
    Unreachable,    // no exchange with the server; detail: why
    Certificate,    // the server's certificate was refused
    ServerError,    // code: the HTTP status of the catalogue or of a download
    NotUnderstood,  // an answer that is not the catalogue
    Failed,         // a local failure (database, disk); detail: why
  };
  CheckOutcome() = default;
  // NOLINTNEXTLINE(google-explicit-constructor): outcomes are written as braced lists
  CheckOutcome(Kind kind, int code = 0, QString detail = {})
      : kind(kind), code(code), detail(std::move(detail)) {}

  Kind kind = Kind::NotUnderstood;
  int code = 0;
  QString detail;
};

// The status line's text for an outcome.
QString checkOutcomeText(const CheckOutcome& outcome);

}  // namespace kubrio::firmware
