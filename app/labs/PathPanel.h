// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <vector>

#include "drive/Floor.h"
#include "link/Timing.h"
#include "store/LabStore.h"

class QComboBox;
class QLabel;

namespace kubrio::labs {

class PathPreview;

// The "trajeto aproximado" beside a programmed-car lab's steps: the floor to check it on (the
// shipped floors or a teacher's file), the preview, and which steps preview with their stored
// values cut as the run cuts them. While the lab plays, a marker follows the steps the run
// starts, in the run's own timing.
class PathPanel : public QWidget {
  Q_OBJECT
 public:
  explicit PathPanel(const link::Timing& timing, QWidget* parent = nullptr);

  // The open file's events changed (or another lab kind opened: shown only for the programmed
  // car).
  void showLab(int kind, const std::vector<store::LabEvent>& events);
  void setSelectedStep(int row);
  // The run started the step at list row `row` (its drive frame leaves now); -1 ends the marker.
  void carStepStarted(int row);
  void carRunEnded();

  // A floor file: shown under the path, or refused with a message (the floor stays).
  bool useFloorFile(const QString& path);
  const drive::Floor& floor() const { return floor_; }
  PathPreview* preview() const { return preview_; }

 signals:
  void messageRequested(const QString& text);

 private:
  void onFloorChosen(int index);
  void chooseFloorFile();
  void setFloor(const drive::Floor& floor);
  void recompute(bool sameFloor);
  void moveMarker();

  link::Timing timing_;
  std::vector<store::LabEvent> events_;
  drive::Floor floor_;
  std::optional<drive::Floor> fileFloor_;  // the floor of the file opened last
  QStringList floorSources_;               // by combo index; the last item opens a file
  int floorIndex_ = 0;
  QLabel* title_ = nullptr;
  QComboBox* floors_ = nullptr;
  PathPreview* preview_ = nullptr;
  QLabel* clamped_ = nullptr;
  QTimer markerTimer_;
  QElapsedTimer stepClock_;
  int markerRow_ = -1;
};

}  // namespace kubrio::labs
