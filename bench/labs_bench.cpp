// SPDX-License-Identifier: GPL-3.0-or-later
// Lab page figures, printed as "name: value": opening a file of 1,000 events (the time until it
// is listed, and the UI thread's longest stall meanwhile), deleting its first event with the
// renumbering, and the longest stall of the UI thread while a 200-event lab starts playing.
// Frames go to a receiver on 127.0.0.1 only.

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "LabBench.h"
#include "StallProbe.h"
#include "labs/LabPages.h"

using namespace kubrio;

namespace {

// The lab pages on the kit link rig at true time.
struct Bench : test::LabPages {
  Bench() : LabPages(link::Timing{}) {
    auto tell = [](const QString& t) { std::fprintf(stderr, "%s\n", qPrintable(t)); };
    QObject::connect(filesPage, &labs::LabFilesPage::messageRequested, tell);
    QObject::connect(eventsPage, &labs::LabEventsPage::messageRequested, tell);
  }
  void seed(int tipo, int events) { bench::seedLab(db.databasePath(), tipo, events); }
  QAbstractItemView* list(const char* name) {
    return window.findChild<QAbstractItemView*>(QString::fromLatin1(name));
  }
  // A click on the row's number, as the user makes it.
  static void click(QAbstractItemView* list, int row) {
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    const QRect r = list->visualRect(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 10, r.center().y()));
  }
  void openFirstFile(int tipo) {
    filesPage->openActivity(tipo);
    click(list("LVLabFiles"), 0);
  }
  void waitListed() {
    while (eventsPage->loading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  std::vector<double> open, stall, del;
  for (int run = 0; run < 5; ++run) {
    Bench b;
    b.seed(link::KBRIO_LABBUZZER, 1000);
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    double worst = 0;
    {
      StallProbe probe;
      QTimer::singleShot(5, [&] { b.openFirstFile(link::KBRIO_LABBUZZER); });
      while (t.elapsed() < 5 || b.eventsPage->loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      worst = probe.worstMs();
    }
    open.push_back(t.nsecsElapsed() / 1e6 - 5);
    stall.push_back(worst);
    QCoreApplication::processEvents();
    QAbstractItemView* events = b.list("LVEvents");
    Bench::click(events, 0);
    events->setFocus();
    t.restart();
    b.eventsPage->deleteKeyPressed();
    del.push_back(t.nsecsElapsed() / 1e6);
    if (events->model()->rowCount() != 999) std::fprintf(stderr, "delete failed\n");
  }
  std::printf("labs_open_1000_events_ms: %.1f\n", bench::median(open));
  std::printf("labs_open_1000_events_max_ui_stall_ms: %.1f\n", bench::median(stall));
  std::printf("labs_delete_first_of_1000_renumber_ms: %.1f\n", bench::median(del));

  // The UI thread's longest gap between 1 ms timer wake-ups, from the play click on.
  Bench b;
  b.seed(link::KBRIO_LABBUZZER, 200);
  b.openFirstFile(link::KBRIO_LABBUZZER);
  b.waitListed();
  b.linkUp();
  QElapsedTimer clock;
  clock.start();
  qint64 last = 0, worst = 0;
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  probe.setInterval(1);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    if (last) worst = std::max(worst, now - last);
    last = now;
  });
  probe.start();
  QTimer::singleShot(50, [&] {
    auto* play = b.window.findChild<QWidget*>(QStringLiteral("RctLabPlayOnce"));
    QMetaObject::invokeMethod(play, "click");
  });
  QTimer::singleShot(3000, &app, &QCoreApplication::quit);
  app.exec();
  std::printf("labs_play_200_events_max_ui_stall_ms: %.1f\n", worst / 1e6);
  return 0;
}
