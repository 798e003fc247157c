#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>
#include <vector>

#include "labs/RunningTime.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QProgressBar;

namespace kubrio::labs {

class LabPlayer;

// The list item's role that holds the event's summary; the accessible description is made from
// it, with "tocando" added while the row plays.
inline constexpr int kEventDetailRole = Qt::UserRole + 1;

// What a play shows on the events page: the lab's running time ("Duração: 12,5 s") while idle;
// while a play's events go out "Enviando eventos: 27 de 50" with a bar; from the start frame on
// the row being played highlighted (and told to screen readers) and the time left counting down.
class PlayProgress : public QObject {
  Q_OBJECT
 public:
  using Clock = std::chrono::steady_clock;

  PlayProgress(QListWidget* list, QLabel* label, QProgressBar* sending, QObject* parent = nullptr);

  // The open file's events changed: the running time is computed again.
  void setLab(const RunningTime& time);
  const RunningTime& lab() const { return lab_; }

  // A buzzer or LED play over the list rows `rows`, each lasting as `time` says: its pass starts
  // when the player's start frame has left.
  void followPlayer(const LabPlayer* player, std::vector<int> rows, RunningTime time);
  // A programmed-car run over the list rows `rows`, each lasting as `time` says.
  void carRunStarted(std::vector<int> rows, RunningTime time);
  void carStepStarted(std::size_t index);
  void stopped();
  // Shows at once what the play has reached (the player calls it as its frames leave).
  void refresh();

  // The list row highlighted now, or -1.
  int playingRow() const { return playingRow_; }

  // The item's accessible description: its summary, and whether it plays.
  static void describeRow(QListWidgetItem* item, bool playing);

 private:
  void start(std::vector<int> rows, RunningTime time);
  void tick();
  void tickPlayer();
  void highlight(int row);
  // The row (step `step` of the rows played, if any) and the time left, which never goes up.
  void show(std::optional<std::size_t> step, RunningTime::ms left);
  void showText(const QString& text);
  void showIdle();

  QListWidget* list_;
  QLabel* label_;
  QProgressBar* sending_;
  QTimer ticker_{this};  // a child, so a test can see whether a play is still followed
  RunningTime lab_;
  const LabPlayer* player_ = nullptr;
  // What is played: list rows by step, and their times.
  std::vector<int> rows_;
  RunningTime time_;
  // The programmed-car run's step, when one lasts.
  bool carRun_ = false;
  std::size_t carStep_ = 0;
  std::optional<Clock::time_point> carStepStart_;
  std::optional<RunningTime::ms> lastLeft_;
  int playingRow_ = -1;
};

}  // namespace kubrio::labs
