// SPDX-License-Identifier: GPL-3.0-or-later
// "Exportar" and "Importar" on the lab file list, and lab files dropped on the window: the file
// dialogs answered by the test, the list and the database checked after.

#include <gtest/gtest.h>

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include "LabRig.h"
#include "labs/LabFileDrop.h"
#include "store/store_test_util.h"

using namespace kubrio;
using kubrio::test::LabRig;
using link::KBRIO_LABBUZZER;
using link::KBRIO_LABLED;

namespace {
QString inDir(LabRig& r, const char* name) { return QDir(r.dir.path()).filePath(name); }

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// The files are written and read on a worker: waits until its outcome has been shown.
void waitForTransfer(LabRig& r) {
  ASSERT_TRUE(QTest::qWaitFor([&] { return !r.filesPage->transferring(); }, 5000));
}

// Exports file `row` of the open list to `path` through the button.
void exportRow(LabRig& r, int row, const QString& path) {
  LabRig::setCurrentRow(r.files(), row);
  r.exportPath = path;
  QTest::mouseClick(r.W("BtLabFileExport"), Qt::LeftButton);
  waitForTransfer(r);
}

// A buzzer lab "Toque" of one event, listed and exported; the messages so far are forgotten.
QString exportedToque(LabRig& r) {
  const int buz = r.addFile(KBRIO_LABBUZZER, "Toque");
  r.addEvent(buz, 1, {{"BuzTime", 500}});
  r.filesPage->openActivity(KBRIO_LABBUZZER);
  const QString path = inDir(r, "toque.kubrio-lab");
  exportRow(r, 0, path);
  r.messages.clear();
  return path;
}

// `.kubrio-lab` files dropped on the rig's window go to the files page, as on the main window.
void acceptDrops(LabRig& r) {
  new labs::LabFileDrop(&r.window,
                        [&r](const QStringList& paths) { r.filesPage->importFiles(paths); });
}

// A drag that enters the window and drops there; the page takes the files after the drop returns.
void drop(LabRig& r, const QList<QUrl>& urls) {
  QMimeData mime;
  mime.setUrls(urls);
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&r.window, &enter);
  QDropEvent event(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&r.window, &event);
}
}  // namespace

TEST(LabFileTransferPage, ExportThenImportAddsACopyUnderANewName) {
  LabRig r;
  const int f = r.addFile(KBRIO_LABBUZZER, "Toque");
  r.addEvent(f, 1, {{"BuzTime", 500}, {"BuzFreq", 3}}, "Beep (500ms, 640Hz)");
  r.addEvent(f, 2, {{"BuzTime", 1000}}, "Beep (1000ms, 535Hz)");
  r.filesPage->openActivity(KBRIO_LABBUZZER);
  const QString path = inDir(r, "toque.kubrio-lab");
  exportRow(r, 0, path);
  EXPECT_EQ(r.suggestedExport, "Toque.kubrio-lab");
  ASSERT_FALSE(r.messages.empty());
  EXPECT_EQ(r.messages.back(), "\"Toque\" exportado.");
  ASSERT_TRUE(QFile::exists(path));

  r.importPaths = {path};
  QTest::mouseClick(r.W("BtLabFileImport"), Qt::LeftButton);
  // The list is blocked until the worker is done.
  EXPECT_FALSE(r.files()->isEnabled());
  waitForTransfer(r);
  EXPECT_TRUE(r.files()->isEnabled());
  EXPECT_EQ(r.messages.back(), "Importado: \"Toque (2)\".");
  EXPECT_EQ(r.listTexts(r.files()), (std::vector<QString>{"Toque", "Toque (2)"}));
  const std::string copy = "(SELECT MAX(ID) FROM TabLabFiles)";
  EXPECT_EQ(r.column("SELECT BuzTime FROM TabEventos WHERE IDArquivo = " + copy + " ORDER BY ID"),
            (std::vector<long long>{500, 1000}));
  EXPECT_EQ(r.text("SELECT Detail FROM TabEventos WHERE IDArquivo = " + copy + " ORDER BY ID"),
            "Beep (500ms, 640Hz)");
}

TEST(LabFileTransferPage, CancelledDialogsDoNothing) {
  LabRig r;
  r.addFile(KBRIO_LABBUZZER, "Toque");
  r.filesPage->openActivity(KBRIO_LABBUZZER);
  exportRow(r, 0, QString());
  QTest::mouseClick(r.W("BtLabFileImport"), Qt::LeftButton);
  EXPECT_TRUE(r.messages.empty());
  EXPECT_EQ(r.scalar("SELECT COUNT(*) FROM TabLabFiles"), 1);
}

