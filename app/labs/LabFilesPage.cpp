// SPDX-License-Identifier: GPL-3.0-or-later
#include "labs/LabFilesPage.h"

#include <QAction>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "labs/LabFileListModel.h"
#include "labs/LabTransfer.h"
#include "labs/LabWidgets.h"
#include "labs/LabsLog.h"
#include "labs/PoolTask.h"
#include "labs/UndoBanner.h"
#include "link/Frame.h"
#include "link/KitSession.h"

namespace kubrio::labs {

namespace {
// Shows the lab files of one activity and carries out adding, opening, deleting, exporting and
// importing them. User actions take an id from the list model, go to the store through database_,
// and leave as signals for the rest of the window. Exports and imports run on a worker that
// returns only a TransferOutcome; onTransferFinished shows it and starts the next waiting import.
// naming_ and transferBusy_ together decide whether the navigation area is enabled, so each place
// that enables it looks at both.
QString filter() { return LabFileDialogs::tr("Laboratório Kubrio (*.kubrio-lab)"); }

// Names a kind inside the import summary; a kind outside the three labs gives an empty text.
QString kindText(int kind) {
  switch (kind) {
    case link::KBRIO_LABBUZZER:
      return LabFilesPage::tr("Beep");
    case link::KBRIO_LABLED:
      return LabFilesPage::tr("LED");
    case link::KBRIO_LABPROG:
      return LabFilesPage::tr("Carro programado");
    default:
      return {};
  }
}

// Every file row shows its lab's picture; the model, of the logic layer, holds no icon.
class FileRowDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void setIcon(const QIcon& icon) { icon_ = icon; }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // The base call comes first because it fills the option from the model, which would overwrite
    // the icon. Without the HasDecoration flag the style would leave the icon out.
    option->icon = icon_;
    option->features |= QStyleOptionViewItem::HasDecoration;
  }

 private:
  QIcon icon_;
};
}  // namespace

QString LabFileDialogs::exportPath(QWidget* parent, const QString& suggested) {
  return QFileDialog::getSaveFileName(parent, tr("Exportar"), suggested, filter());
}

QStringList LabFileDialogs::importPaths(QWidget* parent) {
  return QFileDialog::getOpenFileNames(parent, tr("Importar"), QString(), filter());
}

LabFilesPage::LabFilesPage(link::KitSession& session, const link::Timing&, QWidget* parent)
    : QWidget(parent),
      session_(session),
      database_([this](const QString& text) { emit messageRequested(text); }),
      dialogs_(std::make_unique<LabFileDialogs>()) {
  setObjectName(QStringLiteral("LabFilesPage"));
  auto* col = new QVBoxLayout(this);

  namingArea_ = named(new QWidget, "LayoutLabFile");
  auto* naming = new QVBoxLayout(namingArea_);
  auto* title = named(new QLabel(tr("ARQUIVOS")), "TxtLabFiles");
  title->setAlignment(Qt::AlignCenter);
  name_ = named(new QLineEdit, "EdLabFileName");
  name_->setPlaceholderText(tr("Nome do arquivo"));
  name_->setAccessibleName(tr("Nome do arquivo"));
  save_ = named(new QPushButton(tr("Salvar")), "BtLabFileSave");
  naming->addWidget(title);
  naming->addWidget(name_);
  naming->addWidget(save_);
  col->addWidget(namingArea_);

  navigation_ = named(new QWidget, "LayoutLabFilesNav");
  auto* nav = new QVBoxLayout(navigation_);
  model_ = new LabFileListModel(this);
  files_ = named(new QListView, "LVLabFiles");
  files_->setAccessibleName(tr("Arquivos"));
  files_->setModel(model_);
  // The view does not take ownership of its delegate, so files_ is made its parent.
  rowDelegate_ = new FileRowDelegate(files_);
  files_->setItemDelegate(rowDelegate_);
  // Lets the view measure one row for all of them, which holds because the rows share one font and
  // one icon size.
  files_->setUniformItemSizes(true);
  // Rows sized for a finger and readable from a school desk, each with its lab's picture.
  QFont filesFont = files_->font();
  filesFont.setPointSizeF(filesFont.pointSizeF() * 1.3);
  files_->setFont(filesFont);
  files_->setIconSize(QSize(40, 40));
  files_->setSpacing(3);
  // A long name ends in "…" instead of pushing a scroll bar under the list.
  files_->setTextElideMode(Qt::ElideRight);
  files_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The desktop's delete gesture: a context menu (also reached with the menu key).
  files_->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* del = new QAction(tr("Excluir"), files_);
  del->setObjectName(QStringLiteral("ActLabFileDelete"));
  files_->addAction(del);
  add_ = addButton("BtAddLabFile");
  nav->addWidget(files_, 1);
  nav->addWidget(add_);
  buildTransferControls(navigation_);
  fileUndo_ = new UndoBanner;
  nav->addWidget(fileUndo_);
  auto* undoKey = new QShortcut(QKeySequence::Undo, this);
  // Undo answers only while the focus is on this page or inside it, so other pages can use the
  // same keys.
  undoKey->setContext(Qt::WidgetWithChildrenShortcut);
  connect(undoKey, &QShortcut::activated, fileUndo_, &UndoBanner::undoLast);
  col->addWidget(navigation_, 1);

  connect(add_, &QPushButton::clicked, this, &LabFilesPage::onAddClicked);
  connect(save_, &QPushButton::clicked, this, &LabFilesPage::onSaveClicked);
  connect(name_, &QLineEdit::returnPressed, this, &LabFilesPage::onSaveClicked);
  auto open = [this](const QModelIndex& index) { onFileClicked(model_->idAt(index.row())); };
  connect(files_, &QAbstractItemView::clicked, this, open);
  // Besides the click, this lets the keyboard open the current row.
  connect(files_, &QAbstractItemView::activated, this, open);
  connect(del, &QAction::triggered, this, &LabFilesPage::deleteCurrentFile);
  connect(&transfer_, &QFutureWatcherBase::finished, this, &LabFilesPage::onTransferFinished);
  namingArea_->hide();
}

