// SPDX-License-Identifier: GPL-3.0-or-later
// A long lab on the lab pages, printed as "name: value": the UI thread's longest stall while
// 1,000 lab files are listed, while a 10,000-event file opens, while its list is scrolled to the
// end a page at a time, and during 20 s of its play (the events sent at a 1 ms pace, then the
// rows lit one after the other); and what the program's memory grew by at each stage, beside
// the lab's own size in the database file. Frames go to a receiver on 127.0.0.1 only.

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "LabBench.h"
#include "StallProbe.h"
#include "labs/LabPages.h"

using namespace kubrio;

namespace {

constexpr int kEvents = 10000;
constexpr int kFiles = 1000;
constexpr int kPlayMs = 20000;

// The events go out at a 1 ms pace, so a 20 s play shows both the sending and the rows lit.
link::Timing fastFrames() {
  link::Timing t;
  t.framePause = std::chrono::milliseconds(1);
  t.loop = std::chrono::milliseconds(1);
  return t;
}

double residentMb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:"))
      return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
  return -1;
}

void runUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < timeoutMs)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

void runFor(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

QAbstractItemView* view(test::LabPages& p, const char* name) {
  return p.window.findChild<QAbstractItemView*>(QString::fromLatin1(name));
}
int rows(QAbstractItemView* v) { return v && v->model() ? v->model()->rowCount() : 0; }

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  test::LabPages p(fastFrames());
  bench::seedLab(p.db.databasePath(), link::KBRIO_LABBUZZER, kEvents);
  for (int i = 1; i < kFiles; ++i) bench::seedLab(p.db.databasePath(), link::KBRIO_LABBUZZER, 0);
  const double labMb =
      QFileInfo(QString::fromStdString(p.db.databasePath().string())).size() / (1024.0 * 1024.0);
  runFor(200);
  const double rssStart = residentMb();

  double listStall = 0;
  {
    StallProbe probe;
    runFor(20);
    p.filesPage->openActivity(link::KBRIO_LABBUZZER);
    runFor(100);
    listStall = probe.worstMs();
  }
  QAbstractItemView* files = view(p, "LVLabFiles");
  if (rows(files) != kFiles) std::fprintf(stderr, "files not listed: %d\n", rows(files));

  double openStall = 0;
  {
    StallProbe probe;
    runFor(20);
    const QModelIndex first = files->model()->index(0, 0);
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualRect(first).center());
    runUntil([&] { return !p.eventsPage->loading() && rows(view(p, "LVEvents")) == kEvents; });
    runFor(300);
    openStall = probe.worstMs();
  }
  QAbstractItemView* events = view(p, "LVEvents");
  if (rows(events) != kEvents) std::fprintf(stderr, "events not listed: %d\n", rows(events));
  const double rssOpen = residentMb();

  // A page down every 10 ms, as a held Page Down key gives it, to the end of the list.
  double scrollStall = 0;
  {
    StallProbe probe;
    QScrollBar* bar = events->verticalScrollBar();
    QTimer pageDown;
    pageDown.setInterval(10);
    QObject::connect(&pageDown, &QTimer::timeout,
                     [&] { bar->setValue(bar->value() + bar->pageStep()); });
    pageDown.start();
    runUntil([&] { return bar->value() >= bar->maximum(); });
    pageDown.stop();
    runFor(100);
    scrollStall = probe.worstMs();
  }
  const double rssScroll = residentMb();

  events->verticalScrollBar()->setValue(0);
  p.linkUp();
  double playStall = 0;
  {
    StallProbe probe;
    runFor(20);
    QTest::mouseClick(p.window.findChild<QWidget*>(QStringLiteral("RctLabPlayOnce")),
                      Qt::LeftButton);
    runFor(kPlayMs);
    playStall = probe.worstMs();
  }
  const double rssPlay = residentMb();

  std::printf("labs_long_list_1000_files_max_ui_stall_ms: %.1f\n", listStall);
  std::printf("labs_long_open_10000_events_max_ui_stall_ms: %.1f\n", openStall);
  std::printf("labs_long_scroll_10000_events_max_ui_stall_ms: %.1f\n", scrollStall);
  std::printf("labs_long_play_10000_events_max_ui_stall_ms: %.1f\n", playStall);
  std::printf("labs_long_lab_in_database_mb: %.1f\n", labMb);
  std::printf("labs_long_rss_open_growth_mb: %.1f\n", rssOpen - rssStart);
  std::printf("labs_long_rss_scroll_growth_mb: %.1f\n", rssScroll - rssOpen);
  std::printf("labs_long_rss_play_growth_mb: %.1f\n", rssPlay - rssScroll);
  // The program's growth over the whole run beyond the lab's own size.
  std::printf("labs_long_rss_beyond_lab_mb: %.1f\n", rssPlay - rssStart - labMb);
  return 0;
}
