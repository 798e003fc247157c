// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/FirmwareUpdater.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <limits>
#include <system_error>

#include "firmware/FirmwareErrors.h"
#include "firmware/FirmwareLog.h"
#include "firmware/HttpExchange.h"
#include "firmware/ReplacingFile.h"
#include "firmware/RestClient.h"
#include "firmware/Settings.h"
#include "store/DataModule.h"
#include "store/FirmwareStore.h"

namespace kubrio::firmware {

namespace {

constexpr auto kCataloguePath = "/kubrio/getFirmwares/";
constexpr auto kDownloadAccept = "text/html, application/xhtml+xml, */*";

bool isInt32(const QJsonValue& value) {
  if (!value.isDouble()) return false;
  const double number = value.toDouble();
  return std::trunc(number) == number && number >= std::numeric_limits<std::int32_t>::min() &&
         number <= std::numeric_limits<std::int32_t>::max();
}

// Members that are present must have the catalogue's types; missing ones map to 0 or "".
bool hasUsableValues(const QJsonObject& entry) {
  const auto ok = [&](const char* name, bool (*test)(const QJsonValue&)) {
    const QJsonValue value = entry.value(QLatin1String(name));
    return value.isUndefined() || test(value);
  };
  const auto isString = [](const QJsonValue& value) { return value.isString(); };
  return ok("brd_model", isInt32) && ok("fmw_version", isInt32) && ok("fmw_file", isString) &&
         ok("fmw_date", isString);
}

bool isHttpsUrl(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

QString described(const CatalogueEntry& entry) {
  return QCoreApplication::translate("FirmwareCatalogue", "versão %1 de %2")
      .arg(entry.fmwVersion)
      .arg(entry.fmwDate);
}

}  // namespace

FirmwareUpdater::FirmwareUpdater(store::DataModule& database, RestClient& rest,
                                 NetworkQuestions network, QObject* parent)
    : QObject(parent),
      store_(std::make_unique<store::FirmwareStore>(database)),
      rest_(rest),
      network_(std::move(network)),
      firmwaresDir_(QString::fromStdString(database.workDirFirmwares().string())) {}

FirmwareUpdater::~FirmwareUpdater() {
  cancel_ = true;
  wait();
}

// The check's thread only emits queued signals, so joining it never waits on this thread.
void FirmwareUpdater::wait() {
  std::lock_guard lock(threadMutex_);
  if (thread_.joinable()) thread_.join();
}

bool FirmwareUpdater::onKitNetwork() const {
  return network_.onKitNetwork && network_.onKitNetwork();
}

bool FirmwareUpdater::isInternetAvailable() const {
  return !onKitNetwork() && network_.hasInternet && network_.hasInternet();
}

void FirmwareUpdater::memo(const QString& line) { emit memoLine(line); }

void FirmwareUpdater::report(const CheckOutcome& outcome) {
  qCInfo(lcFirmware).noquote() << "catalogue check:" << checkOutcomeText(outcome);
  emit outcomeReported(outcome);
}

bool FirmwareUpdater::checkUpdates() {
  if (!isInternetAvailable()) {
    report({onKitNetwork() ? CheckOutcome::Kind::KitNetwork : CheckOutcome::Kind::NoInternet});
    return false;
  }
  // One check at a time: two checks would write the same rows and files at once.
  if (running_.exchange(true)) return false;

  QString url;
  try {
    const FirmwareSettings settings = FirmwareSettings::load();
    if (settings.catalogueHost.isEmpty())
      throw SettingsError(
          FirmwareError::tr("Servidor de atualizações não configurado.").toStdString());
    rest_.applySettings(settings);
    url = catalogueOrigin(settings.catalogueHost).toString() + QLatin1String(kCataloguePath);
  } catch (const FirmwareError& error) {
    running_ = false;
    memo(QString::fromUtf8(error.what()));
    report({CheckOutcome::Kind::NotConfigured, 0, QString::fromUtf8(error.what())});
    return false;
  }

  emit busyShown(
      QCoreApplication::translate("FirmwareCatalogue", "Verificando atualizações. Aguarde ..."));
  std::lock_guard lock(threadMutex_);
  if (thread_.joinable()) thread_.join();  // the previous check has already ended
  cancel_ = false;
  try {
    thread_ = std::thread([this, url] { runCheck(url); });
  } catch (const std::system_error&) {
    // No thread to run the check: take the overlay down again, as a failed check would.
    emit busyHidden();
    running_ = false;
    return false;
  }
  return true;
}

void FirmwareUpdater::runCheck(const QString& url) {
  using Kind = CheckOutcome::Kind;
  state_ = {};
  CheckOutcome outcome;
  // A failed check shows no message box: rows and files handled so far stay, the user may
  // retry, and the status line says what happened.
  try {
    const int status =
        rest_.post(url, QJsonObject{{"filters", "3"}},
                   [this](const QJsonValue& value, int code) { firmwaresReceived(value, code); });
    if (!state_.answered) {
      outcome = {status == 200 ? Kind::NotUnderstood : Kind::ServerError, status};
    } else {
      outcome = summary();
    }
  } catch (const TlsError& error) {
    memo(QString::fromUtf8(error.what()));
    outcome = {Kind::Certificate};
  } catch (const NetworkError& error) {
    outcome = {Kind::Unreachable, 0, QString::fromUtf8(error.what())};
  } catch (const DiskError& error) {
    outcome = {Kind::Failed, 0, QString::fromUtf8(error.what())};
  } catch (const FirmwareError&) {
    outcome = {Kind::NotUnderstood};
  } catch (const std::exception& error) {
    outcome = {Kind::Failed, 0, QString::fromUtf8(error.what())};
  }
  if (!cancel_) report(outcome);
  emit busyHidden();
  emit checkEnded();
  running_ = false;
}

CheckOutcome FirmwareUpdater::summary() const {
  using Kind = CheckOutcome::Kind;
  if (state_.refused) return *state_.refused;
  if (state_.downloadStatus != 0) return {Kind::ServerError, state_.downloadStatus};
  const auto kit =
      std::find_if(state_.changed.begin(), state_.changed.end(),
                   [](const CatalogueEntry& e) { return e.brdModel == kKitBoardModel; });
  if (kit != state_.changed.end()) return {Kind::Updated, 0, described(*kit)};
  if (!state_.changed.empty()) {
    return {Kind::Updated, 0,
            QCoreApplication::translate("FirmwareCatalogue", "%1 arquivo(s) de outras placas")
                .arg(state_.changed.size())};
  }
  return {Kind::Current, 0, state_.stored ? described(*state_.stored) : QString()};
}

void FirmwareUpdater::firmwaresReceived(const QJsonValue& value, int code) {
  state_.answered = true;
  if (code != 200) state_.refused = CheckOutcome{CheckOutcome::Kind::ServerError, code};
  if (!value.isObject() && code == 200) state_.refused = CheckOutcome{};
  if (!value.isObject() || code != 200) return;
  const QJsonValue firmwares = value.toObject().value(QLatin1String("firmwares"));
  if (!firmwares.isArray())
    throw FirmwareError(FirmwareError::tr("Catálogo sem lista de firmwares.").toStdString());

  // Without a database the check fails here, even when the list is empty.
  store_->requireDatabase();
  const QDir folder(firmwaresDir_);
  CatalogueEntry entry;
  for (const QJsonValue element : firmwares.toArray()) {
    if (cancel_) throw NetworkError(FirmwareError::tr("Operação cancelada.").toStdString());
    if (!element.isObject())
      throw FirmwareError(
          FirmwareError::tr("Entrada do catálogo não é um objeto JSON.").toStdString());
    const QJsonObject object = element.toObject();
    entry.assign(object);
    if (!hasUsableValues(object)) {
      memo(QCoreApplication::translate("FirmwareCatalogue",
                                       "Entrada do catálogo recusada: valores inválidos"));
      continue;
    }
    const QString name = firmwareFileName(entry.fmwFile);
    const QString path = folder.filePath(name);
    if (!isSafeFirmwareFileName(name) || QFileInfo(path).absolutePath() != folder.absolutePath()) {
      memo(QCoreApplication::translate("FirmwareCatalogue",
                                       "Arquivo de firmware recusado: nome inválido"));
      continue;
    }
    if (!isHttpsUrl(entry.fmwFile)) {
      memo(QCoreApplication::translate("FirmwareCatalogue",
                                       "Arquivo de firmware recusado: endereço não seguro"));
      continue;
    }
    // With several rows of a model, the first one made (lowest ID) takes the download.
    const store::RowId rowId = store_->rowForModel(entry.brdModel);
    downloadFirmware(entry, QDir::toNativeSeparators(path), rowId);
  }
  showStoredFirmware();
}

bool FirmwareUpdater::downloadFirmware(const CatalogueEntry& entry, const QString& path,
                                       std::int64_t rowId) {
  if (path.isEmpty()) return false;
  // The old entry stays until a whole 200 answer is on disk next to it.
  ReplacingFile file(path);
  if (!file.open())
    throw DiskError(
        FirmwareError::tr("Não foi possível criar o arquivo de firmware.").toStdString());

  const QString fileName = firmwareFileName(entry.fmwFile);
  HttpOptions options = rest_.httpOptions();
  options.accept = kDownloadAccept;
  options.cancel = &cancel_;
  options.progress = [this, &fileName](qint64 received, qint64 total) {
    emit downloadProgress(fileName, received, total);
  };
  const HttpAnswer answer =
      runHttp("GET", QUrl(entry.fmwFile, QUrl::StrictMode), {}, {}, options, &file.device());
  if (answer.status != 200) {
    if (state_.downloadStatus == 0) state_.downloadStatus = answer.status;
    return false;
  }
  if (!file.commit())
    throw DiskError(
        FirmwareError::tr("Não foi possível gravar o arquivo de firmware.").toStdString());

  const QString data = entry.toJson();
  const std::optional<store::FirmwareRow> before =
      store_->recordDownload(rowId, entry.fmwVersion, data, fileName);
  if (before && (before->data != data || before->fileName != fileName))
    state_.changed.push_back(entry);
  emit memoCleared();
  memo(QCoreApplication::translate("FirmwareCatalogue", "Firmware %1 disponível")
           .arg(entry.fmwVersion));
  memo(QCoreApplication::translate("FirmwareCatalogue", "Data ") + entry.fmwDate);
  return true;
}

void FirmwareUpdater::showStoredFirmware() {
  try {
    // Only a single row of the kit's board is told; several leave the summary out.
    const std::vector<store::FirmwareRow> rows = store_->rowsOfModel(kKitBoardModel);
    if (rows.size() != 1) return;
    state_.stored = CatalogueEntry::fromStoredData(rows.front().data);
    if (const std::optional<CatalogueEntry>& stored = state_.stored) {
      memo(
          QCoreApplication::translate("FirmwareCatalogue", "Firmware: %1").arg(stored->fmwVersion));
      memo(QCoreApplication::translate("FirmwareCatalogue", "Data: ") + stored->fmwDate);
      emit recordEnabled(true);
    } else {
      memo(QCoreApplication::translate("FirmwareCatalogue",
                                       "Nenhum arquivo de firmware disponível"));
      emit recordEnabled(false);
    }
  } catch (const std::exception&) {
    // A stored row that cannot be read only leaves the summary out.
  }
}

}  // namespace kubrio::firmware
