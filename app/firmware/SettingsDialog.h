// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QFileDialog>
#include <QMap>
#include <QString>
#include <QTimer>

#include "firmware/Settings.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace kubrio::firmware {

class EsptoolProbe;

// "Configurações": the catalogue's server and keys, esptool, the kit's address for simulation,
// the data folder, the size of the console logs, the language and the diagnostic file. Values are
// checked as they are typed and saved only when all of them are valid, so the settings file never
// holds a refused value.
class SettingsDialog : public QDialog {
  Q_OBJECT
 public:
  // dataDirInUse: the base folder of this run, where esptool's ESP8266 folder is looked for.
  explicit SettingsDialog(const QString& dataDirInUse, QWidget* parent = nullptr);
  ~SettingsDialog() override;

  // Saves a valid form and closes; otherwise the problems stay on screen and nothing is written.
  bool save();
  SettingsForm form() const;
  // Asks for a file name and writes the diagnostic file there.
  void saveDiagnostic();

 signals:
  void saved();

 private:
  QLineEdit* addLine(QFormLayout* form, const char* name, const char* key, const QString& label,
                     const QString& text);
  QLineEdit* addPathLine(QFormLayout* form, const char* name, const char* key, const QString& label,
                         const QString& text, const char* browseName, QFileDialog::FileMode mode);
  QLabel* addProblemLabel(QFormLayout* form, const char* key);
  void check();
  void probeEsptool();
  QString problemStyle() const;

  QString dataDirInUse_;
  SettingsForm loaded_;
  QMap<QString, QLabel*> problemLabels_;
  QLineEdit* host_ = nullptr;
  QLineEdit* apiKey_ = nullptr;
  QLineEdit* appKey_ = nullptr;
  QCheckBox* showKeys_ = nullptr;
  QLineEdit* esptool_ = nullptr;
  QLabel* esptoolVersion_ = nullptr;
  QLineEdit* kitAddress_ = nullptr;
  QLineEdit* bindPort_ = nullptr;
  QLineEdit* dataDir_ = nullptr;
  QSpinBox* logLimit_ = nullptr;
  QComboBox* language_ = nullptr;
  QLabel* problem_ = nullptr;
  QTimer probeDelay_;
  EsptoolProbe* probe_ = nullptr;
};

}  // namespace kubrio::firmware
