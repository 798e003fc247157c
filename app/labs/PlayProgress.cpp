// SPDX-License-Identifier: GPL-3.0-or-later
#include "labs/PlayProgress.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <numeric>

#include "labs/EventListModel.h"
#include "labs/LabPlayer.h"

namespace kubrio::labs {

namespace {
using ms = RunningTime::ms;
}  // namespace

PlayProgress::PlayProgress(EventListModel* events, QAbstractItemView* view, QLabel* label,
                           QProgressBar* sending, QObject* parent)
    : QObject(parent), events_(events), view_(view), label_(label), sending_(sending) {
  ticker_.setInterval(100);
  connect(&ticker_, &QTimer::timeout, this, &PlayProgress::tick);
  sending_->hide();
  showIdle();
}

void PlayProgress::setLab(const RunningTime& time) {
  lab_ = time;
  // During a play the label belongs to tick; a followed player picks up the new times there, a car
  // run keeps its own.
  if (!ticker_.isActive()) showIdle();
}

void PlayProgress::start(std::vector<store::RowId> played, RunningTime time) {
  played_ = std::move(played);
  time_ = std::move(time);
  carStep_ = 0;
  carStepStart_.reset();
  lastLeft_.reset();
  ticker_.start();
  tick();
}

void PlayProgress::followPlayer(const LabPlayer* player, std::vector<store::RowId> played,
                                RunningTime time) {
  player_ = player;
  carRun_ = false;
  start(std::move(played), std::move(time));
}

void PlayProgress::carRunStarted(std::vector<store::RowId> played, RunningTime time) {
  player_ = nullptr;
  carRun_ = true;
  start(std::move(played), std::move(time));
}

void PlayProgress::carStepStarted(store::RowId event) {
  const auto at =
      std::find(played_.begin() + static_cast<std::ptrdiff_t>(carStep_), played_.end(), event);
  if (at == played_.end()) return;
  carStep_ = static_cast<std::size_t>(at - played_.begin());
  carStepStart_ = Clock::now();
  tick();
}

void PlayProgress::stopped() {
  ticker_.stop();
  player_ = nullptr;
  carRun_ = false;
  played_.clear();
  carStepStart_.reset();
  showIdle();
}

namespace {
ms since(PlayProgress::Clock::time_point t) {
  return std::chrono::duration_cast<ms>(PlayProgress::Clock::now() - t);
}
}  // namespace

void PlayProgress::refresh() {
  if (ticker_.isActive()) tick();
}

void PlayProgress::tick() {
  if (player_) {
    tickPlayer();
    return;
  }
  if (!carRun_ || carStep_ >= played_.size()) return;
  const auto& steps = time_.steps();
  const ms before = std::accumulate(steps.begin(), steps.begin() + carStep_, ms(0));
  const ms inStep = carStepStart_ ? since(*carStepStart_) : ms(0);
  show(carStep_, time_.remaining(before + inStep));
}

void PlayProgress::tickPlayer() {
  // Stopped and its stop frame sent (also when the lab was left): nothing plays any more.
  if (!player_->busy()) {
    stopped();
    return;
  }
  const auto started = player_->kitStartedAt();
  if (!started) {
    // The kit has not been told to play yet: nothing is lit and nothing counts down. Before the
    // first tick the player has not read the events yet; they are the rows played.
    highlight(0);
    const bool counted = player_->sending();
    const auto total = static_cast<int>(counted ? player_->eventsToSend() : played_.size());
    const auto sent = static_cast<int>(counted ? player_->eventsSent() : 0);
    showText(tr("Enviando eventos: %1 de %2").arg(sent).arg(total));
    sending_->setRange(0, total);
    sending_->setValue(sent);
    sending_->show();
    return;
  }
  sending_->hide();
  ms elapsed = since(*started);
  if (player_->mode() == MLAB_MODE_PLAY_LOOP ||
      (player_->mode() == MLAB_MODE_STOP && player_->looping())) {
    // A loop plays its pass again and again: the row follows, there is no end to count to.
    if (time_.total() > ms(0)) elapsed = elapsed % time_.total();
    highlight(eventAt(time_.stepAt(elapsed)));
    showText(tr("Tocando em loop"));
    return;
  }
  show(time_.stepAt(elapsed), time_.remaining(elapsed));
}

void PlayProgress::highlight(store::RowId event) {
  if (event == playing_) return;
  playing_ = event;
  events_->setPlaying(event);
  if (const int row = events_->rowOf(event); row >= 0) view_->scrollTo(events_->index(row));
}

store::RowId PlayProgress::eventAt(std::optional<std::size_t> step) const {
  return step && *step < played_.size() ? played_[*step] : 0;
}

int PlayProgress::playingRow() const { return playing_ ? events_->rowOf(playing_) : -1; }

void PlayProgress::show(std::optional<std::size_t> step, ms left) {
  highlight(eventAt(step));
  // A late step or a tick's jitter never makes the time left go up.
  if (lastLeft_) left = std::min(left, *lastLeft_);
  lastLeft_ = left;
  showText(tr("Restam: ") + RunningTime::secondsText(left));
}

void PlayProgress::showText(const QString& text) {
  if (label_->text() != text) label_->setText(text);
}

void PlayProgress::showIdle() {
  highlight(0);
  sending_->hide();
  showText(tr("Duração: ") + RunningTime::secondsText(lab_.total()));
}

}  // namespace kubrio::labs
