#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>
#include <vector>

#include "labs/RunningTime.h"

class QLabel;
class QListWidget;

namespace kubrio::labs {

class LabPlayer;

// What a play shows on the events page: the lab's running time ("Duração: 12,5 s") while idle;
// during a play the row being played highlighted and the time left counting down.
class PlayProgress : public QObject {
  Q_OBJECT
 public:
  using Clock = std::chrono::steady_clock;

  PlayProgress(QListWidget* list, QLabel* label, QObject* parent = nullptr);

  // The open file's events changed: the running time is computed again.
  void setLab(const RunningTime& time);
  const RunningTime& lab() const { return lab_; }

  // A buzzer or LED play: its pass starts when the player's start frame has left.
  void followPlayer(const LabPlayer* player);
  // A programmed-car run over the list rows `rows`, each lasting as `time` says.
  void carRunStarted(std::vector<int> rows, RunningTime time);
  void carStepStarted(std::size_t index);
  void stopped();

  // The list row highlighted now, or -1.
  int playingRow() const { return playingRow_; }

 private:
  void tick();
  void show(std::optional<int> row, RunningTime::ms left);
  void showIdle();

  QListWidget* list_;
  QLabel* label_;
  QTimer ticker_;
  RunningTime lab_;
  const LabPlayer* player_ = nullptr;
  // The programmed-car run, when one lasts.
  std::vector<int> carRows_;
  RunningTime carTime_;
  std::size_t carStep_ = 0;
  std::optional<Clock::time_point> carStepStart_;
  int playingRow_ = -1;
};

}  // namespace kubrio::labs
