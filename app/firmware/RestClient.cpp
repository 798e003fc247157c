// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/RestClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace kubrio::firmware {
namespace {

// Gives the semaphore back also when the exchange throws.
class SemaphoreHold {
 public:
  explicit SemaphoreHold(std::binary_semaphore& semaphore) : semaphore_(semaphore) {
    semaphore_.acquire();
  }
  ~SemaphoreHold() { semaphore_.release(); }
  SemaphoreHold(const SemaphoreHold&) = delete;
  SemaphoreHold& operator=(const SemaphoreHold&) = delete;

 private:
  std::binary_semaphore& semaphore_;
};

QByteArray jsonText(const std::optional<QJsonObject>& body) {
  return body ? QJsonDocument(*body).toJson(QJsonDocument::Compact) : QByteArray();
}

constexpr qint64 kMaxAnswerBytes = 4 * 1024 * 1024;

}  // namespace

RestClient::RestClient(const FirmwareSettings& settings) { applySettings(settings); }

void RestClient::applySettings(const FirmwareSettings& settings) {
  // The CA file is read before the lock is taken: if loading throws, the old keys and certificates
  // stay in force together.
  QList<QSslCertificate> ca;
  if (!settings.testCaFile.isEmpty()) ca = loadCaFile(settings.testCaFile);
  std::lock_guard lock(mutex_);
  apiKey_ = settings.apiKey;
  appKey_ = settings.appKey;
  caCertificates_ = ca;
}

void RestClient::setTransferTimeout(std::chrono::milliseconds timeout) {
  std::lock_guard lock(mutex_);
  timeout_ = timeout;
}

HttpOptions RestClient::httpOptions() const {
  std::lock_guard lock(mutex_);
  HttpOptions options;
  options.transferTimeout = timeout_;
  options.extraCaCertificates = caCertificates_;
  return options;
}

QByteArray RestClient::bodyWithApiKey(const QJsonObject& body) const {
  QString apiKey;
  {
    std::lock_guard lock(mutex_);
    apiKey = apiKey_;
  }
  // Appended as text: a member "apikey" the caller already put there is kept, not replaced.
  QByteArray text = QJsonDocument(body).toJson(QJsonDocument::Compact);
  text.chop(1);  // the closing brace
  if (!body.isEmpty()) text += ',';
  // Wrapping the key in an array lets Qt do the JSON escaping; mid(1) and chopped(1) then strip
  // the brackets. With key k, {"a":1} becomes {"a":1,"apikey":"k"} and {} becomes {"apikey":"k"}.
  text += "\"apikey\":" +
          QJsonDocument(QJsonArray{apiKey}).toJson(QJsonDocument::Compact).mid(1).chopped(1) + '}';
  return text;
}

HttpAnswer RestClient::execute(Method method, const QString& url, const QByteArray& body) {
  // Indexed by the value of Method, so the order must match that enum: Post is 0, Delete is 3.
  static constexpr const char* kVerbs[] = {"POST", "GET", "PUT", "DELETE"};
  HttpOptions options = httpOptions();
  options.maxBodyBytes = kMaxAnswerBytes;
  return runHttp(kVerbs[static_cast<int>(method)], QUrl(url, QUrl::StrictMode), body,
                 body.isEmpty() ? QByteArray() : QByteArrayLiteral("application/json"), options);
}

int RestClient::post(const QString& url, const QJsonObject& body, const JSONCallback& callback) {
  // Held until the callback has returned. The semaphore is not recursive, so a callback that calls
  // post, put or remove on this client would wait forever; get does not take it.
  SemaphoreHold hold(semaphore_);
  {
    std::lock_guard lock(mutex_);
    jsonCallBack_ = callback;
  }
  const HttpAnswer answer = execute(Method::Post, url, bodyWithApiKey(body));
  restRequestAfterExecute(Method::Post, answer, callback, {});
  return answer.status;
}

void RestClient::get(const QString& url, const std::optional<QJsonObject>& body,
                     const BytesCallback& callback) {
  {
    std::lock_guard lock(mutex_);
    bytesCallBack_ = callback;
  }
  const HttpAnswer answer = execute(Method::Get, url, jsonText(body));
  // Gets are not serialised, so each answer goes to the callback of its own request.
  restRequestAfterExecute(Method::Get, answer, {}, callback);
}

// The answer is discarded, status included: the caller learns of a failure only from an exception.
void RestClient::put(const QString& url, const std::optional<QJsonObject>& body) {
  SemaphoreHold hold(semaphore_);
  execute(Method::Put, url, jsonText(body));
}

void RestClient::remove(const QString& url, const std::optional<QJsonObject>& body) {
  SemaphoreHold hold(semaphore_);
  execute(Method::Delete, url, jsonText(body));
}

void RestClient::restRequestAfterExecute(Method method, const HttpAnswer& answer,
                                         const JSONCallback& jsonCallback,
                                         const BytesCallback& bytesCallback) const {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(answer.body, &error);
  // A JSON array or plain value is dropped like malformed text, since only an object can carry the
  // appkey.
  if (error.error != QJsonParseError::NoError || !document.isObject()) return;
  const QJsonValue appkey = document.object().value(QLatin1String("appkey"));
  {
    std::lock_guard lock(mutex_);
    if (!appkey.isString() || appkey.toString().isEmpty() || appkey.toString() != appKey_) return;
  }
  if (method == Method::Post && jsonCallback) {
    jsonCallback(QJsonValue(document.object()), answer.status);
  } else if (method == Method::Get && bytesCallback) {
    // Bytes go out as received, not serialised again from the parsed document.
    bytesCallback(answer.body, answer.status);
  }
}

}  // namespace kubrio::firmware
