// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/Settings.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "firmware/EsptoolCommand.h"
#include "firmware/SettingsDialog.h"
#include "fixtures/EsptoolStandIn.h"

using namespace kubrio::firmware;

namespace {

// Both keys have the 36-character 8-4-4-4-12 shape that the dialog demands; a shorter one is
// refused in a test below.
const QString kApiKey = QStringLiteral("0b6c1c52-3a4e-4c1e-9d7a-5f2e8c1d0a11");
const QString kAppKey = QStringLiteral("7e2f4a90-1c3d-4b5e-8f6a-9b0c1d2e3f4a");

// A missing file gives empty bytes, the same as an empty file, so a test comparing contents must
// first save something.
QByteArray settingsFileBytes() {
  QFile file(FirmwareSettings::filePath());
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The dialog over a data folder, typed into as a user would.
class SettingsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings path is not inside the temporary data folder, so values saved by an earlier
    // test would otherwise carry over.
    QFile::remove(FirmwareSettings::filePath());
    open();
  }
  // Replaces any dialog already open. The new one starts from the saved file, without edits left
  // unsaved in the old one.
  void open() {
    dialog = std::make_unique<SettingsDialog>(data.path());
    dialog->show();
  }
  QLineEdit* edit(const char* name) { return dialog->findChild<QLineEdit*>(name); }
  void type(const char* name, const QString& text) {
    QLineEdit* field = edit(name);
    // Clearing is a key press of its own, so typing an empty text still counts as an edit that
    // empties the field.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
  }
  // Label names come from the settings key with each slash turned into an underscore: a key a/b
  // would give LbProblem_a_b.
  QLabel* problem(const char* key) {
    return dialog->findChild<QLabel*>(QStringLiteral("LbProblem_") +
                                      QString::fromLatin1(key).replace('/', '_'));
  }
  void clickSave() {
    QTest::mouseClick(dialog->findChild<QPushButton*>("BtSaveSettings"), Qt::LeftButton);
  }

  QTemporaryDir data;
  std::unique_ptr<SettingsDialog> dialog;
};

}  // namespace

TEST_F(SettingsDialogTest, RoundTripThroughTheOwnerOnlyFile) {
  const QString tool = data.filePath("bin/esptool");
  // The tool must exist before its path is typed, since a path with no file behind it is refused.
  kubrio::testing::writeStandIn(tool);
  type("EdCatalogueHost", "https://127.0.0.1:8443");
  type("EdApiKey", kApiKey);
  type("EdAppKey", kAppKey);
  type("EdEsptoolPath", tool);
  type("EdKitAddress", "127.0.0.1:41025");
  // Zero is a valid entry meaning any port, and must be stored as such, unlike the emptied field
  // further down.
  type("EdBindPort", "0");
  type("EdDataDir", data.filePath("kubrio"));
  dialog->findChild<QSpinBox*>("SbLogLimit")->setValue(5);
  clickSave();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Accepted);

  // Qt on Unix reports the rights of the current user beside those of the owner, so a file private
  // to its owner shows four flags. Any group or other right would break the equality.
  EXPECT_EQ(QFile::permissions(FirmwareSettings::filePath()),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
  const FirmwareSettings catalogue = FirmwareSettings::load();
  EXPECT_EQ(catalogue.catalogueHost, "https://127.0.0.1:8443");
  EXPECT_EQ(catalogue.apiKey, kApiKey);
  EXPECT_EQ(catalogue.appKey, kAppKey);
  EXPECT_EQ(configuredEsptoolPath(), tool);
  EXPECT_EQ(logLimitBytes(), 5 * 1024 * 1024);
  const SettingsForm saved = SettingsForm::load();
  EXPECT_EQ(saved.kitAddress, "127.0.0.1:41025");
  EXPECT_EQ(saved.bindPort, "0");
  EXPECT_EQ(saved.dataDir, data.filePath("kubrio"));

  // Opened again: the same values, the keys masked until asked for.
  open();
  EXPECT_EQ(dialog->form(), SettingsForm::load());
  EXPECT_EQ(edit("EdKitAddress")->text(), "127.0.0.1:41025");
  for (const char* key : {"EdApiKey", "EdAppKey"}) {
    // The std::string makes this compare the characters; two plain literals would compare their
    // addresses.
    EXPECT_EQ(edit(key)->text(), key == std::string("EdApiKey") ? kApiKey : kAppKey);
    EXPECT_EQ(edit(key)->echoMode(), QLineEdit::Password);
  }
  dialog->findChild<QCheckBox*>("BtShowKeys")->setChecked(true);
  EXPECT_EQ(edit("EdApiKey")->echoMode(), QLineEdit::Normal);
  EXPECT_TRUE(
      dialog->findChild<QLabel*>("LbDataDirInUse")->text().contains("próxima vez que o programa"));

  // Emptied fields go back to the defaults: their keys leave the file.
  type("EdKitAddress", "");
  type("EdBindPort", "");
  clickSave();
  // The raw bytes are searched because a loaded form could not tell a removed key from one stored
  // with an empty value.
  EXPECT_FALSE(settingsFileBytes().contains("41025"));
  EXPECT_TRUE(SettingsForm::load().kitAddress.isEmpty());
}

