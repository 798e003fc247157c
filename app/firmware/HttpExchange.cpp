// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/HttpExchange.h"

#include <QEventLoop>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <memory>

#include "firmware/FirmwareErrors.h"

namespace kubrio::firmware {
namespace {

// Content (2xx) and server (4xx) errors of QNetworkReply come with a whole HTTP answer.
bool isHttpStatusError(QNetworkReply::NetworkError error) {
  // These are QNetworkReply's error codes, not HTTP statuses: a 404 arrives as 203 and a 500 as
  // 401, while a refused connection is 1 and stays a transport failure.
  const int code = static_cast<int>(error);
  return (code >= 201 && code <= 299) || (code >= 401 && code <= 499);
}

QNetworkRequest makeRequest(const QUrl& url, const QByteArray& contentType,
                            const HttpOptions& options, bool identity) {
  QNetworkRequest request(url);
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
  // Added to a copy of the default configuration, so other requests in the process do not gain
  // these certificates.
  if (!options.extraCaCertificates.isEmpty()) tls.addCaCertificates(options.extraCaCertificates);
  request.setSslConfiguration(tls);
  request.setTransferTimeout(static_cast<int>(options.transferTimeout.count()));
  request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Kubrio Client 1.0"));
  request.setRawHeader("Accept", options.accept);
  // A compressed body would make the Content-Length check below meaningless.
  if (identity) request.setRawHeader("Accept-Encoding", "identity");
  if (!contentType.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
  return request;
}

}  // namespace

HttpAnswer runHttp(const QByteArray& method, const QUrl& url, const QByteArray& body,
                   const QByteArray& contentType, const HttpOptions& options, QIODevice* sink) {
  if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
    throw NetworkError(FirmwareError::tr("Endereço recusado: só HTTPS é aceito.").toStdString());

  QNetworkAccessManager manager;
  const QNetworkRequest request = makeRequest(url, contentType, options, sink != nullptr);
  std::unique_ptr<QNetworkReply> reply(method == "GET" && body.isEmpty()
                                           ? manager.get(request)
                                           : manager.sendCustomRequest(request, method, body));

  HttpAnswer answer;
  qint64 received = 0;
  bool tooLarge = false;
  bool sinkFailed = false;
  bool tlsFailed = false;
  bool cancelled = false;

  auto drain = [&] {
    const QByteArray chunk = reply->readAll();
    if (chunk.isEmpty() || tooLarge || sinkFailed) return;
    received += chunk.size();
    if (received > options.maxBodyBytes) {
      tooLarge = true;
      reply->abort();
      return;
    }
    if (sink == nullptr) {
      answer.body += chunk;
    } else if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200 &&
               sink->write(chunk) != chunk.size()) {
      sinkFailed = true;
      reply->abort();
    }
  };

  QEventLoop loop;
  QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, drain);
  QObject::connect(reply.get(), &QNetworkReply::sslErrors, &loop,
                   [&](const QList<QSslError>&) { tlsFailed = true; });
  if (options.progress) {
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop,
                     [&](qint64 done, qint64 total) { options.progress(done, total); });
  }
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer cancelPoll;
  if (options.cancel != nullptr) {
    QObject::connect(&cancelPoll, &QTimer::timeout, &loop, [&] {
      if (options.cancel->load()) {
        cancelled = true;
        reply->abort();
      }
    });
    cancelPoll.start(50);
  }
  if (!reply->isFinished()) loop.exec();
  drain();

  if (cancelled) throw NetworkError(FirmwareError::tr("Operação cancelada.").toStdString());
  if (tooLarge) throw NetworkError(FirmwareError::tr("Resposta grande demais.").toStdString());
  if (sinkFailed)
    throw NetworkError(FirmwareError::tr("Não foi possível gravar o arquivo.").toStdString());
  const QNetworkReply::NetworkError error = reply->error();
  if (tlsFailed || error == QNetworkReply::SslHandshakeFailedError)
    throw TlsError(FirmwareError::tr("Certificado do servidor não confiável. Conexão recusada.")
                       .toStdString());
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
    throw NetworkError(FirmwareError::tr("Tempo de espera esgotado.").toStdString());
  if (error != QNetworkReply::NoError && !(status.isValid() && isHttpStatusError(error)))
    throw NetworkError(FirmwareError::tr("Falha de comunicação com o servidor.").toStdString());
  answer.status = status.toInt();

  if (sink != nullptr && answer.status == 200) {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() != received)
      throw NetworkError(FirmwareError::tr("Download incompleto.").toStdString());
  }
  return answer;
}

QList<QSslCertificate> loadCaFile(const QString& path) {
  const QList<QSslCertificate> certificates = QSslCertificate::fromPath(path, QSsl::Pem);
  if (certificates.isEmpty())
    throw SettingsError(
        FirmwareError::tr("Arquivo de certificados de teste inválido.").toStdString());
  return certificates;
}

}  // namespace kubrio::firmware
