/*
 * Shows a play on a list and a label: the row being played is highlighted and the time left counts
 * down, and when idle the label gives the total duration. A timer calls tick, which works out the
 * position afresh from one of two sources: the followed player's modes and start time, or the car
 * step last reported. A non-null player_ selects the first. tick notices by itself that a player
 * has ended, while a car run lasts until stopped is called.
 */
#include "labs/PlayProgress.h"

#include <QColor>
#include <QLabel>
#include <QListWidget>
#include <numeric>

#include "labs/LabPlayer.h"

namespace kubrio::labs {

namespace {
using ms = RunningTime::ms;
// A pale yellow behind the row's dark text: readable on a projector.
const QColor kPlayingRow(255, 229, 127);
}  // namespace

PlayProgress::PlayProgress(QListWidget* list, QLabel* label, QObject* parent)
    : QObject(parent), list_(list), label_(label) {
  ticker_.setInterval(100);
  connect(&ticker_, &QTimer::timeout, this, &PlayProgress::tick);
  showIdle();
}

void PlayProgress::setLab(const RunningTime& time) {
  lab_ = time;
  // During a play the label belongs to tick; a followed player picks up the new times there, a car
  // run keeps its own.
  if (!ticker_.isActive()) showIdle();
}

void PlayProgress::followPlayer(const LabPlayer* player) {
  player_ = player;
  carRows_.clear();
  ticker_.start();
  tick();
}

void PlayProgress::carRunStarted(std::vector<int> rows, RunningTime time) {
  player_ = nullptr;
  carRows_ = std::move(rows);
  carTime_ = std::move(time);
  carStep_ = 0;
  carStepStart_.reset();
  ticker_.start();
  tick();
}

void PlayProgress::carStepStarted(std::size_t index) {
  carStep_ = index;
  carStepStart_ = Clock::now();
  tick();
}

void PlayProgress::stopped() {
  ticker_.stop();
  player_ = nullptr;
  carRows_.clear();
  carStepStart_.reset();
  showIdle();
}

void PlayProgress::tick() {
  const auto sinceStart = [](Clock::time_point t) {
    return std::chrono::duration_cast<ms>(Clock::now() - t);
  };
  if (player_) {
    // Stopped and its stop frame sent (also when the lab was left): nothing plays any more.
    if (player_->mode() == MLAB_MODE_STOP && player_->lastMode() == MLAB_MODE_STOP) {
      stopped();
      return;
    }
    // Until the start frame has left, the pass has not begun.
    if (player_->mode() == MLAB_MODE_STOP || player_->lastMode() == MLAB_MODE_STOP) {
      show(std::nullopt, lab_.total());
      return;
    }
    // In a looping lab of 3000 ms, 7400 ms since the start is 1400 ms into the third pass. The
    // check for a zero total keeps the remainder from dividing by zero.
    ms elapsed = sinceStart(player_->startedAt());
    // A loop starts its pass again and again.
    if (player_->looping() && lab_.total() > ms(0)) elapsed = elapsed % lab_.total();
    const auto step = lab_.stepAt(elapsed);
    show(step ? std::optional<int>(static_cast<int>(*step)) : std::nullopt,
         lab_.remaining(elapsed));
    return;
  }
  if (carRows_.empty() || carStep_ >= carRows_.size()) return;
  const auto& steps = carTime_.steps();
  // With steps of 1000, 2000 and 500 ms, 300 ms into the second gives 1000 + 300 elapsed and 2200
  // left. Until a step start is reported, the time inside the step counts as 0.
  const ms before = std::accumulate(steps.begin(), steps.begin() + carStep_, ms(0));
  const ms inStep = carStepStart_ ? sinceStart(*carStepStart_) : ms(0);
  show(carRows_[carStep_], carTime_.remaining(before + inStep));
}

void PlayProgress::show(std::optional<int> row, ms left) {
  const int r = row.value_or(-1);
  // Only a change of row repaints and scrolls, so the user can scroll freely within a step. Row -1
  // has no item, so both lookups then give null.
  if (r != playingRow_) {
    if (QListWidgetItem* old = list_->item(playingRow_)) old->setBackground(QBrush());
    if (QListWidgetItem* item = list_->item(r)) {
      item->setBackground(kPlayingRow);
      list_->scrollToItem(item);
    }
    playingRow_ = r;
  }
  label_->setText(QStringLiteral("Restam: ") + RunningTime::secondsText(left));
}

void PlayProgress::showIdle() {
  if (QListWidgetItem* old = list_->item(playingRow_)) old->setBackground(QBrush());
  playingRow_ = -1;
  label_->setText(QStringLiteral("Duração: ") + RunningTime::secondsText(lab_.total()));
}

}  // namespace kubrio::labs
