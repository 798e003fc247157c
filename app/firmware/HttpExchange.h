// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <functional>

class QIODevice;

namespace kubrio::firmware {

struct HttpOptions {
  // Aborts when no byte moves for this long (connecting included).
  std::chrono::milliseconds transferTimeout{20000};
  // Bodies longer than this are refused: the catalogue and the images are small.
  qint64 maxBodyBytes = 16 * 1024 * 1024;
  // Trusted in addition to the system's CA certificates.
  QList<QSslCertificate> extraCaCertificates;
  QByteArray accept = "application/json";
  // Polled while waiting; set it to abandon the exchange (it then throws NetworkError).
  const std::atomic_bool* cancel = nullptr;
  std::function<void(qint64 received, qint64 total)> progress;
};

struct HttpAnswer {
  int status = 0;
  QByteArray body;  // empty when the body went to a sink
};

// One HTTPS exchange, blocking the calling thread (any thread) in a local event loop with its own
// network access manager. Certificates are always verified. An HTTP error status is an answer,
// not an error; a transport failure throws NetworkError (TlsError for a certificate that does
// not verify). With a sink, a 200 body is written to it and must arrive whole; other bodies are
// dropped.
HttpAnswer runHttp(const QByteArray& method, const QUrl& url, const QByteArray& body,
                   const QByteArray& contentType, const HttpOptions& options,
                   QIODevice* sink = nullptr);

// The CA certificates of a PEM file; throws SettingsError when the file holds none.
QList<QSslCertificate> loadCaFile(const QString& path);

}  // namespace kubrio::firmware
