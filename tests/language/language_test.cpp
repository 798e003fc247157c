// SPDX-License-Identifier: GPL-3.0-or-later
// The program's language: Portuguese whatever the system says unless the user chose English;
// Qt's own dialogs in Portuguese; a translation that cannot be read leaves Portuguese.
#include "language/Language.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "firmware/Settings.h"
#include "firmware/SettingsDialog.h"

namespace kubrio::test {
namespace {

using language::Translations;
using language::UiLanguage;

// Checks how a stored choice becomes the language of the program's texts and of Qt's own, and how
// the settings dialog stores that choice. The lookups go through the translators installed on the
// application, so their answers depend on which Translations object is alive and installed at that
// moment. A table runs the loading once per state of the English file and compares both texts with
// the language actually given. Translators are shared by the whole process, so each test keeps its
// Translations object local and they go when it is destroyed.
QString settingsDialogText(const char* source) {
  return QCoreApplication::translate("kubrio::firmware::SettingsDialog", source);
}
// Without a matching translation, translate returns the source text, so "Cancel" means either
// English or no translator at all.
QString qtCancel() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }

TEST(LanguageTest, PortugueseUnlessEnglishIsChosenWhateverTheLocale) {
  QTemporaryDir dir;
  // An INI file in a temporary folder keeps the user's real settings out of the test.
  QSettings settings(dir.filePath(QStringLiteral("kubrio.ini")), QSettings::IniFormat);
  const QLocale before;
  // With an English locale, a Portuguese answer cannot have come from the system's language. The
  // default locale is process-wide, so the copy taken above is put back at the end.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(language::chosenLanguage(settings), UiLanguage::Portuguese);
  settings.setValue(QLatin1String(language::kLanguageKey), QStringLiteral("en"));
  EXPECT_EQ(language::chosenLanguage(settings), UiLanguage::English);
  // An unknown value counts as no choice, not as an error.
  settings.setValue(QLatin1String(language::kLanguageKey), QStringLiteral("klingon"));
  EXPECT_EQ(language::chosenLanguage(settings), UiLanguage::Portuguese);
  QLocale::setDefault(before);
}

// What each choice and each state of the English file gives: the program's text and Qt's.
struct LoadCase {
  // Becomes the end of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  UiLanguage wanted;
  // Writes the English file into dir and returns its path; null: the built-in one.
  std::function<QString(const QTemporaryDir&)> englishFile;
  // Differs from wanted when the English file could not be used.
  UiLanguage given;
  QString language;  // the program's "Idioma"
  QString cancel;    // Qt's standard "Cancel"
};

// Makes gtest print the row's name in place of the struct's raw bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

// The file is flushed and closed when f goes out of scope, so it is complete before the
// translation is loaded. Empty bytes still create a file, of size zero.
QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes) {
  const QString path = dir.filePath(QStringLiteral("kubrio_en.qm"));
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
  return path;
}

class TranslationLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(TranslationLoad, SpeaksTheLanguageItCan) {
  const LoadCase& c = GetParam();
  QTemporaryDir dir;
  const QString file = c.englishFile ? c.englishFile(dir) : QString();
  {
    Translations translations(c.wanted, {}, file);
    translations.install();
    EXPECT_EQ(translations.language(), c.given);
    // A problem is reported exactly when the language given is not the one wanted: EnglishMissing
    // asks for English, gets Portuguese and must say why.
    EXPECT_EQ(translations.problem().isEmpty(), c.given == c.wanted)
        << translations.problem().toStdString();
    EXPECT_EQ(settingsDialogText("Idioma"), c.language);
    EXPECT_EQ(qtCancel(), c.cancel);
  }
  // Removed with the object: the next test starts untranslated.
  EXPECT_EQ(qtCancel(), QStringLiteral("Cancel"));
}

