// SPDX-License-Identifier: GPL-3.0-or-later
#include "language/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QSettings>

namespace kubrio::language {

namespace {
// Maps the stored setting to one of two interface languages and loads the translators it needs.
// Construction only loads; the texts change once install is called, and destruction takes the
// translators out again.
const QString kEnglish = QStringLiteral("en");
const QString kPortuguese = QStringLiteral("pt_BR");
}  // namespace

UiLanguage chosenLanguage(const QSettings& settings) {
  // The match is case-sensitive after trimming: " en " gives English, while "EN", an unknown value
  // or a missing key gives Portuguese.
  return settings.value(QLatin1String(kLanguageKey)).toString().trimmed() == kEnglish
             ? UiLanguage::English
             : UiLanguage::Portuguese;
}

QString settingValue(UiLanguage language) {
  return language == UiLanguage::English ? kEnglish : kPortuguese;
}

Translations::Translations(UiLanguage wanted, QString qtDir, QString appFile) : language_(wanted) {
  if (qtDir.isEmpty()) qtDir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (appFile.isEmpty()) appFile = QStringLiteral(":/i18n/kubrio_en.qm");
  if (wanted == UiLanguage::English) {
    auto app = std::make_unique<QTranslator>();
    // An empty file loads but translates nothing: count it as damaged.
    if (app->load(appFile) && !app->isEmpty()) {
      app_ = std::move(app);
      return;  // Qt speaks English by itself
    }
    problem_ = QStringLiteral("translation %1 unreadable, Portuguese kept").arg(appFile);
    // From here the object reports Portuguese, not the language wanted, and goes on to load Qt's
    // own Portuguese texts.
    language_ = UiLanguage::Portuguese;
  }
  auto qt = std::make_unique<QTranslator>();
  if (qt->load(QStringLiteral("qtbase_pt_BR"), qtDir)) {
    qt_ = std::move(qt);
  } else {
    problem_ = QStringLiteral("Qt's translation qtbase_pt_BR not found in %1").arg(qtDir);
  }
}

Translations::~Translations() {
  // Removing a translator needs the application object, which may already be gone at exit.
  if (!QCoreApplication::instance()) return;
  if (qt_) QCoreApplication::removeTranslator(qt_.get());
  if (app_) QCoreApplication::removeTranslator(app_.get());
}

void Translations::install() {
  // At most one of the two is set, so their order does not matter.
  if (qt_) QCoreApplication::installTranslator(qt_.get());
  if (app_) QCoreApplication::installTranslator(app_.get());
}

}  // namespace kubrio::language
