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
#include "firmware/HttpExchange.h"
#include "firmware/ReplacingFile.h"
#include "firmware/Settings.h"
#include "firmware/UFormREST.h"
#include "store/Schema.h"
#include "store/UFormDatabase.h"
#include "store/UKubDataBase.h"

namespace kubrio::firmware {
namespace schema = store::schema;
namespace {

constexpr auto kCataloguePath = "/kubrio/getFirmwares/";
constexpr auto kDownloadAccept = "text/html, application/xhtml+xml, */*";

bool IsInt32(const QJsonValue& value) {
  if (!value.isDouble()) return false;
  const double number = value.toDouble();
  return std::trunc(number) == number && number >= std::numeric_limits<std::int32_t>::min() &&
         number <= std::numeric_limits<std::int32_t>::max();
}

// Members that are present must have the catalogue's types; missing ones map to 0 or "".
bool HasUsableValues(const QJsonObject& entry) {
  const auto ok = [&](const char* name, bool (*test)(const QJsonValue&)) {
    const QJsonValue value = entry.value(QLatin1String(name));
    return value.isUndefined() || test(value);
  };
  const auto isString = [](const QJsonValue& value) { return value.isString(); };
  return ok("brd_model", IsInt32) && ok("fmw_version", IsInt32) && ok("fmw_file", isString) &&
         ok("fmw_date", isString);
}

bool IsHttpsUrl(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

// The row of this board model, created when missing; with several rows the first one made
// (lowest ID), whatever order the result came in.
std::int32_t RowFor(store::TFDQuery& query, std::int32_t model) {
  const std::int32_t found =
      store::SelectWhereInt(query, schema::kTabFirmwares, schema::kModel, model);
  std::int32_t id = found;
  if (found < 0) {
    id = std::numeric_limits<std::int32_t>::max();
    for (query.First(); !query.Eof(); query.Next())
      id = std::min(id, static_cast<std::int32_t>(query.AsInteger(schema::kID)));
  } else if (found == 0) {
    id =
        store::InsertRow(query, schema::kTabFirmwares, schema::kModel, std::to_string(model), true);
  }
  // The result holds the connection lock: never keep it across a download or a hook.
  query.Close();
  return id;
}

// True when the row held something else before.
bool StoreDownload(store::TFDQuery& query, std::int32_t rowId, const TNVFirmwares& entry,
                   const QString& fileName) {
  query.Open(schema::kTabFirmwares, schema::kID, std::int64_t{rowId});
  bool changed = false;
  if (query.RecNo() == 1) {
    changed = query.AsQString(schema::kData) != entry.ToJson() ||
              query.AsQString(schema::kFilepath) != fileName;
    query.Edit();
    query.SetField(schema::kVersion, std::int64_t{entry.fmw_version});
    query.SetField(schema::kData, entry.ToJson().toStdString());
    query.SetField(schema::kFilepath, fileName.toStdString());
    query.Post();
  }
  query.Close();
  return changed;
}

QString Described(const TNVFirmwares& entry) {
  return QStringLiteral("versão %1 de %2").arg(entry.fmw_version).arg(entry.fmw_date);
}

}  // namespace

QString CheckOutcomeText(const CheckOutcome& outcome) {
  using Kind = CheckOutcome::Kind;
  switch (outcome.kind) {
    case Kind::Updated:
      return QStringLiteral("Firmware atualizado: ") + outcome.detail;
    case Kind::Current:
      return outcome.detail.isEmpty() ? QStringLiteral("Catálogo em dia.")
                                      : QStringLiteral("Firmware em dia: ") + outcome.detail;
    case Kind::NoInternet:
      return QStringLiteral("Sem internet: o catálogo não foi consultado.");
    case Kind::KitNetwork:
      return QStringLiteral("Na rede do kit não há internet: o catálogo não foi consultado.");
    case Kind::NotConfigured:
      return outcome.detail;
    case Kind::Unreachable:
      return QStringLiteral("Servidor de atualizações inacessível: ") + outcome.detail;
    case Kind::Certificate:
      return QStringLiteral("Certificado do servidor recusado: o catálogo não foi consultado.");
    case Kind::ServerError:
      return QStringLiteral("Erro do servidor (código %1).").arg(outcome.code);
    case Kind::NotUnderstood:
      return QStringLiteral("Resposta do servidor não reconhecida.");
    case Kind::Failed:
      return QStringLiteral("Falha ao guardar o catálogo: ") + outcome.detail;
  }
  return {};
}

bool TNVFirmwares::FromJson(const QString& json) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError) return true;
  if (!document.isObject()) throw TFirmwareError("Entrada do catálogo não é um objeto JSON.");
  Assign(document.object());
  return true;
}

