#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <memory>

#include "link/KitEndpoint.h"

class QPlainTextEdit;
class QWidget;

namespace kubrio::shell {

// Runs kitsim on loopback for `kubrio --simulate` and shows what it prints in a small window
// "Simulador do kit". Stopped when this object goes.
class KitSimulator : public QObject {
  Q_OBJECT
 public:
  explicit KitSimulator(QObject* parent = nullptr);
  ~KitSimulator() override;

  // Starts `program --bind HOST:PORT` unless something already receives on that address.
  // Returns a text for the user when the simulator cannot be started; empty otherwise.
  QString Start(const QString& program, const link::KitAddress& address);
  // Shows the output window beside `mainWindow` (non-modal).
  void ShowWindow(QWidget* mainWindow);
  void Stop();

  bool Running() const { return process_.state() != QProcess::NotRunning; }
  bool AlreadyListening() const { return alreadyListening_; }
  QWidget* Window() const { return window_.get(); }

  // True when a UDP socket cannot take host:port, i.e. someone receives there already.
  static bool IsPortTaken(const link::KitAddress& address);

 private:
  void ReadOutput();

  QProcess process_;
  bool alreadyListening_ = false;
  std::unique_ptr<QWidget> window_;  // top level, so no Qt parent owns it
  QPlainTextEdit* output_ = nullptr;
};

}  // namespace kubrio::shell
