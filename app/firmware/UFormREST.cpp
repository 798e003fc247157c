/*
 * Sends JSON requests to a web service and hands an answer on only when it carries the expected
 * application key. Post, Put and Delete take turns through one semaphore, while Get runs alongside
 * them. Each request goes through Execute, which copies the current time-out and certificates
 * under the mutex and then blocks in RunHttp. Post and Get pass the answer to
 * RESTRequestAfterExecute, which checks the key and runs the caller's callback on the same thread.
 */
#include "firmware/UFormREST.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace kubrio::firmware {
namespace {

// Gives the semaphore back also when the exchange throws.
class TSemaphoreHold {
 public:
  explicit TSemaphoreHold(std::binary_semaphore& semaphore) : FSemaphore(semaphore) {
    FSemaphore.acquire();
  }
  ~TSemaphoreHold() { FSemaphore.release(); }
  TSemaphoreHold(const TSemaphoreHold&) = delete;
  TSemaphoreHold& operator=(const TSemaphoreHold&) = delete;

 private:
  std::binary_semaphore& FSemaphore;
};

// An absent body becomes empty bytes, which Execute sends without a content type. A present but
// empty object still goes out as {}.
QByteArray JsonText(const std::optional<QJsonObject>& body) {
  return body ? QJsonDocument(*body).toJson(QJsonDocument::Compact) : QByteArray();
}

// 4 MiB, or 4194304 bytes. Execute sets this limit on its own copy of the options, so callers of
// HttpOptions do not get it.
constexpr qint64 kMaxAnswerBytes = 4 * 1024 * 1024;

}  // namespace

TFrmREST::TFrmREST(const TFirmwareSettings& settings) { ApplySettings(settings); }

void TFrmREST::ApplySettings(const TFirmwareSettings& settings) {
  QList<QSslCertificate> ca;
  // Loaded before the lock and before a field changes: if the CA file is refused with an
  // exception, the old keys and certificates stay in force together.
  if (!settings.TestCaFile.isEmpty()) ca = LoadCaFile(settings.TestCaFile);
  std::lock_guard lock(FMutex);
  FApiKey = settings.ApiKey;
  FAppKey = settings.AppKey;
  FCaCertificates = ca;
}

void TFrmREST::SetTransferTimeout(std::chrono::milliseconds timeout) {
  std::lock_guard lock(FMutex);
  FTimeout = timeout;
}

THttpOptions TFrmREST::HttpOptions() const {
  std::lock_guard lock(FMutex);
  THttpOptions options;
  options.TransferTimeout = FTimeout;
  options.ExtraCaCertificates = FCaCertificates;
  return options;
}

QByteArray TFrmREST::BodyWithApiKey(const QJsonObject& body) const {
  QString apiKey;
  {
    std::lock_guard lock(FMutex);
    apiKey = FApiKey;
  }
  // Appended as text: a member "apikey" the caller already put there is kept, not replaced.
  QByteArray text = QJsonDocument(body).toJson(QJsonDocument::Compact);
  // With the brace gone the member can be added as text: {"a":1} becomes {"a":1,"apikey":"k"}, and
  // {} takes no comma and becomes {"apikey":"k"}.
  text.chop(1);  // the closing brace
  if (!body.isEmpty()) text += ',';
  // Wrapping the key in a one-element array lets Qt do the quoting and escaping: ["k"] loses its
  // first and last character and leaves "k".
  text += "\"apikey\":" +
          QJsonDocument(QJsonArray{apiKey}).toJson(QJsonDocument::Compact).mid(1).chopped(1) + '}';
  return text;
}

THttpAnswer TFrmREST::Execute(TMethod method, const QString& url, const QByteArray& body) {
  // Indexed by the value of TMethod, so the order here must follow the enum.
  static constexpr const char* kVerbs[] = {"POST", "GET", "PUT", "DELETE"};
  THttpOptions options = HttpOptions();
  options.MaxBodyBytes = kMaxAnswerBytes;
  return RunHttp(kVerbs[static_cast<int>(method)], QUrl(url, QUrl::StrictMode), body,
                 body.isEmpty() ? QByteArray() : QByteArrayLiteral("application/json"), options);
}

int TFrmREST::Post(const QString& AURL, const QJsonObject& ABody, const TJSONCallback& callback) {
  // Held until the callback has returned. A callback that calls Post, Put or Delete on this same
  // object would therefore wait for itself forever.
  TSemaphoreHold hold(FSemaphore);
  {
    // The mutex is let go before Execute, because HttpOptions locks it again and it is not
    // recursive.
    std::lock_guard lock(FMutex);
    FJSONCallBack = callback;
  }
  const THttpAnswer answer = Execute(TMethod::Post, AURL, BodyWithApiKey(ABody));
  RESTRequestAfterExecute(TMethod::Post, answer, callback, {});
  return answer.Status;
}

void TFrmREST::Get(const QString& AURL, const std::optional<QJsonObject>& ABody,
                   const TBytesCallback& callback) {
  {
    std::lock_guard lock(FMutex);
    FBytesCallBack = callback;
  }
  const THttpAnswer answer = Execute(TMethod::Get, AURL, JsonText(ABody));
  // Gets are not serialised, so each answer goes to the callback of its own request.
  RESTRequestAfterExecute(TMethod::Get, answer, {}, callback);
}

// The answer and its status are dropped here, so a caller learns of a failure only through an
// exception.
void TFrmREST::Put(const QString& AURL, const std::optional<QJsonObject>& ABody) {
  TSemaphoreHold hold(FSemaphore);
  Execute(TMethod::Put, AURL, JsonText(ABody));
}

void TFrmREST::Delete(const QString& AURL, const std::optional<QJsonObject>& ABody) {
  TSemaphoreHold hold(FSemaphore);
  Execute(TMethod::Delete, AURL, JsonText(ABody));
}

void TFrmREST::RESTRequestAfterExecute(TMethod method, const THttpAnswer& answer,
                                       const TJSONCallback& jsonCallback,
                                       const TBytesCallback& bytesCallback) const {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(answer.Body, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return;
  const QJsonValue appkey = document.object().value(QLatin1String("appkey"));
  {
    std::lock_guard lock(FMutex);
    // An empty appkey never matches, so no callback runs while FAppKey is empty. The lock ends
    // with this block, which leaves a callback free to call ApplySettings or HttpOptions.
    if (!appkey.isString() || appkey.toString().isEmpty() || appkey.toString() != FAppKey) return;
  }
  // The status is passed on, not judged: an error answer with the right appkey reaches the
  // callback too, which must look at the code.
  if (method == TMethod::Post && jsonCallback) {
    jsonCallback(QJsonValue(document.object()), answer.Status);
  } else if (method == TMethod::Get && bytesCallback) {
    bytesCallback(answer.Body, answer.Status);
  }
}

}  // namespace kubrio::firmware
