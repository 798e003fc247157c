// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTimer>
#include <QWidget>
#include <optional>

#include "link/Timing.h"
#include "store/LabStore.h"

class QComboBox;
class QLabel;
class QSlider;
class QSpinBox;

namespace kubrio::labs {

class LabDatabase;

// The event editor: the buzzer, LED and programmed-car settings panels. Every change the user
// makes is written at once into the loaded event's row. Loading an event locks the spin boxes
// for a moment, so the change events that the loading raises write nothing back.
class EventEditor : public QWidget {
  Q_OBJECT
 public:
  EventEditor(LabDatabase& database, const link::Timing& timing, QWidget* parent = nullptr);

  // The lab kind (KitContext 5..7) whose panel this editor shows.
  void setKind(int kind) { kind_ = kind; }
  int kind() const { return kind_; }
  // The panel of the current kind, or nullptr.
  QWidget* panel() const;
  void showPanel();
  void hidePanels();
  void setPanelEnabled(bool enabled);

  // Starts the edit lock and, given an event, shows its values and makes it the target.
  void load(const std::optional<store::LabEvent>& event);
  // A new event becomes the target as the panels show it, without a lock.
  void setTarget(const store::LabEvent& event) { event_ = event; }
  // The target is gone (deleted): changes now only refresh the panel.
  void dropTarget() { event_.reset(); }
  // The editor's defaults for a new event, shown in the panels; its summary included.
  store::LabEvent resetForNewEvent();

  store::RowId eventId() const { return event_ ? event_->id : 0; }
  // False for the edit lock's moment after a load.
  bool unlocked() const { return unlocked_; }

  // While a buzzer or LED lab plays, its LED settings are held.
  void setPlaying(bool playing);
  // While the programmed car runs, its settings are held.
  void setCarControlsEnabled(bool enabled);

 signals:
  // The target event was written; its summary may have changed.
  void eventEdited(const store::LabEvent& event);

 private:
  QWidget* buildBuzzerPanel();
  QWidget* buildLedPanel();
  QWidget* buildCarPanel();
  void startEditLock();
  // Writes the loaded event with one value changed, refreshes its label and the summary.
  void writeChange(int store::LabEvent::*field, int value, QLabel* label = nullptr,
                   const QString& text = {});
  bool spinWritable() const;
  void onBuzzerNoteChosen();
  void onBuzzerTimeChanged();
  void onLedBlinkChanged();
  void onLedTimeChanged();
  void onCarTimeChanged();

  LabDatabase& database_;
  int kind_ = 0;
  std::optional<store::LabEvent> event_;
  QTimer lock_;
  bool unlocked_ = false;
  bool settingControls_ = false;  // program changes of controls are no user clicks

  QWidget* buzzerPanel_ = nullptr;
  QSpinBox* buzzerTime_ = nullptr;
  QLabel* buzzerTimeValue_ = nullptr;
  QComboBox* buzzerNote_ = nullptr;
  QLabel* buzzerNoteValue_ = nullptr;
  QWidget* ledPanel_ = nullptr;
  QComboBox* ledColor_ = nullptr;
  QSpinBox* ledTime_ = nullptr;
  QLabel* ledTimeValue_ = nullptr;
  QSpinBox* ledBlink_ = nullptr;
  QLabel* ledBlinkValue_ = nullptr;
  QWidget* carPanel_ = nullptr;
  QComboBox* carMove_ = nullptr;
  QSpinBox* carTime_ = nullptr;
  QLabel* carTimeValue_ = nullptr;
  QSlider* carCurve_ = nullptr;
  QSlider* carSpeed_ = nullptr;
};

}  // namespace kubrio::labs
