// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <chrono>
#include <map>
#include <memory>
#include <optional>

#include "firmware/EsptoolCommand.h"
#include "firmware/EsptoolVersion.h"

namespace kubrio::firmware {

// The version in what `esptool version` or `esptool --version` printed: "esptool.py v4.7.0",
// "esptool v5.0.0" or a bare "4.7.0" line.
std::optional<EsptoolVersion> parseEsptoolVersion(const QString& output);

// Asks an esptool for its version without blocking: `version` first (every release knows it),
// then `--version`. Answers are kept per program file until the file changes.
class EsptoolProbe : public QObject {
  Q_OBJECT
 public:
  explicit EsptoolProbe(QObject* parent = nullptr);
  ~EsptoolProbe() override;

  // Emits known or unknown later (also for a remembered answer). A probe still running is
  // abandoned.
  void start(const EsptoolCommand& command,
             std::chrono::milliseconds timeout = std::chrono::seconds(15));
  bool running() const { return process_ != nullptr; }
  // Abandons a running probe; no signal follows.
  void stop();

 signals:
  void known(const kubrio::firmware::EsptoolVersion& version);
  void unknown(const QString& reason);

 private:
  void run(const QStringList& arguments);
  void ended(bool answered);

  EsptoolCommand command_;
  bool triedOption_ = false;
  std::unique_ptr<QProcess> process_;
  QByteArray output_;
  QTimer timeout_;
  std::map<QString, std::pair<QDateTime, EsptoolVersion>> versions_;
};

}  // namespace kubrio::firmware
