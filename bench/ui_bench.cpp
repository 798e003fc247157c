// SPDX-License-Identifier: GPL-3.0-or-later
// The real kubrio under the X server this runs on (bench/ui.sh starts it under Xvfb), with the
// probe library (bench/probe) loaded into it; printed as "name: value". kubrio opens a 1,000-event
// buzzer lab made through the store in a temporary data folder; the probe reports the UI thread's
// longest stall. Start-up is bench/startup_bench.cpp's, read off the X server.
// kubrio is pointed at 127.0.0.1 on a network that is not the kit's, so it sends nothing.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "store/DataModule.h"
#include "store/LabStore.h"

using namespace kubrio;

namespace {

constexpr int kLabRuns = 3;
constexpr int kEvents = 1000;

double median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Rig {
  QTemporaryDir dir;
  QString data = dir.filePath(QStringLiteral("data"));
  QString out = dir.filePath(QStringLiteral("probe.txt"));
  int failed = 0;

  Rig() {
    QDir(dir.path()).mkpath(QStringLiteral("home"));
    QDir(dir.path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(dir.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    store::DataModule db(data.toStdString());
    std::vector<store::LabEvent> events(kEvents);
    for (auto& e : events) {
      e.detail = QStringLiteral("Beep (100ms, 535Hz)");
      e.buzzerTimeMs = 100;
    }
    store::LabStore(db).addFileWithEvents(5, QStringLiteral("Mil eventos"), events);
  }

  QProcessEnvironment environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("home/.config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KUBRIO_PROBE_LIBRARY));
    env.insert(QStringLiteral("KUBRIO_PROBE"), QStringLiteral("lab"));
    env.insert(QStringLiteral("KUBRIO_PROBE_OUT"), out);
    return env;
  }

  // Starts one program; returns the milliseconds until it said "shown", or -1 when it failed.
  double run(const QString& program, const QStringList& args) {
    QFile::remove(out);
    QProcess child;
    child.setProcessEnvironment(environment());
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    child.start(program, args);
    double shownAt = -1;
    if (child.waitForStarted(10000)) {
      QByteArray said;
      while (shownAt < 0 && child.waitForReadyRead(20000)) {
        said += child.readAllStandardOutput();
        if (said.contains("shown")) shownAt = static_cast<double>(clock.nsecsElapsed()) / 1e6;
      }
    }
    if (!child.waitForFinished(60000)) {
      child.kill();
      child.waitForFinished(5000);
    }
    const bool ok =
        shownAt >= 0 && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    if (!ok) {
      ++failed;
      return -1;
    }
    return shownAt;
  }

  QStringList kubrioArgs() const {
    return {QStringLiteral("--data-dir"),  data,
            QStringLiteral("--kit"),       QStringLiteral("127.0.0.1:1025"),
            QStringLiteral("--bind-port"), QStringLiteral("0"),
            QStringLiteral("--ssid"),      QStringLiteral("Bancada")};
  }

  // The probe's "name: value" lines of the last run.
  std::map<QString, double> figures() const {
    std::map<QString, double> f;
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly)) return f;
    for (const QByteArray& line : file.readAll().split('\n')) {
      const int colon = line.indexOf(':');
      bool number = false;
      const double v = line.mid(colon + 1).trimmed().toDouble(&number);
      if (colon > 0 && number) f[QString::fromUtf8(line.left(colon))] = v;
    }
    return f;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Rig rig;
  const QString kubrio = QStringLiteral(KUBRIO_PATH);

  rig.run(kubrio, rig.kubrioArgs());  // warms the file cache and fonts
  rig.failed = 0;
  std::vector<double> stalls, listed;
  for (int i = 0; i < kLabRuns; ++i) {
    if (rig.run(kubrio, rig.kubrioArgs()) < 0) continue;
    const auto f = rig.figures();
    const auto stall = f.find(QStringLiteral("lab_open_1000_events_longest_stall_ms"));
    const auto shown = f.find(QStringLiteral("lab_open_1000_events_listed_ms"));
    if (stall == f.end() || shown == f.end()) {
      ++rig.failed;
      continue;
    }
    stalls.push_back(stall->second);
    listed.push_back(shown->second);
  }
  std::printf("ui_lab_open_1000_events_longest_stall_ms: %.1f\n", median(stalls));
  std::printf("ui_lab_open_1000_events_listed_ms: %.1f\n", median(listed));
  std::printf("ui_lab_open_failed_runs: %d\n", rig.failed);
  return 0;
}