// A refused value is named under its field as it is typed, and nothing is written.
TEST_F(SettingsDialogTest, RefusedValuesLeaveTheFileAsItWas) {
  SettingsForm valid;
  valid.catalogueHost = "https://catalogo.exemplo.com.br";
  valid.apiKey = kApiKey;
  valid.appKey = kAppKey;
  // A valid file is saved first, so the unchanged bytes checked below are real content and not
  // just a missing file.
  ASSERT_TRUE(saveSettings(valid, SettingsForm::load()).isEmpty());
  const QByteArray before = settingsFileBytes();
  const QString aFile = data.filePath("file.txt");
  // Opening for writing creates the empty file, and the temporary object closes it at once.
  QFile(aFile).open(QIODevice::WriteOnly);

  const struct {
    const char* field;
    const char* key;
    QString typed;
    QString problem;
  } cases[] = {
      {"EdCatalogueHost", keys::kCatalogueHost, "http://catalogo.exemplo.com.br",
       "Só endereços https:// são aceitos."},
      {"EdCatalogueHost", keys::kCatalogueHost, "https://catalogo.exemplo.com.br/api",
       "Use só o endereço do servidor, como https://servidor.com.br"},
      {"EdApiKey", keys::kApiKey, "", "Informe a chave."},
      {"EdAppKey", keys::kAppKey, "7e2f4a90", "A chave tem 36 caracteres no formato 8-4-4-4-12."},
      {"EdEsptoolPath", keys::kEsptoolPath, data.filePath("nothing"), "Arquivo não encontrado."},
      {"EdKitAddress", keys::kKitAddress, "192.168.4.1",
       "Use ENDEREÇO:PORTA, como 192.168.4.1:1025."},
      {"EdBindPort", keys::kKitBindPort, "70000", "Use um número de 0 a 65535 (0: qualquer)."},
      {"EdDataDir", keys::kDataDir, "relativa", "Use o caminho completo da pasta."},
      {"EdDataDir", keys::kDataDir, aFile, "Este caminho é um arquivo, não uma pasta."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    // A new dialog per case starts from the valid file, so the typed field is the only wrong one
    // and its message is the only reason to refuse.
    open();
    type(c.field, c.typed);
    // The message must be there before saving is tried; the click afterwards must neither close
    // the dialog nor touch the file.
    ASSERT_TRUE(problem(c.key)->isVisible());
    EXPECT_EQ(problem(c.key)->text(), c.problem);
    clickSave();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(settingsFileBytes(), before);
  }
}

TEST_F(SettingsDialogTest, ShowsTheVersionOfTheEsptoolItWouldRun) {
  // The data folder's own ESP8266 folder holds an esptool 4; a configured one answers 5.
  kubrio::testing::writeStandIn(data.filePath("ESP8266/esptool"));
  const QString five = data.filePath("five/esptool");
  kubrio::testing::writeStandIn(five);
  QFile version(data.filePath("five/version"));
  ASSERT_TRUE(version.open(QIODevice::WriteOnly));
  // This file beside the second tool makes it answer 5.1.0; the first tool has none and answers
  // 4.7.0.
  version.write("esptool v5.1.0\n5.1.0\n");
  version.close();
  // SetUp opened its dialog before the tools existed, so the lookup needs a new one.
  open();

  auto* label = dialog->findChild<QLabel*>("LbEsptoolVersion");
  EXPECT_TRUE(QTest::qWaitFor([&] { return label->text() == "4.7.0"; }, 10000))
      << label->text().toStdString();
  // The label follows the typed path without saving. Until then the field is empty and the tool in
  // the data folder is used.
  type("EdEsptoolPath", five);
  EXPECT_TRUE(QTest::qWaitFor([&] { return label->text() == "5.1.0"; }, 10000))
      << label->text().toStdString();
}
