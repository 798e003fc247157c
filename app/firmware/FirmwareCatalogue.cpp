#include "firmware/FirmwareCatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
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
      .arg(entry.fmw_version)
      .arg(entry.fmw_date);
}

}  // namespace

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
  brd_model = object.value(QLatin1String("brd_model")).toInt();
  fmw_version = object.value(QLatin1String("fmw_version")).toInt();
  fmw_file = object.value(QLatin1String("fmw_file")).toString();
  fmw_date = object.value(QLatin1String("fmw_date")).toString();
}

QString CatalogueEntry::toJson() const {
  const QJsonObject object{{"brd_model", brd_model},
                           {"fmw_version", fmw_version},
                           {"fmw_file", fmw_file},
                           {"fmw_date", fmw_date}};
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
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  for (const QChar c : name) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar('/') || c == QChar('\\'))
      return false;
  }
  return true;
}

FirmwareUpdater::FirmwareUpdater(store::DataModule& database, RestClient& rest, CheckClient& client)
    : store_(std::make_unique<store::FirmwareStore>(database)),
      rest_(rest),
      client_(client),
      firmwaresDir_(QString::fromStdString(database.workDirFirmwares().string())) {}

FirmwareUpdater::~FirmwareUpdater() {
  cancel_ = true;
  wait();
}

void FirmwareUpdater::wait() {
  // On the UI thread, keep serving events: the check's thread may be waiting for a memo line.
  const bool onUiThread = QCoreApplication::instance() != nullptr &&
                          QThread::currentThread() == QCoreApplication::instance()->thread();
  while (running_.load()) {
    if (onUiThread)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    else
      std::this_thread::yield();
  }
  std::lock_guard lock(threadMutex_);
  if (thread_.joinable()) thread_.join();
}

bool FirmwareUpdater::isInternetAvailable() const {
  return !client_.onKitNetwork() && client_.hasInternet();
}

void FirmwareUpdater::memo(const QString& line) const { client_.memoLine(line); }

void FirmwareUpdater::report(const CheckOutcome& outcome) const {
  qCInfo(lcFirmware).noquote() << "catalogue check:" << checkOutcomeText(outcome);
  client_.outcomeReported(outcome);
}

bool FirmwareUpdater::checkUpdates() {
  if (!isInternetAvailable()) {
    report(
        {client_.onKitNetwork() ? CheckOutcome::Kind::KitNetwork : CheckOutcome::Kind::NoInternet});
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

  client_.busyShown(
      QCoreApplication::translate("FirmwareCatalogue", "Verificando atualizações. Aguarde ..."));
  std::lock_guard lock(threadMutex_);
  if (thread_.joinable()) thread_.join();  // the previous check has already ended
  cancel_ = false;
  try {
    thread_ = std::thread([this, url] { runCheck(url); });
  } catch (const std::system_error&) {
    // No thread to run the check: take the overlay down again, as a failed check would.
    client_.busyHidden();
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
  client_.busyHidden();
  client_.checkEnded();
  running_ = false;
}

CheckOutcome FirmwareUpdater::summary() const {
  using Kind = CheckOutcome::Kind;
  if (state_.refused) return *state_.refused;
  if (state_.downloadStatus != 0) return {Kind::ServerError, state_.downloadStatus};
  const auto kit =
      std::find_if(state_.changed.begin(), state_.changed.end(),
                   [](const CatalogueEntry& e) { return e.brd_model == kKitBoardModel; });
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
    const QString name = firmwareFileName(entry.fmw_file);
    const QString path = folder.filePath(name);
    if (!isSafeFirmwareFileName(name) || QFileInfo(path).absolutePath() != folder.absolutePath()) {
      memo(QCoreApplication::translate("FirmwareCatalogue",
                                       "Arquivo de firmware recusado: nome inválido"));
      continue;
    }
    if (!isHttpsUrl(entry.fmw_file)) {
      memo(QCoreApplication::translate("FirmwareCatalogue",
                                       "Arquivo de firmware recusado: endereço não seguro"));
      continue;
    }
    // With several rows of a model, the first one made (lowest ID) takes the download.
    const store::RowId rowId = store_->rowForModel(entry.brd_model);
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

  const QString fileName = firmwareFileName(entry.fmw_file);
  HttpOptions options = rest_.httpOptions();
  options.accept = kDownloadAccept;
  options.cancel = &cancel_;
  options.progress = [this, &fileName](qint64 received, qint64 total) {
    client_.downloadProgress(fileName, received, total);
  };
  const HttpAnswer answer =
      runHttp("GET", QUrl(entry.fmw_file, QUrl::StrictMode), {}, {}, options, &file.device());
  if (answer.status != 200) {
    if (state_.downloadStatus == 0) state_.downloadStatus = answer.status;
    return false;
  }
  if (!file.commit())
    throw DiskError(
        FirmwareError::tr("Não foi possível gravar o arquivo de firmware.").toStdString());

  const QString data = entry.toJson();
  const std::optional<store::FirmwareRow> before =
      store_->recordDownload(rowId, entry.fmw_version, data, fileName);
  if (before && (before->data != data || before->fileName != fileName))
    state_.changed.push_back(entry);
  client_.memoCleared();
  memo(QCoreApplication::translate("FirmwareCatalogue", "Firmware %1 disponível")
           .arg(entry.fmw_version));
  memo(QCoreApplication::translate("FirmwareCatalogue", "Data ") + entry.fmw_date);
  return true;
}

void FirmwareUpdater::showStoredFirmware() {
  try {
    // Only a single row of the kit's board is told; several leave the summary out.
    const std::vector<store::FirmwareRow> rows = store_->rowsOfModel(kKitBoardModel);
    if (rows.size() != 1) return;
    state_.stored = CatalogueEntry::fromStoredData(rows.front().data);
    if (const std::optional<CatalogueEntry>& stored = state_.stored) {
      memo(QCoreApplication::translate("FirmwareCatalogue", "Firmware: %1")
               .arg(stored->fmw_version));
      memo(QCoreApplication::translate("FirmwareCatalogue", "Data: ") + stored->fmw_date);
      client_.recordEnabled(true);
    } else {
      memo(QCoreApplication::translate("FirmwareCatalogue",
                                       "Nenhum arquivo de firmware disponível"));
      client_.recordEnabled(false);
    }
  } catch (const std::exception&) {
    // A stored row that cannot be read only leaves the summary out.
  }
}

}  // namespace kubrio::firmware
