// SPDX-License-Identifier: GPL-3.0-or-later
// The firmware window's console under a serial flood: 10 s of 80-character lines written into a
// socat pseudo-terminal as fast as it takes them. Prints the UI thread's longest stall, the
// growth of the process's resident memory, the characters the console keeps and the largest
// session log file.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "firmware/FirmwareWindow.h"
#include "firmware/Settings.h"
#include "firmware/fixtures/SocatPair.h"

namespace {

// Resident memory in kB, taken from the process status text. For a line such as "VmRSS:   51200
// kB", the label's six characters are dropped, the rest is trimmed and the part before the space,
// 51200, is returned. It gives -1 if the file cannot be opened or has no such line.
long residentKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  // Set before the application and the window exist, so that whatever looks up the home or config
  // directory from here on finds the temporary one.
  qputenv("HOME", QFile::encodeName(home.path()));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
  QApplication app(argc, argv);
  using namespace kubrio::firmware;

  kubrio::testing::SocatPair pair;
  QTemporaryDir work;
  QDir(work.path()).mkpath(QStringLiteral("Logs"));
  FirmwareWindowNeeds needs;
  needs.workDir = work.path();
  // The lambda keeps a reference to `pair`, which is declared before the window and so destroyed
  // after it.
  needs.listPorts = [&pair] { return QStringList{pair.A()}; };
  FirmwareWindow window(std::move(needs));
  window.show();
  QElapsedTimer wait;
  wait.start();
  auto* ports = window.findChild<QComboBox*>(QStringLiteral("CbUART"));
  // Index 1 is selected next, so the list needs at least two entries; the wait for them ends after
  // 5 s.
  while (wait.elapsed() < 5000 && ports->count() < 2) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  ports->setCurrentIndex(1);
  window.toggleConsole();
  if (!window.console().connected()) {
    std::fprintf(stderr, "no connection\n");
    return 1;
  }
  // Measured once the window is up and connected, so the growth printed at the end leaves out
  // their cost.
  const long before = residentKb();

  QByteArray block;
  // 79 characters and a newline make 80 bytes a line, so each write offers 80,000 bytes.
  for (int i = 0; i < 1000; ++i) block += QByteArray(79, 'x') + '\n';
  std::atomic<bool> stop{false};
  std::atomic<bool> stopped{false};
  std::thread writer([&] {
    QFile other(pair.B());
    if (other.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
      while (!stop) other.write(block);
    }
    stopped = true;
  });

  QElapsedTimer clock;
  clock.start();
  qint64 last = 0;
  qint64 worst = 0;
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  probe.setInterval(1);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    // The first tick has no earlier one to measure from; `last` is still 0 then.
    if (last != 0) worst = std::max(worst, now - last);
    last = now;
  });
  // The 1 ms ticks also wake the event loop below, which otherwise could sleep past its 10 s limit
  // if no data came.
  probe.start();
  qint64 received = 0;
  QObject::connect(&window.console(), &SerialConsole::dataReceived,
                   [&](const QByteArray& chunk) { received += chunk.size(); });
  while (clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  stop = true;
  // Taken before the remaining input is drained, as the probe keeps raising `worst` while events
  // are processed.
  const double stall = worst / 1e6;
  // The writer's last block still has to be read before it can end.
  while (!stopped) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  writer.join();
  window.console().closeConnection();

  qsizetype chars = 0;
  for (const QString& line : window.memoLines()) chars += line.size();
  qint64 largestLog = 0;
  for (const QFileInfo& log :
       QDir(work.filePath(QStringLiteral("Logs"))).entryInfoList({"*.log"})) {
    largestLog = std::max(largestLog, log.size());
  }
  std::printf("firmware_flood_mb_per_s: %.1f\n", received / 1e6 / 10);
  std::printf("firmware_flood_longest_ui_stall_ms: %.1f\n", stall);
  std::printf("firmware_flood_rss_growth_mb: %.1f\n", (residentKb() - before) / 1024.0);
  std::printf("firmware_flood_console_chars: %lld\n", static_cast<long long>(chars));
  std::printf("firmware_flood_largest_log_mb: %.1f\n", largestLog / 1e6);
  return 0;
}
