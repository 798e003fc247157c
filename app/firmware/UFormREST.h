#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <semaphore>

#include "firmware/HttpExchange.h"
#include "firmware/Settings.h"

namespace kubrio::firmware {

// Answer of a Post: the answer's JSON value and the HTTP status code.
using TJSONCallback = std::function<void(const QJsonValue& value, int code)>;
// Answer of a Get: the raw bytes and the HTTP status code.
using TBytesCallback = std::function<void(const QByteArray& value, int code)>;

// Blocking JSON requests to the maker's web service. Every operation runs on the calling thread
// and returns after the answer and its callback are done. Callbacks run only when the answer is
// JSON whose "appkey" equals the application key exactly, so an answer from anything else (a
// captive portal, a proxy error page) never reaches the caller. Transport failures throw
// TNetworkError (TTlsError when the certificate does not verify). Thread-safe.
class TFrmREST {
 public:
  explicit TFrmREST(const TFirmwareSettings& settings = {});
  TFrmREST(const TFrmREST&) = delete;
  TFrmREST& operator=(const TFrmREST&) = delete;

  // Takes the keys and the test CA file; throws TSettingsError when the CA file holds nothing.
  void ApplySettings(const TFirmwareSettings& settings);
  void SetTransferTimeout(std::chrono::milliseconds timeout);

  // Sends ABody with the member "apikey" appended (ABody itself is left alone, so the key never
  // spreads into the caller's objects). Serialised with Put and Delete. Returns the HTTP status,
  // also of an answer that reached no callback.
  int Post(const QString& AURL, const QJsonObject& ABody, const TJSONCallback& callback);
  void Get(const QString& AURL, const std::optional<QJsonObject>& ABody,
           const TBytesCallback& callback);
  void Put(const QString& AURL, const std::optional<QJsonObject>& ABody = std::nullopt);
  void Delete(const QString& AURL, const std::optional<QJsonObject>& ABody = std::nullopt);

  // The same trust and time-out for other exchanges with the web service (the downloads).
  THttpOptions HttpOptions() const;

 private:
  enum class TMethod { Post, Get, Put, Delete };

  THttpAnswer Execute(TMethod method, const QString& url, const QByteArray& body);
  void RESTRequestAfterExecute(TMethod method, const THttpAnswer& answer,
                               const TJSONCallback& jsonCallback,
                               const TBytesCallback& bytesCallback) const;
  QByteArray BodyWithApiKey(const QJsonObject& body) const;

  // Serialises Post, Put and Delete, including the callback.
  std::binary_semaphore FSemaphore{1};
  mutable std::mutex FMutex;  // guards everything below
  TJSONCallback FJSONCallBack;
  TBytesCallback FBytesCallBack;
  QString FApiKey;
  QString FAppKey;
  QList<QSslCertificate> FCaCertificates;
  std::chrono::milliseconds FTimeout{20000};
};

}  // namespace kubrio::firmware
