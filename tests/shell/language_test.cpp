// SPDX-License-Identifier: GPL-3.0-or-later
// The program in the language of its settings: the real window, its pages and its firmware
// window in English when `ui/language` says "en"; Portuguese otherwise, whatever the system's
// locale. The built programs read the same setting before they print their help.
#include "language/Language.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>

#include "ShellHarness.h"
#include "labs/EventSummary.h"
#include "link/Frame.h"
#include "link/FrameDecoder.h"
#include "link/KitVocabulary.h"

namespace kubrio::test {
namespace {

// What the user sees in one language.
struct Seen {
  QString menuFirst;      // the menu's first item
  QString back;           // the top bar's back button, as a screen reader says it
  QString status;         // the link bar with the kit away
  QString noKit;          // the message of a page that needs the kit
  QString exportButton;   // the lab files page's button
  QString firmwareTitle;  // the firmware window
  QString qtCancel;       // Qt's own standard button
};

const Seen kPortuguese{"EXPLORADOR",   "Voltar",
                       "Desconectado", "Conecte-se em seu Kubrio primeiro!",
                       "Exportar",     "Atualizador de firmware",
                       "Cancelar"};
const Seen kEnglish{
    "EXPLORER",         "Back",  "Disconnected", "Connect to your Kubrio first!", "Export",
    "Firmware updater", "Cancel"};

struct LanguageCase {
  const char* name;
  const char* setting;  // ui/language in the settings; null: none
  QLocale::Language systemLanguage;
  const Seen* seen;
};

void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.name; }

class WindowLanguage : public ::testing::TestWithParam<LanguageCase> {};

// The choice is read from a settings file and installed as main() does, before the window.
TEST_P(WindowLanguage, EveryPartSpeaksTheChosenLanguage) {
  const LanguageCase& c = GetParam();
  const QLocale before;
  QLocale::setDefault(QLocale(c.systemLanguage));
  QTemporaryDir dir;
  QSettings settings(dir.filePath(QStringLiteral("kubrio.ini")), QSettings::IniFormat);
  if (c.setting) settings.setValue(QLatin1String(language::kLanguageKey), c.setting);
  language::Translations translations(language::chosenLanguage(settings));
  translations.install();
  const Seen& seen = *c.seen;

  ShellHarness h;
  h.show();
  EXPECT_EQ(h.find<QListWidget>("LVMenu")->item(0)->text(), seen.menuFirst);
  EXPECT_EQ(h.find<QToolButton>("BtBack")->accessibleName(), seen.back);
  EXPECT_EQ(h.find<QLabel>("LabelStatus")->text(), seen.status);
  EXPECT_FALSE(h.main->kitLinkGuard());
  EXPECT_EQ(h.messages, QStringList{seen.noKit});

  h.enter(h.find("TabLabFiles"), link::KBRIO_LABBUZZER);
  EXPECT_EQ(h.find<QPushButton>("BtLabFileExport")->text(), seen.exportButton);

  auto* reload = h.find<QToolButton>("BtReload");
  QTest::mouseClick(reload, Qt::LeftButton, {}, reload->rect().center());
  ASSERT_NE(h.main->firmwareWindow(), nullptr);
  EXPECT_EQ(h.main->firmwareWindow()->windowTitle(), seen.firmwareTitle);
  h.main->firmwareWindow()->close();

  QDialogButtonBox box(QDialogButtonBox::Cancel);
  EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), seen.qtCancel);
  h.main.reset();
  QLocale::setDefault(before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowLanguage,
    ::testing::Values(LanguageCase{"NoChoiceOnAnEnglishSystem", nullptr, QLocale::English,
                                   &kPortuguese},
                      LanguageCase{"PortugueseChosen", "pt_BR", QLocale::English, &kPortuguese},
                      LanguageCase{"EnglishChosen", "en", QLocale::Portuguese, &kEnglish},
                      LanguageCase{"UnknownChoice", "fr", QLocale::French, &kPortuguese}),
    [](const auto& info) { return std::string(info.param.name); });

// What is stored or sent keeps the kit's Portuguese in English: an event's summary (the Detail
// column, written into exported files too) and a frame's decoded names, while a screen's list
// says the same move in English.
TEST(StoredTexts, StayAsTheKitNamesThemInEnglish) {
  language::Translations translations(language::UiLanguage::English);
  translations.install();
  ASSERT_EQ(translations.language(), language::UiLanguage::English);
  store::LabEvent led;
  led.ledColor = 0;
  led.ledTimeMs = 500;
  EXPECT_EQ(labs::summarizeEvent(link::KBRIO_LABLED, led),
            QStringLiteral("Led vermelho (500ms, OFF)"));
  store::LabEvent step;
  step.carMove = link::FRENTE;
  step.carTime = 2;
  EXPECT_EQ(labs::summarizeEvent(link::KBRIO_LABPROG, step), QStringLiteral("FRENTE (2s)"));
  const uint8_t drive[] = {link::FRENTE, 0, 100, 0, 100, 0};
  link::Frame frame{};
  ASSERT_TRUE(link::buildFrame(link::CMD_CAR, link::CAR_SUB_DRIVE, drive, 6, frame));
  const link::DecodedFrame decoded = link::decodeFrame(frame.data(), frame.size());
  ASSERT_NE(decoded.field(u"move"), nullptr);
  EXPECT_EQ(decoded.field(u"move")->label, QStringLiteral("FRENTE"));
  EXPECT_EQ(QCoreApplication::translate("KitVocabulary", link::kMoveNames[link::FRENTE]),
            QStringLiteral("FORWARD"));
}

// The programs as a user starts them: the settings file in the user's configuration folder,
// the system's locale English.
struct ProgramCase {
  const char* name;
  const char* program;
  const char* setting;
  const char* helpStart;
};

void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

class ProgramLanguage : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramLanguage, HelpInTheChosenLanguage) {
  const ProgramCase& c = GetParam();
  QTemporaryDir home;
  if (c.setting) {
    QSettings(home.filePath(QStringLiteral("config/Kubrio/kubrio.ini")), QSettings::IniFormat)
        .setValue(QLatin1String(language::kLanguageKey), c.setting);
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE"})
    env.remove(QString::fromLatin1(name));
  env.insert(QStringLiteral("HOME"), home.path());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
  env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
  QProcess process;
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(home.path());
  process.start(QString::fromUtf8(c.program), {QStringLiteral("--help")});
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 0);
  const QString out = QString::fromUtf8(process.readAllStandardOutput());
  EXPECT_TRUE(out.startsWith(QString::fromUtf8(c.helpStart))) << out.left(200).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProgramLanguage,
    ::testing::Values(ProgramCase{"KubrioDefault", KUBRIO_PATH, nullptr, "Uso: kubrio [opções]"},
                      ProgramCase{"KubrioEnglish", KUBRIO_PATH, "en", "Usage: kubrio [options]"},
                      ProgramCase{"KitsimDefault", KITSIM_PATH, nullptr, "Uso: kitsim "},
                      ProgramCase{"KitsimEnglish", KITSIM_PATH, "en", "Usage: kitsim "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kubrio::test
