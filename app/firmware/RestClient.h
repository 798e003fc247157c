// SPDX-License-Identifier: GPL-3.0-or-later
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
using JSONCallback = std::function<void(const QJsonValue& value, int code)>;
// Answer of a Get: the raw bytes and the HTTP status code.
using BytesCallback = std::function<void(const QByteArray& value, int code)>;

// Blocking JSON requests to the maker's web service. Every operation runs on the calling thread
// and returns after the answer and its callback are done. Callbacks run only when the answer is
// JSON whose "appkey" equals the application key exactly, so an answer from anything else (a
// captive portal, a proxy error page) never reaches the caller. Transport failures throw
// NetworkError (TlsError when the certificate does not verify). Thread-safe.
class RestClient {
 public:
  explicit RestClient(const FirmwareSettings& settings = {});
  RestClient(const RestClient&) = delete;
  RestClient& operator=(const RestClient&) = delete;

  // Takes the keys and the test CA file; throws SettingsError when the CA file holds nothing.
  void applySettings(const FirmwareSettings& settings);
  void setTransferTimeout(std::chrono::milliseconds timeout);

  // Sends body with the member "apikey" appended (body itself is left alone, so the key never
  // spreads into the caller's objects). Serialised with Put and Delete. Returns the HTTP status,
  // also of an answer that reached no callback.
  int post(const QString& url, const QJsonObject& body, const JSONCallback& callback);
  void get(const QString& url, const std::optional<QJsonObject>& body,
           const BytesCallback& callback);
  void put(const QString& url, const std::optional<QJsonObject>& body = std::nullopt);
  void remove(const QString& url, const std::optional<QJsonObject>& body = std::nullopt);

  // The same trust and time-out for other exchanges with the web service (the downloads).
  HttpOptions httpOptions() const;

 private:
  enum class Method { Post, Get, Put, Delete };

  HttpAnswer execute(Method method, const QString& url, const QByteArray& body);
  void restRequestAfterExecute(Method method, const HttpAnswer& answer,
                               const JSONCallback& jsonCallback,
                               const BytesCallback& bytesCallback) const;
  QByteArray bodyWithApiKey(const QJsonObject& body) const;

  // Serialises Post, Put and Delete, including the callback.
  std::binary_semaphore semaphore_{1};
  mutable std::mutex mutex_;  // guards everything below
  JSONCallback jsonCallBack_;
  BytesCallback bytesCallBack_;
  QString apiKey_;
  QString appKey_;
  QList<QSslCertificate> caCertificates_;
  std::chrono::milliseconds timeout_{20000};
};

}  // namespace kubrio::firmware
