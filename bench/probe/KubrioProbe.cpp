// SPDX-License-Identifier: GPL-3.0-or-later
// The probe of the UI benchmark (bench/ui_bench.cpp): a library loaded into the real kubrio with
// LD_PRELOAD, so nothing of it is in the program. It starts with the application object and
// acts when KUBRIO_PROBE is "lab": it prints "shown" on stdout once the menu list has painted,
// clicks "LAB BUZZER" on the menu and the first lab file as a user would, and records the UI
// thread's longest stall from that click until the file's events are listed, and 500 ms more;
// writes "name: value" lines to KUBRIO_PROBE_OUT, then quits.
// The stall clock is a 2 ms timer: between ticks the event loop sleeps, so the probe itself takes
// no time from the program; a tick that comes late is a stall of the UI thread.

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kTickMs = 2;
constexpr int kSettleMs = 500;
constexpr int kGiveUpMs = 30000;

class Probe : public QObject {
 public:
  Probe() {
    qApp->installEventFilter(this);
    tick_.setTimerType(Qt::PreciseTimer);
    tick_.setInterval(kTickMs);
    connect(&tick_, &QTimer::timeout, this, [this] {
      const qint64 now = clock_.nsecsElapsed();
      if (measuring_ && last_ > 0) worst_ = std::max(worst_, now - last_);
      last_ = now;
    });
    clock_.start();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The menu list paints on its viewport.
    if (!menuPainted_ && event->type() == QEvent::Paint && watched->isWidgetType()) {
      auto* parent = static_cast<QWidget*>(watched)->parentWidget();
      if (watched->objectName() == u"LVMenu" || (parent && parent->objectName() == u"LVMenu")) {
        menuPainted_ = true;
        QTimer::singleShot(0, this, [this] { menuShown(); });
      }
    }
    return false;
  }

 private:
  static QAbstractItemView* view(const char* name) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* v = top->findChild<QAbstractItemView*>(QString::fromLatin1(name))) return v;
    }
    return nullptr;
  }
  static int rows(QAbstractItemView* v) { return v && v->model() ? v->model()->rowCount() : 0; }
  static void click(QAbstractItemView* v, const QModelIndex& index) {
    v->scrollTo(index);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(index).center());
  }

  // Calls then() once ready() holds, checking every 20 ms; gives up after kGiveUpMs.
  void when(std::function<bool()> ready, std::function<void()> then, const char* what) {
    QElapsedTimer waited;
    waited.start();
    auto* poll = new QTimer(this);
    poll->setInterval(20);
    connect(poll, &QTimer::timeout, this, [=] {
      if (ready()) {
        poll->deleteLater();
        then();
      } else if (waited.elapsed() > kGiveUpMs) {
        poll->deleteLater();
        finish(QStringLiteral("probe_failed: %1\n").arg(QLatin1String(what)));
      }
    });
    poll->start();
  }

  void menuShown() {
    std::puts("shown");
    std::fflush(stdout);
    QAbstractItemView* menu = view("LVMenu");
    const auto found = menu->model()->match(menu->model()->index(0, 0), Qt::DisplayRole,
                                            QStringLiteral("LAB BUZZER"), 1, Qt::MatchExactly);
    if (found.isEmpty()) return finish(QStringLiteral("probe_failed: no LAB BUZZER\n"));
    click(menu, found.first());
    when(
        [] {
          auto* f = view("LVLabFiles");
          return f && f->isVisible() && rows(f) > 0;
        },
        [this] { openFirstFile(); }, "no lab file listed");
  }

  void openFirstFile() {
    tick_.start();
    QTimer::singleShot(50, this, [this] {  // a few ticks first, so the click's gap is counted
      QAbstractItemView* files = view("LVLabFiles");
      measuring_ = true;
      opened_.start();
      click(files, files->model()->index(0, 0));
      when(
          [] {
            auto* e = view("LVEvents");
            return e && e->isVisible() && rows(e) == 1000;
          },
          [this] {
            const double listedMs = static_cast<double>(opened_.nsecsElapsed()) / 1e6;
            QTimer::singleShot(kSettleMs, this, [this, listedMs] {
              finish(
                  QStringLiteral("lab_open_1000_events_listed_ms: %1\n"
                                 "lab_open_1000_events_longest_stall_ms: %2\n")
                      .arg(listedMs, 0, 'f', 1)
                      .arg(std::max(0.0, static_cast<double>(worst_) / 1e6 - kTickMs), 0, 'f', 1));
            });
          },
          "the 1,000 events were not listed");
    });
  }

  void finish(const QString& figures) {
    tick_.stop();
    QFile out(qEnvironmentVariable("KUBRIO_PROBE_OUT"));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(figures.toUtf8());
    QCoreApplication::quit();
  }

  QTimer tick_;
  QElapsedTimer clock_, opened_;
  qint64 last_ = 0, worst_ = 0;
  bool measuring_ = false;
  bool menuPainted_ = false;
};

void startProbe() {
  const QString mode = qEnvironmentVariable("KUBRIO_PROBE");
  qunsetenv("LD_PRELOAD");  // not into the programs kubrio starts
  if (mode != u"lab" || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  new Probe();  // lives as long as the process
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
