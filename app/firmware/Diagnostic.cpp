// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/Diagnostic.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QSysInfo>
#include <memory>

#include "Version.h"
#include "firmware/Settings.h"

namespace kubrio::firmware {

namespace {

// Besides the two named settings, a key with "key" anywhere in its name, in any case, counts as
// secret, so a new setting named that way is hidden without a change here. A harmless name such as
// "keyboard" is caught too; that costs only its value in the text.
bool isSecret(const QString& key) {
  return key == QLatin1String(keys::kApiKey) || key == QLatin1String(keys::kAppKey) ||
         key.contains(QLatin1String("key"), Qt::CaseInsensitive);
}

}  // namespace

QString diagnosticText(const QString& logDir, const QString& platformName) {
  const std::unique_ptr<QSettings> settings = std::make_unique<QSettings>(
      QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
      QCoreApplication::applicationName());
  QStringList secrets;
  QString text;
  text += QStringLiteral("Kubrio %1\n").arg(QLatin1String(KUBRIO_VERSION));
  text += QStringLiteral("Qt %1 (compilado com %2)\n")
              .arg(QLatin1String(qVersion()), QLatin1String(QT_VERSION_STR));
  text += QStringLiteral("Sistema: %1, núcleo %2 %3, %4, plataforma %5\n")
              .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
                   QSysInfo::currentCpuArchitecture(), platformName);
  text += QStringLiteral("Gerado em: %1\n")
              .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
  text += QStringLiteral("\n[Configurações] %1\n").arg(settings->fileName());
  for (const QString& key : settings->allKeys()) {
    const QString value = settings->value(key).toString();
    if (isSecret(key)) {
      // Blank values stay out of the list: replacing an empty string would put *** between all the
      // characters of the text, and a value of spaces would eat its spacing.
      if (!value.trimmed().isEmpty()) secrets << value;
      text +=
          QStringLiteral("%1 = %2\n")
              .arg(key, value.isEmpty() ? QStringLiteral("(vazia)") : QStringLiteral("(definida)"));
    } else {
      text += QStringLiteral("%1 = %2\n").arg(key, value);
    }
  }
  const QString base = QDir(logDir).filePath(QStringLiteral("kubrio.log"));
  // Counts down so that the oldest text comes first: kubrio.log.3, .2, .1, then kubrio.log itself.
  // One that is missing or cannot be opened is skipped without a word in the text.
  for (int n = 3; n >= 0; --n) {
    const QString path = n == 0 ? base : base + QStringLiteral(".%1").arg(n);
    QFile log(path);
    if (!log.open(QIODevice::ReadOnly)) continue;
    text += QStringLiteral("\n[Log] %1\n").arg(QDir::toNativeSeparators(path));
    text += QString::fromUtf8(log.readAll());
  }
  // The log never holds a key; should a line ever carry one, it stays here all the same.
  for (const QString& secret : secrets) text.replace(secret, QStringLiteral("***"));
  return text;
}

QString writeDiagnostic(const QString& path, const QString& logDir, const QString& platformName) {
  // QSaveFile writes to a temporary file and puts it in place only on commit, so a failure at any
  // of the three steps leaves an earlier diagnostic at this path as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text) ||
      file.write(diagnosticText(logDir, platformName).toUtf8()) < 0 || !file.commit()) {
    return QCoreApplication::translate("kubrio::firmware::Diagnostic",
                                       "Não foi possível gravar o diagnóstico em %1: %2")
        .arg(QDir::toNativeSeparators(path), file.errorString());
  }
  return {};
}

}  // namespace kubrio::firmware
