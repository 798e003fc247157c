// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>
#include <vector>

#include "labs/RunningTime.h"
#include "store/RowId.h"

class QAbstractItemView;
class QLabel;
class QProgressBar;

namespace kubrio::labs {

class EventListModel;
class LabPlayer;

// What a play shows on the events page: the lab's running time ("Duração: 12,5 s") while idle;
// while a play's events go out "Enviando eventos: 27 de 50" with a bar; from the start frame on
// the row being played highlighted (the model marks the event, which also tells screen readers)
// and the time left counting down. What is played is a list of event ids, so the row lit is found
// by id whatever the list did meanwhile.
class PlayProgress : public QObject {
  Q_OBJECT
 public:
  using Clock = std::chrono::steady_clock;

  PlayProgress(EventListModel* events, QAbstractItemView* view, QLabel* label,
               QProgressBar* sending, QObject* parent = nullptr);

  // The open file's events changed: the running time is computed again.
  void setLab(const RunningTime& time);
  const RunningTime& lab() const { return lab_; }

  // A buzzer or LED play of the events `played`, each lasting as `time` says: its pass starts
  // when the player's start frame has left.
  void followPlayer(const LabPlayer* player, std::vector<store::RowId> played, RunningTime time);
  // A programmed-car run of the events `played`, each lasting as `time` says.
  void carRunStarted(std::vector<store::RowId> played, RunningTime time);
  // The run started the step of this event.
  void carStepStarted(store::RowId event);
  void stopped();
  // Shows at once what the play has reached (the player calls it as its frames leave).
  void refresh();

  // The event highlighted now (0: none), and its list row (-1: none).
  store::RowId playingEvent() const { return playing_; }
  int playingRow() const;

 private:
  void start(std::vector<store::RowId> played, RunningTime time);
  void tick();
  void tickPlayer();
  void highlight(store::RowId event);
  // The event played at `step` of the play, or 0.
  store::RowId eventAt(std::optional<std::size_t> step) const;
  // The row (step `step` of the rows played, if any) and the time left, which never goes up.
  void show(std::optional<std::size_t> step, RunningTime::ms left);
  void showText(const QString& text);
  void showIdle();

  EventListModel* events_;
  QAbstractItemView* view_;
  QLabel* label_;
  QProgressBar* sending_;
  QTimer ticker_{this};  // a child, so a test can see whether a play is still followed
  RunningTime lab_;
  const LabPlayer* player_ = nullptr;
  // What is played: events by step, and their times.
  std::vector<store::RowId> played_;
  RunningTime time_;
  // The programmed-car run's step, when one lasts.
  bool carRun_ = false;
  std::size_t carStep_ = 0;
  std::optional<Clock::time_point> carStepStart_;
  std::optional<RunningTime::ms> lastLeft_;
  store::RowId playing_ = 0;
};

}  // namespace kubrio::labs
