// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "KitModel.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace kubrio::kitsim {

class KitSim;
class KitView;
class SimClock;
class TonePlayer;

// "Simulador do kit": the floor and the kit's outputs above, the frames received below, and the
// buttons to put the car back, clear its trail and pause the simulated time. It moves the model
// on and repaints at the screen's rate, however fast frames arrive; frames only queue a line.
class KitSimWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kListMax = 5000;  // lines kept in the frame list
  // Lines added per refresh: 100 frames/s need two; a flood gets its last lines and a count.
  static constexpr int kListPerRefresh = 100;

  KitSimWindow(KitModel& model, SimClock& clock, KitSim& sim, bool muted,
               QWidget* parent = nullptr);
  ~KitSimWindow() override;

  KitView* view() const { return view_; }
  // One turn of the screen-rate timer: time on, lines out, sound, repaint (tests call it).
  void refresh();

 private:
  void onPauseToggled(bool paused);
  void onMuteToggled(bool muted);
  void updateSound();
  void updateSoundNote();

  KitModel& model_;
  SimClock& clock_;
  KitView* view_ = nullptr;
  QPlainTextEdit* list_ = nullptr;
  QPushButton* pause_ = nullptr;
  QCheckBox* mute_ = nullptr;
  TonePlayer* tone_ = nullptr;
  QTimer frameTimer_;
  QStringList pending_;
  qint64 dropped_ = 0;  // lines never listed because too many came at once
  std::optional<PlayingEvent> sounding_;
};

}  // namespace kubrio::kitsim
