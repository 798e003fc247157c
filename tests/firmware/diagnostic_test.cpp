// SPDX-License-Identifier: GPL-3.0-or-later
// "Salvar diagnóstico": one file with the versions, the platform, the settings without the keys
// and the program's log, written where the user chose in Qt's file dialog.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "firmware/Settings.h"
#include "firmware/SettingsDialog.h"

namespace kubrio::test {
namespace {

// Drives the settings dialog as a user would and checks the text file it saves. The test stores
// settings, writes two log files into a temporary data folder, opens the dialog over that folder
// and clicks its save button. It then fills in Qt's file dialog, reads the target file back and
// checks its content. Buttons are found by visible text with the mnemonic ampersand removed, and
// clicks land at the widget's centre.
QPushButton* visibleButton(QWidget* root, const QString& text) {
  for (QPushButton* b : root->findChildren<QPushButton*>())
    if (b->isVisible() && b->text().remove(QLatin1Char('&')) == text) return b;
  return nullptr;
}

void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

TEST(DiagnosticTest, OneFileWithTheLogAndTheSettingsWithoutKeys) {
  const QString key = QStringLiteral("0a1b2c3d-1111-2222-3333-444455556666");
  {
    auto settings = firmware::openSettingsFile();
    settings->setValue(QLatin1String(firmware::keys::kApiKey), key);
    settings->setValue(QLatin1String(firmware::keys::kKitAddress), QStringLiteral("127.0.0.1:9"));
  }
  QTemporaryDir data;
  QDir(data.path()).mkpath(QStringLiteral("Logs"));
  // Each log line ends with its own file name, so the order of the two logs can be read from the
  // saved text.
  for (const char* name : {"kubrio.log.1", "kubrio.log"}) {
    QFile log(data.filePath(QStringLiteral("Logs/") + QLatin1String(name)));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write(QByteArray("2027-01-01 10:00:00.000 kubrio.shell info: from ") + name + "\n");
  }

  firmware::SettingsDialog dialog(data.path());
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  click(dialog.findChild<QPushButton*>(QStringLiteral("BtSaveDiagnostic")));
  auto* files = dialog.findChild<QFileDialog*>(QStringLiteral("DlgSaveDiagnostic"));
  ASSERT_NE(files, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(files));
  const QString target = data.filePath(QStringLiteral("diagnostico.txt"));
  // This is the object name Qt gives the name field in its own widget-based file dialog, so a
  // native dialog would not have it.
  auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  name->setText(target);
  QPushButton* save = visibleButton(files, QStringLiteral("Save"));  // no translation installed
  ASSERT_NE(save, nullptr);
  click(save);

  QFile written(target);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(written.readAll());
  EXPECT_TRUE(text.startsWith(QStringLiteral("Kubrio "))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Qt ") + QLatin1String(qVersion())));
  EXPECT_TRUE(text.contains(QStringLiteral("plataforma offscreen")));
  EXPECT_TRUE(text.contains(QStringLiteral("kit/address = 127.0.0.1:9")));
  // The key is reported as set, while its value must appear nowhere in the text.
  EXPECT_TRUE(text.contains(QStringLiteral("firmware/apiKey = (definida)")));
  EXPECT_FALSE(text.contains(key));
  // The older log first, then the current one.
  const qsizetype older = text.indexOf(QStringLiteral("from kubrio.log.1"));
  // The line break matters: "from kubrio.log" alone would also match inside "from kubrio.log.1"
  // and find the older entry.
  const qsizetype current = text.indexOf(QStringLiteral("from kubrio.log\n"));
  EXPECT_GE(older, 0);
  EXPECT_GT(current, older);
  firmware::openSettingsFile()->clear();
}

}  // namespace
}  // namespace kubrio::test
