// SPDX-License-Identifier: GPL-3.0-or-later
#include "labs/LabFileDrop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "labs/LabTransfer.h"

namespace kubrio::labs {

// Installs itself as an event filter on a window and becomes its child, so it lasts as long as the
// window does. Each drag or drop is reduced to its local lab files; with none, the event goes on
// to the window untouched.
LabFileDrop::LabFileDrop(QWidget* window, Dropped dropped)
    : QObject(window), dropped_(std::move(dropped)) {
  window->setAcceptDrops(true);
  window->installEventFilter(this);
}

QStringList LabFileDrop::labFiles(const QMimeData* data) {
  QStringList paths;
  if (!data || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    // A URL that is not a local file gives an empty path, which fails the suffix test, so web
    // links drop out here.
    const QString path = url.toLocalFile();
    if (path.endsWith(QLatin1String(LabTransfer::kSuffix), Qt::CaseInsensitive)) paths << path;
  }
  return paths;
}

bool LabFileDrop::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // Enter and move events both derive from QDropEvent, so one cast serves both.
      auto* e = static_cast<QDropEvent*>(event);
      if (labFiles(e->mimeData()).isEmpty()) return false;
      e->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* e = static_cast<QDropEvent*>(event);
      const QStringList paths = labFiles(e->mimeData());
      if (paths.isEmpty()) return false;
      e->acceptProposedAction();
      // After the drop has returned: the summary box must not hold the drag source waiting.
      QMetaObject::invokeMethod(
          this, [this, paths] { dropped_(paths); }, Qt::QueuedConnection);
      return true;
    }
    default:
      return QObject::eventFilter(watched, event);
  }
}

}  // namespace kubrio::labs
