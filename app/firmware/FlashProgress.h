// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

namespace kubrio::firmware {

// What one line of esptool's output says about the run.
struct FlashStep {
  int percent = -1;  // of the whole run, 0 to 100; -1 while the phase has no measure
  QString phase;     // for the user; empty keeps the phase shown
  // A "Writing at" line: the bar shows it, the console need not.
  bool progressLine = false;
  // A "Writing at" line whose percentage could not be read.
  bool unknownFormat = false;
};

// Reads esptool's own progress lines: "Writing at 0x00001000... (12 %)" (2.x to 4.x) and
// "Writing at 0x00001000 [====    ] 12.3% 1024/8192 bytes..." (5.x), "Wrote ..." after each
// file, and the connect and erase phases.
class FlashProgress {
 public:
  // files: how many files the run writes; 0 for an erase.
  explicit FlashProgress(int files = 0) : files_(files) {}

  // Nothing for lines that say nothing about progress.
  std::optional<FlashStep> read(const QString& line);
  // A line esptool has not ended yet (esptool 5 rewrites its bar without a line break): only a
  // readable "Writing at" line counts, and nothing is taken as done.
  std::optional<FlashStep> readUnfinished(const QString& line) const;

 private:
  int overall(int filePercent) const;

  int files_;
  int written_ = 0;
};

}  // namespace kubrio::firmware
