// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace kubrio::link {

// Turns SIGTERM and SIGINT (Ctrl+C) into QCoreApplication::quit(), so a program stopped from a
// terminal or by its service manager leaves the way it does when the user quits it. The handler
// only writes a byte into a socket pair that the event loop watches. A second signal, while the
// quit is still under way, ends the program at once. One instance per process.
class QuitOnSignals : public QObject {
  Q_OBJECT
 public:
  explicit QuitOnSignals(QObject* parent = nullptr);
  ~QuitOnSignals() override;
  QuitOnSignals(const QuitOnSignals&) = delete;
  QuitOnSignals& operator=(const QuitOnSignals&) = delete;

  // False when the socket pair could not be made; the signals then keep their default action.
  bool installed() const { return notifier_ != nullptr; }

 private:
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace kubrio::link
