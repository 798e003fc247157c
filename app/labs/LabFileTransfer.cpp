// The lab file list's "Exportar" and "Importar", and files dropped on the window.

#include <QAction>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLayout>

#include "labs/LabScreenImpl.h"
#include "labs/LabTransfer.h"
#include "link/Frame.h"

namespace kubrio::labs {

namespace {
// The label a summary shows for a lab's kind; a kind outside these three gives an empty string.
QString kindText(int kind) {
  switch (kind) {
    case link::KBRIO_LABBUZZER:
      return QStringLiteral("Beep");
    case link::KBRIO_LABLED:
      return QStringLiteral("LED");
    case link::KBRIO_LABPROG:
      return QStringLiteral("Carro programado");
    default:
      return {};
  }
}
const QString kFilter = QStringLiteral("Laboratório Kubrio (*.kubrio-lab)");
}  // namespace

// LVLabFiles must already exist, with its delete action named ActLabFileDelete: the new actions
// are added to the list, and the delete button does nothing but trigger that action.
void LabScreen::Impl::buildTransferControls(QWidget* nav) {
  auto* row = new QHBoxLayout;
  BtLabFileExport = named(new QPushButton(QStringLiteral("Exportar")), "BtLabFileExport");
  BtLabFileImport = named(new QPushButton(QStringLiteral("Importar")), "BtLabFileImport");
  // The context menu's "Excluir" as a button too, where a student sees it.
  BtLabFileDelete = named(new QPushButton(QStringLiteral("Excluir")), "BtLabFileDelete");
  row->addWidget(BtLabFileImport);
  row->addWidget(BtLabFileExport);
  row->addWidget(BtLabFileDelete);
  if (auto* del = LVLabFiles->findChild<QAction*>(QStringLiteral("ActLabFileDelete")))
    QObject::connect(BtLabFileDelete, &QPushButton::clicked, del, &QAction::trigger);
  if (auto* box = qobject_cast<QBoxLayout*>(nav->layout())) box->addLayout(row);
  auto* exportAct = new QAction(QStringLiteral("Exportar"), LVLabFiles);
  exportAct->setObjectName(QStringLiteral("ActLabFileExport"));
  auto* importAct = new QAction(QStringLiteral("Importar"), LVLabFiles);
  importAct->setObjectName(QStringLiteral("ActLabFileImport"));
  LVLabFiles->addAction(exportAct);
  LVLabFiles->addAction(importAct);
  QObject::connect(BtLabFileExport, &QPushButton::clicked, q, [this] { exportLabFile(); });
  QObject::connect(exportAct, &QAction::triggered, q, [this] { exportLabFile(); });
  QObject::connect(BtLabFileImport, &QPushButton::clicked, q, [this] { importLabFilesChosen(); });
  QObject::connect(importAct, &QAction::triggered, q, [this] { importLabFilesChosen(); });
}

// Turns a list position into a file by reading the open kind's files again, so the list must show
// them in the order filesOfKind returns them. With three files, index 2 gives the last one, while
// 3 and -1 give nothing.
std::optional<store::LabFile> LabScreen::Impl::fileAt(int index) {
  if (index < 0) return std::nullopt;
  store::LabStore labs(*db);
  const auto files = labs.filesOfKind(session.LabType);
  if (index >= static_cast<int>(files.size())) return std::nullopt;
  return files[static_cast<std::size_t>(index)];
}

void LabScreen::Impl::exportLabFile() {
  if (!needDatabase()) return;
  std::optional<store::LabFile> file;
  // The file stays empty both when no row is current (currentRow is -1) and when the read fails,
  // so the two cases end in the same message.
  guarded([&] { file = fileAt(LVLabFiles->currentRow()); });
  if (!file) {
    showLabMessage(hooks, QStringLiteral("Escolha na lista o arquivo a exportar."));
    return;
  }
  const QString suggested = LabTransfer::suggestedFileName(file->name);
  // A hook, when set, answers in place of the file dialog. An empty path means the choice was
  // cancelled, and the export ends without a message.
  const QString path =
      hooks.ChooseExportPath
          ? hooks.ChooseExportPath(suggested)
          : QFileDialog::getSaveFileName(filesPage, QStringLiteral("Exportar"), suggested, kFilter);
  if (path.isEmpty()) return;
  // The two handlers word the failure differently: a LabFileProblem's text is set into a sentence
  // that gets its full stop here, while the text of another exception is shown as it comes.
  try {
    store::LabStore labs(*db);
    LabTransfer::exportLab(labs, file->id, path);
    showLabMessage(hooks, QStringLiteral("\"%1\" exportado.").arg(file->name));
  } catch (const LabFileProblem& e) {
    showLabMessage(hooks,
                   QStringLiteral("\"%1\" não foi exportado: %2.").arg(file->name, e.problem()));
  } catch (const std::exception& e) {
    showLabMessage(hooks, QStringLiteral("\"%1\" não foi exportado: %2")
                              .arg(file->name, QString::fromUtf8(e.what())));
  }
}

void LabScreen::Impl::importLabFilesChosen() {
  const QStringList paths = hooks.ChooseImportPaths
                                ? hooks.ChooseImportPaths()
                                : QFileDialog::getOpenFileNames(
                                      filesPage, QStringLiteral("Importar"), QString(), kFilter);
  if (!paths.isEmpty()) importLabFiles(paths);
}

// Imports the files one after the other, with a try block around each, so a refused file does not
// stop those after it. All results are gathered into one message at the end.
void LabScreen::Impl::importLabFiles(const QStringList& paths) {
  if (paths.isEmpty() || !needDatabase()) return;
  QStringList imported;
  QStringList refused;
  bool openListChanged = false;
  store::LabStore labs(*db);
  for (const QString& path : paths) {
    try {
      const store::LabFile f = LabTransfer::importLab(labs, path);
      // The flag stays true once one file of the open kind has come in, so the list is filled
      // again once after the loop, not per file.
      openListChanged |= f.kind == session.LabType;
      // A lab of another kind goes to its own list, and the user hears which.
      imported << (f.kind == session.LabType
                       ? QStringLiteral("\"%1\"").arg(f.name)
                       : QStringLiteral("\"%1\" (em %2)").arg(f.name, kindText(f.kind)));
    } catch (const LabFileProblem& e) {
      refused << LabTransfer::refusal(path, e.problem());
    } catch (const std::exception& e) {
      refused << LabTransfer::refusal(path, QString::fromUtf8(e.what()));
    }
  }
  if (openListChanged) fillLabFilesList(session.LabType);
  // Three paths, of which A (the open kind) and B (an LED lab) come in and one is refused, give: 2
  // importados: "A", "B" (em LED). Then follow a line with Recusados: 1 and the refusal itself.
  QString summary;
  if (!imported.isEmpty())
    summary = (imported.size() == 1 ? QStringLiteral("Importado: ")
                                    : QStringLiteral("%1 importados: ").arg(imported.size())) +
              imported.join(QStringLiteral(", ")) + QLatin1Char('.');
  if (!refused.isEmpty()) {
    if (!summary.isEmpty()) summary += QLatin1Char('\n');
    // A single refused path needs no count, so its refusal stands alone.
    if (paths.size() > 1) summary += QStringLiteral("Recusados: %1\n").arg(refused.size());
    summary += refused.join(QLatin1Char('\n'));
  }
  showLabMessage(hooks, summary);
}

}  // namespace kubrio::labs
