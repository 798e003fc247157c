#include "labs/LibraryBackupBar.h"

#include <QDate>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>

#include "store/DataModule.h"
#include "store/LibraryBackup.h"

namespace kubrio::labs {

namespace {
const QString kFilter = QStringLiteral("Banco de dados do Kubrio (*.s3db)");
}

LibraryBackupBar::LibraryBackupBar(makeHooks hooks, QWidget* parent)
    : QWidget(parent), hooks_(std::move(hooks)) {
  setObjectName(QStringLiteral("LibraryBackupBar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  auto* save = new QPushButton(QStringLiteral("Fazer cópia de segurança"));
  save->setObjectName(QStringLiteral("BtLibraryBackup"));
  auto* back = new QPushButton(QStringLiteral("Restaurar cópia"));
  back->setObjectName(QStringLiteral("BtLibraryRestore"));
  row->addWidget(save);
  row->addWidget(back);
  connect(save, &QPushButton::clicked, this, &LibraryBackupBar::backup);
  connect(back, &QPushButton::clicked, this, &LibraryBackupBar::restore);
}

void LibraryBackupBar::setChoosers(std::function<QString(const QString&)> target,
                                   std::function<QString()> source) {
  hooks_.chooseBackupTarget = std::move(target);
  hooks_.chooseRestoreSource = std::move(source);
}

void LibraryBackupBar::backup() {
  store::DataModule* db = hooks_.database ? hooks_.database() : nullptr;
  if (!db || !db->hasDatabase()) {
    hooks_.showMessage(QStringLiteral("Banco de dados indisponível."));
    return;
  }
  const QString suggested = QStringLiteral("KubrioData-%1.s3db")
                                .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
  const QString path =
      hooks_.chooseBackupTarget
          ? hooks_.chooseBackupTarget(suggested)
          : QFileDialog::getSaveFileName(this, QStringLiteral("Fazer cópia de segurança"),
                                         suggested, kFilter);
  if (path.isEmpty()) return;
  try {
    store::LibraryBackup(*db).backupTo(path.toStdString());
    hooks_.showMessage(QStringLiteral("Cópia de segurança gravada."));
  } catch (const std::exception& e) {
    hooks_.showMessage(QString::fromUtf8(e.what()));
  }
}

void LibraryBackupBar::restore() {
  store::DataModule* db = hooks_.database ? hooks_.database() : nullptr;
  if (!db || !db->hasDatabase()) {
    hooks_.showMessage(QStringLiteral("Banco de dados indisponível."));
    return;
  }
  const QString path = hooks_.chooseRestoreSource
                           ? hooks_.chooseRestoreSource()
                           : QFileDialog::getOpenFileName(this, QStringLiteral("Restaurar cópia"),
                                                          QString(), kFilter);
  if (path.isEmpty()) return;
  try {
    const auto kept = store::LibraryBackup(*db).restoreFrom(path.toStdString());
    if (hooks_.reloadLists) hooks_.reloadLists();
    hooks_.showMessage(QStringLiteral("Cópia restaurada. A biblioteca anterior ficou em %1.")
                           .arg(QString::fromStdString(kept.filename().string())));
  } catch (const std::exception& e) {
    hooks_.showMessage(QString::fromUtf8(e.what()));
  }
}

}  // namespace kubrio::labs
