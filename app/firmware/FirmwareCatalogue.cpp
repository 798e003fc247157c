// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/FirmwareCatalogue.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "firmware/FirmwareErrors.h"

namespace kubrio::firmware {

QString checkOutcomeText(const CheckOutcome& outcome) {
  using Kind = CheckOutcome::Kind;
  switch (outcome.kind) {
    case Kind::Updated:
      return QCoreApplication::translate("FirmwareCatalogue", "Firmware atualizado: ") +
             outcome.detail;
    case Kind::Current:
      return outcome.detail.isEmpty()
                 ? QCoreApplication::translate("FirmwareCatalogue", "Catálogo em dia.")
                 : QCoreApplication::translate("FirmwareCatalogue", "Firmware em dia: ") +
                       outcome.detail;
    case Kind::NoInternet:
      return QCoreApplication::translate("FirmwareCatalogue",
                                         "Sem internet: o catálogo não foi consultado.");
    case Kind::KitNetwork:
      return QCoreApplication::translate(
          "FirmwareCatalogue", "Na rede do kit não há internet: o catálogo não foi consultado.");
    case Kind::NotConfigured:
      return outcome.detail;
    case Kind::Unreachable:
      return QCoreApplication::translate("FirmwareCatalogue",
                                         "Servidor de atualizações inacessível: ") +
             outcome.detail;
    case Kind::Certificate:
      return QCoreApplication::translate(
          "FirmwareCatalogue", "Certificado do servidor recusado: o catálogo não foi consultado.");
    case Kind::ServerError:
      return QCoreApplication::translate("FirmwareCatalogue", "Erro do servidor (código %1).")
          .arg(outcome.code);
    case Kind::NotUnderstood:
      return QCoreApplication::translate("FirmwareCatalogue",
                                         "Resposta do servidor não reconhecida.");
    case Kind::Failed:
      return QCoreApplication::translate("FirmwareCatalogue", "Falha ao guardar o catálogo: ") +
             outcome.detail;
  }
  return {};
}

bool CatalogueEntry::fromJson(const QString& json) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError) return true;
  if (!document.isObject())
    throw FirmwareError(
        FirmwareError::tr("Entrada do catálogo não é um objeto JSON.").toStdString());
  assign(document.object());
  return true;
}

void CatalogueEntry::assign(const QJsonObject& object) {
  brdModel = object.value(QLatin1String("brd_model")).toInt();
  fmwVersion = object.value(QLatin1String("fmw_version")).toInt();
  fmwFile = object.value(QLatin1String("fmw_file")).toString();
  fmwDate = object.value(QLatin1String("fmw_date")).toString();
}

QString CatalogueEntry::toJson() const {
  const QJsonObject object{{"brd_model", brdModel},
                           {"fmw_version", fmwVersion},
                           {"fmw_file", fmwFile},
                           {"fmw_date", fmwDate}};
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<CatalogueEntry> CatalogueEntry::fromStoredData(const QString& data) {
  const QString text = data.trimmed();
  if (text.isEmpty() || text == QLatin1String("null")) return std::nullopt;
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject())
    throw FirmwareError(FirmwareError::tr("Dados de firmware inválidos.").toStdString());
  CatalogueEntry entry;
  entry.assign(document.object());
  return entry;
}

QString firmwareFileName(const QString& fmwFile) {
  qsizetype last = -1;
  for (const QChar separator : {QChar('/'), QChar('\\'), QChar(':')})
    last = std::max(last, fmwFile.lastIndexOf(separator));
  return fmwFile.mid(last + 1);
}

bool isSafeFirmwareFileName(const QString& name) {
  // The two dot names are refused because they stand for folders; the loop then refuses control
  // characters and path separators.
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  for (const QChar c : name) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar('/') || c == QChar('\\'))
      return false;
  }
  return true;
}

}  // namespace kubrio::firmware