void TNVFirmwares::Assign(const QJsonObject& object) {
  brd_model = object.value(QLatin1String("brd_model")).toInt();
  fmw_version = object.value(QLatin1String("fmw_version")).toInt();
  fmw_file = object.value(QLatin1String("fmw_file")).toString();
  fmw_date = object.value(QLatin1String("fmw_date")).toString();
}

QString TNVFirmwares::ToJson() const {
  const QJsonObject object{{"brd_model", brd_model},
                           {"fmw_version", fmw_version},
                           {"fmw_file", fmw_file},
                           {"fmw_date", fmw_date}};
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<TNVFirmwares> TNVFirmwares::FromStoredData(const QString& data) {
  const QString text = data.trimmed();
  if (text.isEmpty() || text == QLatin1String("null")) return std::nullopt;
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject())
    throw TFirmwareError("Dados de firmware inválidos.");
  TNVFirmwares entry;
  entry.Assign(document.object());
  return entry;
}

QString FirmwareFileName(const QString& fmwFile) {
  qsizetype last = -1;
  for (const QChar separator : {QChar('/'), QChar('\\'), QChar(':')})
    last = std::max(last, fmwFile.lastIndexOf(separator));
  return fmwFile.mid(last + 1);
}

bool IsSafeFirmwareFileName(const QString& name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  for (const QChar c : name) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar('/') || c == QChar('\\'))
      return false;
  }
  return true;
}

TFirmwareUpdater::TFirmwareUpdater(store::TDMdatabase& database, TFrmREST& rest,
                                   TFirmwareHooks hooks)
    : FDatabase(database),
      FRest(rest),
      FHooks(std::move(hooks)),
      FFirmwaresDir(QString::fromStdString(database.WorkDirFirmwares().string())) {}

TFirmwareUpdater::~TFirmwareUpdater() {
  FCancel = true;
  Wait();
}

void TFirmwareUpdater::Wait() {
  // On the UI thread, keep serving events: the check's thread may be waiting for a memo line.
  const bool onUiThread = QCoreApplication::instance() != nullptr &&
                          QThread::currentThread() == QCoreApplication::instance()->thread();
  while (FRunning.load()) {
    if (onUiThread)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    else
      std::this_thread::yield();
  }
  std::lock_guard lock(FThreadMutex);
  if (FThread.joinable()) FThread.join();
}

bool TFirmwareUpdater::IsInternetAvailable() const {
  return FHooks.IsKubrioConnection && FHooks.IsConnectedToInternet &&
         !FHooks.IsKubrioConnection() && FHooks.IsConnectedToInternet();
}

void TFirmwareUpdater::Memo(const QString& line) const {
  if (FHooks.UpdateMemo) FHooks.UpdateMemo(line);
}

void TFirmwareUpdater::Report(const CheckOutcome& outcome) const {
  if (FHooks.Outcome) FHooks.Outcome(outcome);
}