// A running worker is waited for, since destroying the watcher does not stop it. Closing the page
// can therefore take as long as the export or import still needs.
LabFilesPage::~LabFilesPage() { transfer_.waitForFinished(); }

void LabFilesPage::hideEvent(QHideEvent* event) {
  // The page left (not the window minimised): its deletions stand.
  if (!event->spontaneous()) fileUndo_->clear();
  QWidget::hideEvent(event);
}

void LabFilesPage::buildTransferControls(QWidget* nav) {
  auto* row = new QHBoxLayout;
  auto* exportButton = named(new QPushButton(tr("Exportar")), "BtLabFileExport");
  auto* importButton = named(new QPushButton(tr("Importar")), "BtLabFileImport");
  // The context menu's "Excluir" as a button too, where a student sees it.
  auto* deleteButton = named(new QPushButton(tr("Excluir")), "BtLabFileDelete");
  row->addWidget(importButton);
  row->addWidget(exportButton);
  row->addWidget(deleteButton);
  connect(deleteButton, &QPushButton::clicked, this, &LabFilesPage::deleteCurrentFile);
  // addLayout belongs to QBoxLayout, while layout() returns the plain QLayout.
  if (auto* box = qobject_cast<QBoxLayout*>(nav->layout())) box->addLayout(row);
  auto* exportAct = new QAction(tr("Exportar"), files_);
  exportAct->setObjectName(QStringLiteral("ActLabFileExport"));
  auto* importAct = new QAction(tr("Importar"), files_);
  importAct->setObjectName(QStringLiteral("ActLabFileImport"));
  // Actions added to files_ appear in its context menu, because the constructor chose the
  // ActionsContextMenu policy.
  files_->addAction(exportAct);
  files_->addAction(importAct);
  connect(exportButton, &QPushButton::clicked, this, &LabFilesPage::exportCurrentFile);
  connect(exportAct, &QAction::triggered, this, &LabFilesPage::exportCurrentFile);
  connect(importButton, &QPushButton::clicked, this, &LabFilesPage::onImportClicked);
  connect(importAct, &QAction::triggered, this, &LabFilesPage::onImportClicked);
}

