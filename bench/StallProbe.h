// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

// The UI thread's longest gap between 1 ms timer wake-ups while the probe lives.
struct StallProbe {
  StallProbe() {
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      const qint64 now = clock.nsecsElapsed();
      if (last) worst = std::max(worst, now - last);
      last = now;
    });
    clock.start();
    timer.start();
  }
  // A gap that is still going on counts too.
  double worstMs() const { return std::max(worst, clock.nsecsElapsed() - last) / 1e6; }
  QElapsedTimer clock;
  QTimer timer;
  qint64 last = 0;
  qint64 worst = 0;
};
