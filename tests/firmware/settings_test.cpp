#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "firmware/Esptool.h"
#include "firmware/Settings.h"
#include "firmware/SettingsDialog.h"
#include "fixtures/EsptoolStandIn.h"

using namespace kubrio::firmware;

namespace {

const QString kApiKey = QStringLiteral("0b6c1c52-3a4e-4c1e-9d7a-5f2e8c1d0a11");
const QString kAppKey = QStringLiteral("7e2f4a90-1c3d-4b5e-8f6a-9b0c1d2e3f4a");

QByteArray SettingsFileBytes() {
  QFile file(TFirmwareSettings::FilePath());
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The dialog over a data folder, typed into as a user would.
class SettingsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QFile::remove(TFirmwareSettings::FilePath());
    Open();
  }
  void Open() {
    dialog = std::make_unique<SettingsDialog>(data.path());
    dialog->show();
  }
  QLineEdit* Edit(const char* name) { return dialog->findChild<QLineEdit*>(name); }
  void Type(const char* name, const QString& text) {
    QLineEdit* edit = Edit(name);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }
  QLabel* Problem(const char* key) {
    return dialog->findChild<QLabel*>(QStringLiteral("LbProblem_") +
                                      QString::fromLatin1(key).replace('/', '_'));
  }
  void ClickSave() {
    QTest::mouseClick(dialog->findChild<QPushButton*>("BtSaveSettings"), Qt::LeftButton);
  }

  QTemporaryDir data;
  std::unique_ptr<SettingsDialog> dialog;
};

}  // namespace

TEST_F(SettingsDialogTest, RoundTripThroughTheOwnerOnlyFile) {
  const QString tool = data.filePath("bin/esptool");
  kubrio::testing::WriteStandIn(tool);
  Type("EdCatalogueHost", "https://127.0.0.1:8443");
  Type("EdApiKey", kApiKey);
  Type("EdAppKey", kAppKey);
  Type("EdEsptoolPath", tool);
  Type("EdKitAddress", "127.0.0.1:41025");
  Type("EdBindPort", "0");
  Type("EdDataDir", data.filePath("kubrio"));
  dialog->findChild<QSpinBox*>("SbLogLimit")->setValue(5);
  ClickSave();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Accepted);

  EXPECT_EQ(QFile::permissions(TFirmwareSettings::FilePath()),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
  const TFirmwareSettings catalogue = TFirmwareSettings::Load();
  EXPECT_EQ(catalogue.CatalogueHost, "https://127.0.0.1:8443");
  EXPECT_EQ(catalogue.ApiKey, kApiKey);
  EXPECT_EQ(catalogue.AppKey, kAppKey);
  EXPECT_EQ(ConfiguredEsptoolPath(), tool);
  EXPECT_EQ(LogLimitBytes(), 5 * 1024 * 1024);
  const SettingsForm saved = SettingsForm::load();
  EXPECT_EQ(saved.kitAddress, "127.0.0.1:41025");
  EXPECT_EQ(saved.bindPort, "0");
  EXPECT_EQ(saved.dataDir, data.filePath("kubrio"));

  // Opened again: the same values, the keys masked until asked for.
  Open();
  EXPECT_EQ(dialog->form(), SettingsForm::load());
  EXPECT_EQ(Edit("EdKitAddress")->text(), "127.0.0.1:41025");
  for (const char* key : {"EdApiKey", "EdAppKey"}) {
    EXPECT_EQ(Edit(key)->text(), key == std::string("EdApiKey") ? kApiKey : kAppKey);
    EXPECT_EQ(Edit(key)->echoMode(), QLineEdit::Password);
  }
  dialog->findChild<QCheckBox*>("BtShowKeys")->setChecked(true);
  EXPECT_EQ(Edit("EdApiKey")->echoMode(), QLineEdit::Normal);
  EXPECT_TRUE(
      dialog->findChild<QLabel*>("LbDataDirInUse")->text().contains("próxima vez que o programa"));

  // Emptied fields go back to the defaults: their keys leave the file.
  Type("EdKitAddress", "");
  Type("EdBindPort", "");
  ClickSave();
  EXPECT_FALSE(SettingsFileBytes().contains("41025"));
  EXPECT_TRUE(SettingsForm::load().kitAddress.isEmpty());
}

// A refused value is named under its field as it is typed, and nothing is written.
TEST_F(SettingsDialogTest, RefusedValuesLeaveTheFileAsItWas) {
  SettingsForm valid;
  valid.catalogueHost = "https://catalogo.exemplo.com.br";
  valid.apiKey = kApiKey;
  valid.appKey = kAppKey;
  ASSERT_TRUE(SaveSettings(valid, SettingsForm::load()).isEmpty());
  const QByteArray before = SettingsFileBytes();
  const QString aFile = data.filePath("file.txt");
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
    Open();
    Type(c.field, c.typed);
    ASSERT_TRUE(Problem(c.key)->isVisible());
    EXPECT_EQ(Problem(c.key)->text(), c.problem);
    ClickSave();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(SettingsFileBytes(), before);
  }
}

TEST_F(SettingsDialogTest, ShowsTheVersionOfTheEsptoolItWouldRun) {
  // The data folder's own ESP8266 folder holds an esptool 4; a configured one answers 5.
  kubrio::testing::WriteStandIn(data.filePath("ESP8266/esptool"));
  const QString five = data.filePath("five/esptool");
  kubrio::testing::WriteStandIn(five);
  QFile version(data.filePath("five/version"));
  ASSERT_TRUE(version.open(QIODevice::WriteOnly));
  version.write("esptool v5.1.0\n5.1.0\n");
  version.close();
  Open();

  auto* label = dialog->findChild<QLabel*>("LbEsptoolVersion");
  EXPECT_TRUE(QTest::qWaitFor([&] { return label->text() == "4.7.0"; }, 10000))
      << label->text().toStdString();
  Type("EdEsptoolPath", five);
  EXPECT_TRUE(QTest::qWaitFor([&] { return label->text() == "5.1.0"; }, 10000))
      << label->text().toStdString();
}