// Three files dropped at once: two good ones (one of another kind) and one refused.
TEST(LabFileTransferPage, DroppedFilesAreImportedEachOnItsOwn) {
  LabRig r;
  const int buz = r.addFile(KBRIO_LABBUZZER, "Toque");
  r.addEvent(buz, 1, {{"BuzTime", 500}});
  const int led = r.addFile(KBRIO_LABLED, "Pisca");
  r.addEvent(led, 1, {{"LedTime", 750}});
  r.filesPage->openActivity(KBRIO_LABLED);
  exportRow(r, 0, inDir(r, "pisca.kubrio-lab"));
  r.filesPage->openActivity(KBRIO_LABBUZZER);
  exportRow(r, 0, inDir(r, "toque.kubrio-lab"));
  writeFile(inDir(r, "quebrado.kubrio-lab"), "{\"format\": \"kubrio-lab\", \"ver");
  r.messages.clear();

  acceptDrops(r);
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(inDir(r, "toque.kubrio-lab")),
                QUrl::fromLocalFile(inDir(r, "quebrado.kubrio-lab")),
                QUrl::fromLocalFile(inDir(r, "pisca.kubrio-lab")),
                QUrl::fromLocalFile(inDir(r, "notas.txt"))});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&r.window, &enter);
  EXPECT_TRUE(enter.isAccepted());
  drop(r, mime.urls());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !r.messages.empty(); }, 5000));
  const QString summary = r.messages.back();
  EXPECT_TRUE(summary.startsWith("2 importados: \"Toque (2)\", \"Pisca (2)\" (em LED)."))
      << summary.toStdString();
  EXPECT_TRUE(summary.contains("Recusados: 1\n\"quebrado.kubrio-lab\" não foi importado: "))
      << summary.toStdString();
  EXPECT_EQ(r.listTexts(r.files()), (std::vector<QString>{"Toque", "Toque (2)"}));
  EXPECT_EQ(r.scalar("SELECT COUNT(*) FROM TabLabFiles WHERE Tipo = 6"), 2);
}

// A drop that arrives while an import is still on the worker waits for its turn: nothing is lost.
TEST(LabFileTransferPage, FilesDroppedDuringAnImportAreImportedAfterIt) {
  LabRig r;
  const QString path = exportedToque(r);

  acceptDrops(r);
  // Both drops are handed over before the first import can finish.
  drop(r, {QUrl::fromLocalFile(path)});
  drop(r, {QUrl::fromLocalFile(path)});
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.messages.size() == 2; }, 5000));
  waitForTransfer(r);
  EXPECT_EQ(r.messages,
            (std::vector<QString>{"Importado: \"Toque (2)\".", "Importado: \"Toque (3)\"."}));
  EXPECT_EQ(r.listTexts(r.files()), (std::vector<QString>{"Toque", "Toque (2)", "Toque (3)"}));
}

// A FIFO named like a lab file, chosen in "Importar" or dropped on the window, is refused at once
// in Portuguese; the page takes the next file as before.
TEST(LabFileTransferPage, AFifoIsRefusedAtOnceAndThePageGoesOn) {
  LabRig r;
  const QString good = exportedToque(r);
  acceptDrops(r);
  // Declared after the rig: it lets a stuck reader go before the page waits for its worker.
  const store::test::Fifo fifo(inDir(r, "x.kubrio-lab").toStdString());
  const QString fifoPath = QString::fromStdString(fifo.path().string());
  for (const bool dropped : {false, true}) {
    SCOPED_TRACE(dropped ? "dropped" : "Importar");
    const std::size_t told = r.messages.size();
    if (dropped) {
      drop(r, {QUrl::fromLocalFile(fifoPath)});
    } else {
      r.importPaths = {fifoPath};
      QTest::mouseClick(r.W("BtLabFileImport"), Qt::LeftButton);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.messages.size() > told; }, 5000)) << "still waiting";
    EXPECT_TRUE(
        r.messages.back().startsWith("\"x.kubrio-lab\" não foi importado: não é um arquivo comum"))
        << r.messages.back().toStdString();
    waitForTransfer(r);
    EXPECT_TRUE(r.files()->isEnabled());
  }
  EXPECT_EQ(r.scalar("SELECT COUNT(*) FROM TabLabFiles"), 1);
  drop(r, {QUrl::fromLocalFile(good)});
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.messages.size() == 3; }, 5000));
  EXPECT_EQ(r.messages.back(), "Importado: \"Toque (2)\".");
}

TEST(LabFileTransferPage, DragsWithoutLabFilesAreNotTaken) {
  LabRig r;
  acceptDrops(r);
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile("/tmp/x.txt")});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  enter.ignore();
  QCoreApplication::sendEvent(&r.window, &enter);
  EXPECT_FALSE(enter.isAccepted());
}