void LabFilesPage::openActivity(int kind) {
  if (!database_.ensureReady()) return;
  // kind_ is set before fillList, which reads it to choose both the files and the icon. The page
  // is asked for last, so it appears with its list already filled.
  kind_ = kind;
  session_.activity = static_cast<link::KitContext>(kind);
  setNaming(false);
  emit activityOpened(kind);
  if (kind == link::KBRIO_LABPROG) emit carForLabRequested();
  fillList();
  emit filesPageRequested();
}

void LabFilesPage::setNaming(bool on) {
  // Hiding the name editor with the focus in it would hand the keys to the Back button.
  const bool focusInEditor = namingArea_->isAncestorOf(namingArea_->window()->focusWidget());
  namingArea_->setVisible(on);
  // Closing the name editor during a transfer leaves the list disabled; onTransferFinished enables
  // it later.
  navigation_->setEnabled(!on && !transferBusy_);
  naming_ = on;
  // Comes after the enabling above, because a disabled widget does not take the focus.
  if (!on && focusInEditor) files_->setFocus(Qt::OtherFocusReason);
}

void LabFilesPage::fillList() {
  std::vector<store::LabFile> files;
  // When the read fails, the rows shown so far stay as they are.
  if (!database_.guarded([&] { files = database_.store().filesOfKind(kind_); })) return;
  // FileRowDelegate is known only in this file, so the header keeps the base type; the constructor
  // stores no other delegate here. The icon is set before setFiles, whose reset makes the view
  // draw the rows with it.
  static_cast<FileRowDelegate*>(rowDelegate_)
      ->setIcon(QIcon(kind_ == link::KBRIO_LABPROG ? QStringLiteral(":/icons/Prog.svg")
                                                   : QStringLiteral(":/icons/Board.svg")));
  model_->setFiles(std::move(files));
}

void LabFilesPage::reloadList() {
  // With no database attached the list is left alone.
  if (database_.attached()) fillList();
}

void LabFilesPage::onAddClicked() {
  name_->clear();
  setNaming(true);
  name_->setFocus();
}

void LabFilesPage::onSaveClicked() {
  if (!database_.ensureReady()) return;
  store::LabFile added;
  if (!database_.guarded([&] { added = database_.store().addFile(kind_, name_->text()); })) return;
  // Without a real id no file was created. The message goes out and the menu is asked for, while
  // the name editor is left open with its text.
  if (added.id <= 0) {
    emit messageRequested(LabDatabase::tr(kCannotCreateText));
    emit menuRequested();
    return;
  }
  fillList();
  setNaming(false);
}

void LabFilesPage::onFileClicked(qint64 fileId) {
  // A click or key on no real row arrives as id 0 and ends here.
  if (fileId <= 0 || !database_.ensureReady()) return;
  emit fileOpened(fileId);
}

void LabFilesPage::deleteCurrentFile() {
  // With no current row the index has row -1, for which idAt gives 0.
  const qint64 id = model_->idAt(files_->currentIndex().row());
  if (id <= 0) return;
  model_->removeFile(id);  // the list removes the item, then the row goes
  if (!database_.ensureReady()) return;
  std::optional<store::LabFile> removed;
  database_.guarded([&] { removed = database_.store().deleteFileKeepingEvents(id); });
  // Nothing was deleted, so no fileDeleted goes out and no undo is offered.
  if (!removed) return;
  emit fileDeleted(id);
  // Its events stay in the table, so the file's row alone brings the whole lab back.
  fileUndo_->offer(tr("Arquivo excluído"), [this, file = *removed] {
    database_.guarded([&] { database_.store().restoreFile(file, {}); });
    fillList();
  });
}

