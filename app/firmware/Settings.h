#pragma once

#include <QString>
#include <QUrl>

namespace kubrio::firmware {

// The firmware window's settings, kept in the user's INI file (mode 0600). The keys are secrets
// shared with the web service: nothing prints, logs or shows them.
struct TFirmwareSettings {
  QString CatalogueHost;  // HTTPS origin of the web service, "https://host[:port]"
  QString ApiKey;
  QString AppKey;
  QString TestCaFile;  // extra CA certificates (PEM) trusted besides the system ones

  static TFirmwareSettings Load();
  void Save() const;
  // The INI file these settings live in.
  static QString FilePath();
};

// The catalogue host as an HTTPS origin (scheme https, a host, optional port, nothing else).
// Throws TSettingsError when the text is not one.
QUrl CatalogueOrigin(const QString& host);

}  // namespace kubrio::firmware
