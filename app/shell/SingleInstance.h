// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>

class QLocalServer;

namespace kubrio::shell {

// One program per data folder: the first start holds a lock file in the folder and listens on a
// local socket named after it; a later start on the same folder hands its files to the first
// and ends. A lock left by a program that was killed is taken over.
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  enum class Role { First, Forwarded, Unanswered, Unlocked };

  explicit SingleInstance(const QString& dataDir, QObject* parent = nullptr);
  ~SingleInstance() override;

  // Takes the folder's lock, or hands `files` (absolute paths) to the program holding it,
  // waiting up to `wait` for that program to listen. Needs no event loop.
  Role claim(const QStringList& files, std::chrono::milliseconds wait = std::chrono::seconds(10));
  // After claim() gave First, with an application object: listens for later starts.
  bool listen();

  QString serverName() const { return serverName_; }
  QString lockPath() const { return lockPath_; }
  QString errorText() const { return error_; }

  // The socket name for a data folder: the folder's canonical path hashed, and the user.
  static QString serverNameFor(const QString& dataDir);

 signals:
  // A later start asked for the window, with the files it was given (maybe none).
  void activationRequested(const QStringList& files);

 private:
  bool forward(const QStringList& files);
  void onConnection();

  QString serverName_;
  QString lockPath_;
  QString error_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
};

}  // namespace kubrio::shell