void LabFilesPage::exportCurrentFile() {
  if (transferring() || !database_.ensureReady()) return;
  std::optional<store::LabFile> file;
  if (const qint64 id = model_->idAt(files_->currentIndex().row()); id > 0) {
    database_.guarded([&] {
      // The file is read again from the store, so its name is the stored one. If it is no longer
      // there, `file` stays empty and the user is asked to choose one.
      for (const store::LabFile& f : database_.store().filesOfKind(kind_))
        if (f.id == id) file = f;
    });
  }
  if (!file) {
    emit messageRequested(tr("Escolha na lista o arquivo a exportar."));
    return;
  }
  const QString path = dialogs_->exportPath(this, LabTransfer::suggestedFileName(file->name));
  if (path.isEmpty()) return;
  // The work captures its own store object, file and path and uses no member of the page, because
  // it runs on another thread.
  startTransfer([store = database_.store(), file = *file, path]() mutable {
    TransferOutcome outcome;
    // Failures become the outcome's message here, so that onTransferFinished has a text to show
    // whether the export worked or not.
    try {
      LabTransfer::exportLab(store, file.id, path);
      outcome.message = tr("\"%1\" exportado.").arg(file.name);
    } catch (const LabFileProblem& e) {
      outcome.message = tr("\"%1\" não foi exportado: %2.").arg(file.name, e.problem());
    } catch (const std::exception& e) {
      outcome.message =
          tr("\"%1\" não foi exportado: %2").arg(file.name, QString::fromUtf8(e.what()));
    }
    return outcome;
  });
}

void LabFilesPage::onImportClicked() {
  const QStringList paths = dialogs_->importPaths(this);
  if (!paths.isEmpty()) importFiles(paths);
}

void LabFilesPage::importFiles(const QStringList& paths) {
  if (paths.isEmpty()) return;
  if (transferring()) {
    // A batch that comes during a transfer is queued whole and later gets a summary of its own.
    pendingImports_ << paths;
    return;
  }
  if (!database_.ensureReady()) return;
  // The open kind is captured at the start, because kind_ belongs to the UI thread and may change
  // while the worker reads.
  startTransfer([store = database_.store(), paths, openKind = kind_]() mutable {
    QStringList imported;
    QStringList refused;
    TransferOutcome outcome;
    for (const QString& path : paths) {
      // Each path has its own try, so one refused file does not stop those after it.
      try {
        const store::LabFile f = LabTransfer::importLab(store, path);
        if (f.kind == openKind) outcome.addedKind = openKind;
        // A lab of another kind goes to its own list, and the user hears which.
        imported << (f.kind == openKind ? QStringLiteral("\"%1\"").arg(f.name)
                                        : tr("\"%1\" (em %2)").arg(f.name, kindText(f.kind)));
      } catch (const LabFileProblem& e) {
        refused << LabTransfer::refusal(path, e.problem());
      } catch (const std::exception& e) {
        refused << LabTransfer::refusal(path, QString::fromUtf8(e.what()));
      }
    }
    for (const QString& r : refused) qCInfo(lcLabs).noquote() << "import refused:" << r;
    // With three paths, A and B imported and one refused, the untranslated summary is: 2
    // importados: "A", "B". Then come the line Recusados: 1 and the refusal itself. For a single
    // path the count of refusals is left out.
    QString& summary = outcome.message;
    if (!imported.isEmpty())
      summary =
          (imported.size() == 1 ? tr("Importado: ") : tr("%1 importados: ").arg(imported.size())) +
          imported.join(QStringLiteral(", ")) + QLatin1Char('.');
    if (!refused.isEmpty()) {
      if (!summary.isEmpty()) summary += QLatin1Char('\n');
      if (paths.size() > 1) summary += tr("Recusados: %1\n").arg(refused.size());
      summary += refused.join(QLatin1Char('\n'));
    }
    return outcome;
  });
}

void LabFilesPage::startTransfer(std::function<TransferOutcome()> work) {
  transferBusy_ = true;
  // Disabling the area blocks the list, its buttons and the undo banner together until
  // onTransferFinished runs.
  navigation_->setEnabled(false);
  transfer_.setFuture(runInPool(std::move(work)));
}

void LabFilesPage::onTransferFinished() {
  const TransferOutcome outcome = transfer_.result();
  // Must be cleared before importFiles is called below, which would otherwise put the batch back
  // in the queue.
  transferBusy_ = false;
  navigation_->setEnabled(!naming_);
  // The list is read again only if it gained a file and still shows that kind; another activity
  // may have been opened meanwhile.
  if (outcome.addedKind != 0 && outcome.addedKind == kind_) fillList();
  emit messageRequested(outcome.message);
  // Takes one batch per finished transfer. The import it starts sets transferBusy_ again, and the
  // remaining batches wait for that one to end.
  if (!pendingImports_.isEmpty()) importFiles(pendingImports_.takeFirst());
}

}  // namespace kubrio::labs
