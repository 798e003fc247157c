// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "labs/LabDatabase.h"
#include "link/Timing.h"
#include "store/LabStore.h"

class QLabel;
class QLineEdit;
class QListView;
class QStyledItemDelegate;
class QPushButton;

namespace kubrio::link {
class KitSession;
}

namespace kubrio::store {
class DataModule;
}

namespace kubrio::labs {

class LabFileListModel;
class UndoBanner;

// The file dialogs of "Exportar" and "Importar"; tests answer them instead. An empty answer
// means cancelled.
class LabFileDialogs {
  Q_DECLARE_TR_FUNCTIONS(LabFileDialogs)

 public:
  virtual ~LabFileDialogs() = default;
  virtual QString exportPath(QWidget* parent, const QString& suggested);
  virtual QStringList importPaths(QWidget* parent);
};

// TabLabFiles: the lab files of the open activity by name, with "Adicionar" and the name
// editor, "Excluir" (with undo), "Exportar" and "Importar". Each row carries its file's id.
class LabFilesPage : public QWidget {
  Q_OBJECT
 public:
  LabFilesPage(link::KitSession& session, const link::Timing& timing, QWidget* parent = nullptr);
  ~LabFilesPage() override;

  void attachDatabase(store::DataModule* module) { database_.attach(module); }
  void setDialogs(std::unique_ptr<LabFileDialogs> dialogs) { dialogs_ = std::move(dialogs); }

  // Opens a lab activity (KitContext 5..7) on its list of files.
  void openActivity(int kind);
  int kind() const { return kind_; }
  // The name editor of "Adicionar" is open.
  bool naming() const { return naming_; }
  void setNaming(bool on);
  // Imports `.kubrio-lab` files one by one, each on its own, then tells how it went. The files
  // are read and written on a worker; files handed over meanwhile wait for their turn.
  void importFiles(const QStringList& paths);
  // An export or import is running on the worker.
  bool transferring() const { return transferBusy_; }
  // The database was replaced under the page: the list is read again.
  void reloadList();

 signals:
  void messageRequested(const QString& text);
  void menuRequested();
  void filesPageRequested();
  void carForLabRequested();
  void activityOpened(int kind);
  void fileOpened(qint64 fileId);
  void fileDeleted(qint64 fileId);

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  void buildTransferControls(QWidget* nav);
  void fillList();
  void onAddClicked();
  void onSaveClicked();
  void onFileClicked(qint64 fileId);
  void deleteCurrentFile();
  void exportCurrentFile();
  void onImportClicked();
  // Export and import read and write whole files: off the UI thread, with the list blocked.
  struct TransferOutcome {
    QString message;
    int addedKind = 0;  // the kind whose list gained a file, or 0
  };
  void startTransfer(std::function<TransferOutcome()> work);
  void onTransferFinished();

  link::KitSession& session_;
  LabDatabase database_;
  std::unique_ptr<LabFileDialogs> dialogs_;
  int kind_ = 0;
  bool naming_ = false;
  QFutureWatcher<TransferOutcome> transfer_;
  bool transferBusy_ = false;  // from the start until the outcome is shown
  QList<QStringList> pendingImports_;

  QWidget* namingArea_ = nullptr;
  QLineEdit* name_ = nullptr;
  QPushButton* save_ = nullptr;
  QWidget* navigation_ = nullptr;
  LabFileListModel* model_ = nullptr;
  QListView* files_ = nullptr;  // LVLabFiles over model_
  QStyledItemDelegate* rowDelegate_ = nullptr;
  QPushButton* add_ = nullptr;
  // "Arquivo excluído — Desfazer", for every deletion made while the page is open.
  UndoBanner* fileUndo_ = nullptr;
};

}  // namespace kubrio::labs
