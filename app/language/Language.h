// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTranslator>
#include <memory>

class QSettings;

namespace kubrio::language {

// The settings key of the user's choice: "pt_BR" (or nothing) for Portuguese, "en" for English.
inline constexpr auto kLanguageKey = "ui/language";

enum class UiLanguage { Portuguese, English };

// Portuguese unless the settings say English, whatever the system's locale.
UiLanguage chosenLanguage(const QSettings& settings);
QString settingValue(UiLanguage language);

// Qt's own texts and the program's, in the chosen language, installed on the running
// application. Portuguese: Qt's Brazilian translation, the program's texts as written. English:
// the program's English translation and Qt's own English. A translation that cannot be read
// leaves the program in Portuguese.
class Translations {
 public:
  // qtDir: where Qt's translations are (QLibraryInfo's TranslationsPath when empty); appFile:
  // the program's English translation (the built-in one when empty).
  explicit Translations(UiLanguage wanted, QString qtDir = {}, QString appFile = {});
  ~Translations();
  Translations(const Translations&) = delete;
  Translations& operator=(const Translations&) = delete;

  // Installs on the current application object; again after a new one is made.
  void install();
  UiLanguage language() const { return language_; }
  // Empty when every file needed was read; else what could not be, for the log.
  QString problem() const { return problem_; }

 private:
  UiLanguage language_;
  QString problem_;
  std::unique_ptr<QTranslator> qt_;
  std::unique_ptr<QTranslator> app_;
};

}  // namespace kubrio::language