// A missing, a damaged and an empty file must end alike: the program's text and Qt's both in
// Portuguese, not one in each language.
INSTANTIATE_TEST_SUITE_P(
    Table, TranslationLoad,
    ::testing::Values(
        LoadCase{"Portuguese", UiLanguage::Portuguese, nullptr, UiLanguage::Portuguese, "Idioma",
                 "Cancelar"},
        LoadCase{"English", UiLanguage::English, nullptr, UiLanguage::English, "Language",
                 "Cancel"},
        LoadCase{"EnglishMissing", UiLanguage::English,
                 [](const QTemporaryDir& d) { return d.filePath(QStringLiteral("none.qm")); },
                 UiLanguage::Portuguese, "Idioma", "Cancelar"},
        LoadCase{"EnglishDamaged", UiLanguage::English,
                 [](const QTemporaryDir& d) { return writeFile(d, "not a translation"); },
                 UiLanguage::Portuguese, "Idioma", "Cancelar"},
        LoadCase{"EnglishEmpty", UiLanguage::English,
                 [](const QTemporaryDir& d) { return writeFile(d, {}); }, UiLanguage::Portuguese,
                 "Idioma", "Cancelar"}),
    [](const auto& info) { return std::string(info.param.name); });

// Drops the mnemonic mark before comparing, so "&Salvar" matches "Salvar"; text() returns a copy,
// so the button keeps its mark. Hidden buttons are skipped, so the dialog must be shown first.
QPushButton* buttonWithText(QWidget* root, const QString& text) {
  for (QPushButton* b : root->findChildren<QPushButton*>())
    if (b->isVisible() && b->text().remove(QLatin1Char('&')) == text) return b;
  return nullptr;
}

// Qt's own file dialog, as the settings dialog opens it, speaks Portuguese.
TEST(LanguageTest, QtsFileDialogSpeaksPortuguese) {
  // Installed before the dialog is built, because widgets fetch their texts as they are created.
  Translations translations(UiLanguage::Portuguese);
  translations.install();
  QTemporaryDir dir;
  QFileDialog dialog(nullptr, QStringLiteral("Salvar diagnóstico"), dir.path());
  // A native dialog has no QPushButton children to search.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_NE(buttonWithText(&dialog, QStringLiteral("Salvar")), nullptr);
  EXPECT_NE(buttonWithText(&dialog, QStringLiteral("Cancelar")), nullptr);
  EXPECT_EQ(buttonWithText(&dialog, QStringLiteral("Cancel")), nullptr);
  // The same dialog must relabel its accept button, from "Salvar" to "Abrir".
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  EXPECT_NE(buttonWithText(&dialog, QStringLiteral("Abrir")), nullptr);

  QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Close);
  EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
  EXPECT_EQ(box.button(QDialogButtonBox::Close)->text(), QStringLiteral("Fechar"));
}

// "Idioma" in "Configurações" keeps the choice for the next start, and says so.
TEST(LanguageTest, SettingsDialogKeepsTheChoice) {
  QTemporaryDir dir;
  firmware::SettingsDialog dialog(dir.path());
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  auto* choice = dialog.findChild<QComboBox*>(QStringLiteral("CBLanguage"));
  ASSERT_NE(choice, nullptr);
  // Holds only while the settings file has no language stored, which is why the test removes the
  // key at its end.
  EXPECT_EQ(choice->currentText(), QStringLiteral("Português"));
  bool said = false;
  for (QLabel* label : dialog.findChildren<QLabel*>())
    said = said || label->text() == QStringLiteral("Vale na próxima vez que o programa abrir.");
  EXPECT_TRUE(said);
  choice->setFocus();
  // Changes the choice by keyboard, as a user would; English is the entry below Português.
  QTest::keyClick(choice, Qt::Key_Down);
  EXPECT_EQ(choice->currentText(), QStringLiteral("English"));
  auto* save = dialog.findChild<QPushButton*>(QStringLiteral("BtSaveSettings"));
  QTest::mouseClick(save, Qt::LeftButton, {}, save->rect().center());
  // Reads the settings file, not the combo box, so it proves that the button stored the choice.
  EXPECT_EQ(firmware::openSettingsFile()->value(QLatin1String(language::kLanguageKey)).toString(),
            QStringLiteral("en"));
  firmware::openSettingsFile()->remove(QLatin1String(language::kLanguageKey));
}

}  // namespace
}  // namespace kubrio::test
