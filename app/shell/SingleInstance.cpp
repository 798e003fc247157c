// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/SingleInstance.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include "shell/ShellLog.h"

namespace kubrio::shell {

namespace {
constexpr auto kLockName = "kubrio.lock";
constexpr int kIoMs = 2000;
}  // namespace

QString SingleInstance::serverNameFor(const QString& dataDir) {
  const QString canonical = QFileInfo(dataDir).canonicalFilePath();
  const QByteArray hash =
      QCryptographicHash::hash((canonical.isEmpty() ? dataDir : canonical).toUtf8(),
                               QCryptographicHash::Sha256)
          .toHex()
          .left(16);
  return QStringLiteral("kubrio-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

SingleInstance::SingleInstance(const QString& dataDir, QObject* parent)
    : QObject(parent),
      serverName_(serverNameFor(dataDir)),
      lockPath_(QDir(dataDir).filePath(QStringLiteral("Data/") + QLatin1String(kLockName))) {}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
}

SingleInstance::Role SingleInstance::claim(const QStringList& files,
                                           std::chrono::milliseconds wait) {
  QDir().mkpath(QFileInfo(lockPath_).absolutePath());
  lock_ = std::make_unique<QLockFile>(lockPath_);
  // Only a dead holder (by its process id) makes a lock stale, never its age: a program that
  // runs for days keeps its folder.
  lock_->setStaleLockTime(0);
  const QDeadlineTimer deadline(wait);
  while (true) {
    if (lock_->tryLock(0)) return Role::First;
    if (lock_->error() != QLockFile::LockFailedError) {
      error_ = QStringLiteral("lock %1 cannot be made").arg(lockPath_);
      lock_.reset();
      return Role::Unlocked;  // an unwritable folder: the data module says so
    }
    if (forward(files)) return Role::Forwarded;
    // The holder may still be starting, or just ended and left its lock.
    if (deadline.hasExpired()) return Role::Unanswered;
    QThread::msleep(50);
  }
}

bool SingleInstance::forward(const QStringList& files) {
  QLocalSocket socket;
  socket.connectToServer(serverName_);
  if (!socket.waitForConnected(kIoMs)) return false;
  QByteArray message;
  QDataStream out(&message, QIODevice::WriteOnly);
  out << files;
  socket.write(message);
  if (!socket.waitForBytesWritten(kIoMs)) return false;
  // The answer says the window has them; without it the holder may be ending.
  if (!socket.waitForReadyRead(kIoMs)) return false;
  return socket.readAll().startsWith("ok");
}

bool SingleInstance::listen() {
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // The lock is ours: a socket left by a killed program is stale.
  QLocalServer::removeServer(serverName_);
  if (!server_->listen(serverName_)) {
    error_ = server_->errorString();
    return false;
  }
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
  return true;
}

void SingleInstance::onConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    socket->setParent(this);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      QDataStream in(socket);
      in.startTransaction();
      QStringList files;
      in >> files;
      if (!in.commitTransaction()) return;  // the rest is still on its way
      qCInfo(lcShell) << "a second start handed over" << files.size() << "file(s)";
      socket->write("ok");
      socket->flush();
      emit activationRequested(files);
    });
  }
}

}  // namespace kubrio::shell
