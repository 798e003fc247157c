// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QWidget>
#include <memory>

namespace kubrio::store {
class DataModule;
}

namespace kubrio::labs {

// The file dialogs of the backup bar; tests answer them instead. An empty answer means
// cancelled.
class BackupDialogs {
  Q_DECLARE_TR_FUNCTIONS(BackupDialogs)

 public:
  virtual ~BackupDialogs() = default;
  virtual QString backupTarget(QWidget* parent, const QString& suggested);
  virtual QString restoreSource(QWidget* parent);
};

// "Fazer cópia de segurança" and "Restaurar cópia" for the whole lab library, under the menu.
class LibraryBackupBar : public QWidget {
  Q_OBJECT
 public:
  // db may be null: the buttons then say that the library is unavailable.
  explicit LibraryBackupBar(store::DataModule* db, QWidget* parent = nullptr);
  ~LibraryBackupBar() override;
  void setDialogs(std::unique_ptr<BackupDialogs> dialogs) { dialogs_ = std::move(dialogs); }

  void backup();
  void restore();

 signals:
  void messageRequested(const QString& text);
  // The library file was replaced: lists read from it are stale.
  void libraryRestored();

 private:
  bool databaseReady();

  store::DataModule* db_;
  std::unique_ptr<BackupDialogs> dialogs_;
};

}  // namespace kubrio::labs
