// SPDX-License-Identifier: GPL-3.0-or-later
#include "labs/LibraryBackupBar.h"

#include <QDate>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>

#include "labs/LabsLog.h"
#include "store/DataModule.h"
#include "store/LibraryBackup.h"

namespace kubrio::labs {

namespace {
// Copies the whole lab library to a file the user picks, and puts such a copy back in its place.
// Both clicks take the same route: check that a database is open, ask dialogs_ for a path, hand
// the path to store::LibraryBackup and tell the outcome through messageRequested. A std::exception
// from the store ends as a message to the user, so it does not leave the click handler.
QString filter() { return LibraryBackupBar::tr("Banco de dados do Kubrio (*.s3db)"); }
}  // namespace

QString BackupDialogs::backupTarget(QWidget* parent, const QString& suggested) {
  return QFileDialog::getSaveFileName(parent, tr("Fazer cópia de segurança"), suggested, filter());
}

QString BackupDialogs::restoreSource(QWidget* parent) {
  return QFileDialog::getOpenFileName(parent, tr("Restaurar cópia"), QString(), filter());
}

LibraryBackupBar::LibraryBackupBar(store::DataModule* db, QWidget* parent)
    : QWidget(parent), db_(db), dialogs_(std::make_unique<BackupDialogs>()) {
  setObjectName(QStringLiteral("LibraryBackupBar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  auto* save = new QPushButton(tr("Fazer cópia de segurança"));
  save->setObjectName(QStringLiteral("BtLibraryBackup"));
  auto* back = new QPushButton(tr("Restaurar cópia"));
  back->setObjectName(QStringLiteral("BtLibraryRestore"));
  row->addWidget(save);
  row->addWidget(back);
  connect(save, &QPushButton::clicked, this, &LibraryBackupBar::backup);
  connect(back, &QPushButton::clicked, this, &LibraryBackupBar::restore);
}

LibraryBackupBar::~LibraryBackupBar() = default;

// Called before a dialog opens. Both actions dereference db_ afterwards, so a null pointer has to
// stop here.
bool LibraryBackupBar::databaseReady() {
  if (db_ && db_->hasDatabase()) return true;
  emit messageRequested(tr("Banco de dados indisponível."));
  return false;
}

void LibraryBackupBar::backup() {
  if (!databaseReady()) return;
  // Year first, so that copies sort by day in a folder listing. A second copy on the same day gets
  // the same suggested name.
  const QString suggested = QStringLiteral("KubrioData-%1.s3db")
                                .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
  const QString path = dialogs_->backupTarget(this, suggested);
  if (path.isEmpty()) return;
  try {
    store::LibraryBackup(*db_).backupTo(path.toStdString());
    emit messageRequested(tr("Cópia de segurança gravada."));
  } catch (const std::exception& e) {
    emit messageRequested(QString::fromUtf8(e.what()));
  }
}

void LibraryBackupBar::restore() {
  if (!databaseReady()) return;
  const QString path = dialogs_->restoreSource(this);
  if (path.isEmpty()) return;
  try {
    const auto kept = store::LibraryBackup(*db_).restoreFrom(path.toStdString());
    // Reached only when restoreFrom returned without throwing, so a refused copy does not make the
    // lists reload. Directly connected lists are told of the new library before the message goes
    // out.
    emit libraryRestored();
    emit messageRequested(tr("Cópia restaurada. A biblioteca anterior ficou em %1.")
                              .arg(QString::fromStdString(kept.filename().string())));
  } catch (const std::exception& e) {
    qCInfo(lcLabs) << "restore refused:" << e.what();
    emit messageRequested(QString::fromUtf8(e.what()));
  }
}

}  // namespace kubrio::labs