bool TFirmwareUpdater::CheckUpdates() {
  if (!IsInternetAvailable()) {
    const bool kit = FHooks.IsKubrioConnection && FHooks.IsKubrioConnection();
    Report({kit ? CheckOutcome::Kind::KitNetwork : CheckOutcome::Kind::NoInternet});
    return false;
  }
  // One check at a time: two checks would write the same rows and files at once.
  if (FRunning.exchange(true)) return false;

  QString url;
  try {
    const TFirmwareSettings settings = TFirmwareSettings::Load();
    if (settings.CatalogueHost.isEmpty())
      throw TSettingsError("Servidor de atualizações não configurado.");
    FRest.ApplySettings(settings);
    url = CatalogueOrigin(settings.CatalogueHost).toString() + QLatin1String(kCataloguePath);
  } catch (const TFirmwareError& error) {
    FRunning = false;
    Memo(QString::fromUtf8(error.what()));
    Report({CheckOutcome::Kind::NotConfigured, 0, QString::fromUtf8(error.what())});
    return false;
  }

  if (FHooks.ShowBusy) FHooks.ShowBusy(QStringLiteral("Verificando atualizações. Aguarde ..."));
  std::lock_guard lock(FThreadMutex);
  if (FThread.joinable()) FThread.join();  // the previous check has already ended
  FCancel = false;
  try {
    FThread = std::thread([this, url] { RunCheck(url); });
  } catch (const std::system_error&) {
    // No thread to run the check: take the overlay down again, as a failed check would.
    if (FHooks.HideBusy) FHooks.HideBusy();
    FRunning = false;
    return false;
  }
  return true;
}

void TFirmwareUpdater::RunCheck(const QString& url) {
  using Kind = CheckOutcome::Kind;
  FState = {};
  CheckOutcome outcome;
  // A failed check shows no message box: rows and files handled so far stay, the user may
  // retry, and the status line says what happened.
  try {
    const int status =
        FRest.Post(url, QJsonObject{{"filters", "3"}},
                   [this](const QJsonValue& value, int code) { FirmwaresReceived(value, code); });
    if (!FState.Answered) {
      outcome = {status == 200 ? Kind::NotUnderstood : Kind::ServerError, status};
    } else {
      outcome = Summary();
    }
  } catch (const TTlsError& error) {
    Memo(QString::fromUtf8(error.what()));
    outcome = {Kind::Certificate};
  } catch (const TNetworkError& error) {
    outcome = {Kind::Unreachable, 0, QString::fromUtf8(error.what())};
  } catch (const DiskError& error) {
    outcome = {Kind::Failed, 0, QString::fromUtf8(error.what())};
  } catch (const TFirmwareError&) {
    outcome = {Kind::NotUnderstood};
  } catch (const std::exception& error) {
    outcome = {Kind::Failed, 0, QString::fromUtf8(error.what())};
  }
  if (!FCancel) Report(outcome);
  if (FHooks.HideBusy) FHooks.HideBusy();
  if (FHooks.Finished) FHooks.Finished();
  FRunning = false;
}

CheckOutcome TFirmwareUpdater::Summary() const {
  using Kind = CheckOutcome::Kind;
  if (FState.Refused) return *FState.Refused;
  if (FState.DownloadStatus != 0) return {Kind::ServerError, FState.DownloadStatus};
  const auto kit =
      std::find_if(FState.Changed.begin(), FState.Changed.end(),
                   [](const TNVFirmwares& e) { return e.brd_model == kKitBoardModel; });
  if (kit != FState.Changed.end()) return {Kind::Updated, 0, Described(*kit)};
  if (!FState.Changed.empty()) {
    return {Kind::Updated, 0,
            QStringLiteral("%1 arquivo(s) de outras placas").arg(FState.Changed.size())};
  }
  return {Kind::Current, 0, FState.Stored ? Described(*FState.Stored) : QString()};
}

void TFirmwareUpdater::FirmwaresReceived(const QJsonValue& value, int code) {
  FState.Answered = true;
  if (code != 200) FState.Refused = CheckOutcome{CheckOutcome::Kind::ServerError, code};
  if (!value.isObject() && code == 200) FState.Refused = CheckOutcome{};
  if (!value.isObject() || code != 200) return;
  const QJsonValue firmwares = value.toObject().value(QLatin1String("firmwares"));
  if (!firmwares.isArray()) throw TFirmwareError("Catálogo sem lista de firmwares.");

  const std::unique_ptr<store::TFDQuery> query = FDatabase.getFDQuery();
  const QDir folder(FFirmwaresDir);
  TNVFirmwares entry;
  for (const QJsonValue element : firmwares.toArray()) {
    if (FCancel) throw TNetworkError("Operação cancelada.");
    if (!element.isObject()) throw TFirmwareError("Entrada do catálogo não é um objeto JSON.");
    const QJsonObject object = element.toObject();
    entry.Assign(object);
    if (!HasUsableValues(object)) {
      Memo(QStringLiteral("Entrada do catálogo recusada: valores inválidos"));
      continue;
    }
    const QString name = FirmwareFileName(entry.fmw_file);
    const QString path = folder.filePath(name);
    if (!IsSafeFirmwareFileName(name) || QFileInfo(path).absolutePath() != folder.absolutePath()) {
      Memo(QStringLiteral("Arquivo de firmware recusado: nome inválido"));
      continue;
    }
    if (!IsHttpsUrl(entry.fmw_file)) {
      Memo(QStringLiteral("Arquivo de firmware recusado: endereço não seguro"));
      continue;
    }
    const std::int32_t rowId = RowFor(*query, entry.brd_model);
    DownloadFirmware(*query, entry, QDir::toNativeSeparators(path), rowId);
  }
  ShowStoredFirmware(*query);
}

bool TFirmwareUpdater::DownloadFirmware(store::TFDQuery& query, const TNVFirmwares& entry,
                                        const QString& path, std::int32_t rowId) {
  if (path.isEmpty()) return false;
  // The old entry stays until a whole 200 answer is on disk next to it.
  ReplacingFile file(path);
  if (!file.Open()) throw DiskError("Não foi possível criar o arquivo de firmware.");

  const QString fileName = FirmwareFileName(entry.fmw_file);
  THttpOptions options = FRest.HttpOptions();
  options.Accept = kDownloadAccept;
  options.Cancel = &FCancel;
  if (FHooks.DownloadProgress) {
    options.Progress = [this, &fileName](qint64 received, qint64 total) {
      FHooks.DownloadProgress(fileName, received, total);
    };
  }
  const THttpAnswer answer =
      RunHttp("GET", QUrl(entry.fmw_file, QUrl::StrictMode), {}, {}, options, &file.Device());
  if (answer.Status != 200) {
    if (FState.DownloadStatus == 0) FState.DownloadStatus = answer.Status;
    return false;
  }
  if (!file.Commit()) throw DiskError("Não foi possível gravar o arquivo de firmware.");

  if (StoreDownload(query, rowId, entry, fileName)) FState.Changed.push_back(entry);
  if (FHooks.ClearMemo) FHooks.ClearMemo();
  Memo(QStringLiteral("Firmware %1 disponível").arg(entry.fmw_version));
  Memo(QStringLiteral("Data ") + entry.fmw_date);
  return true;
}

void TFirmwareUpdater::ShowStoredFirmware(store::TFDQuery& query) {
  try {
    if (store::SelectWhereInt(query, schema::kTabFirmwares, schema::kModel, kKitBoardModel) <= 0) {
      query.Close();
      return;
    }
    const QString data = query.AsQString(schema::kData);
    query.Close();
    FState.Stored = TNVFirmwares::FromStoredData(data);
    if (const std::optional<TNVFirmwares>& stored = FState.Stored) {
      Memo(QStringLiteral("Firmware: %1").arg(stored->fmw_version));
      Memo(QStringLiteral("Data: ") + stored->fmw_date);
      if (FHooks.SetRecordEnabled) FHooks.SetRecordEnabled(true);
    } else {
      Memo(QStringLiteral("Nenhum arquivo de firmware disponível"));
      if (FHooks.SetRecordEnabled) FHooks.SetRecordEnabled(false);
    }
  } catch (const std::exception&) {
    // A stored row that cannot be read only leaves the summary out.
    query.Close();
  }
}

}  // namespace kubrio::firmware
