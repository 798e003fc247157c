// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "car/CarController.h"
#include "car/KeyMoves.h"
#include "drive/DriveRecorder.h"
#include "link/Timing.h"

class QKeyEvent;
class QPushButton;
class QVBoxLayout;
class QTimer;

namespace kubrio::link {
class ControlLoop;
class KitSession;
}  // namespace kubrio::link

namespace kubrio::widgets {
class Switch;
}

namespace kubrio::car {

class ArmPanel;
class MotorPanel;
class PadPanel;
class SwitchRow;

// The car activities' page, TabMenuSwitch's content: top to bottom the pad, arm and motor
// panels (each shown by the activity that uses it) and the switch rows LytMenuSwitchMain. It
// owns its panels and the car controller that the control loop ticks (published as
// session.carTarget), and pushes what the user does into the controller. The main window hosts
// the page and answers its requests.
class CarActivityPage : public QWidget {
  Q_OBJECT
 public:
  CarActivityPage(link::KitSession& session, link::ControlLoop& loop, const link::Timing& timing,
                  QWidget* parent = nullptr);
  ~CarActivityPage() override;

  // Menu selection, before any activity: hide the optional rows, start switch off, rows follow.
  void prepareForEntry();
  void enterCarActivity(int menuEntry);  // MenuEntry 0..4
  void enterMotorLab();
  // The menu list (through the window) and the pad shown or hidden; the motion view idle.
  void showMenuAndPad(bool menu, bool pad);
  // The activity page became the current page: the claw switch goes off.
  void onPageShown();
  // Leaving an activity for the menu: every panel hidden, the menu list back, the speed slider
  // enabled again, and the car of a car activity (the programmed-car lab's too) stopped.
  void leaveActivity();
  // Programmed-car lab entry: a fresh controller in manual mode.
  void newCarForLab();
  CarController* controller() const { return car_.get(); }

  // Keyboard: a number key drives (true when the key was a driving key); any key release ends
  // keyboard driving. releaseAllInputs: the window lost focus or activation.
  bool keyPressed(const QKeyEvent* event);
  void keyReleased();
  void releaseAllInputs();
  // true: the pad's buttons; false: the motion view.
  void showTouchPad(bool buttons);

 signals:
  void messageRequested(const QString& text);
  // true: a car activity owns the window (top bar and status bar hidden, side panel shown);
  // false: the menu-style bars of the motor lab. The window restores the menu bars itself when
  // leaving.
  void barsRequested(bool carBars);
  void menuListVisibilityRequested(bool visible);  // LVMenu
  void activityPageRequested();                    // TabMain -> TabMenuSwitch, direct
  // "Parar gravação": what the user drove since "Gravar percurso", as programmed-car steps.
  void driveRecorded(const std::vector<drive::RecordedStep>& steps);

 private:
  void buildRows();
  // The rows an activity shows for itself; every other row stays.
  std::array<SwitchRow*, 7> optionalRows() const;
  void connectInputs();
  void newCar(CarType type);
  void enter(int menuEntry);
  void enterFollower(int menuEntry);
  void buildPanels();
  void fitPanelsToWindow();
  void updateStartDependentRows();
  // The pad's input into the car; the pad comes back whenever it drives.
  void pushInputs();
  void showPadWhileItDrives();

  void onStartToggled(bool on);
  void onClawToggled(bool on);
  void onIntelligentToggled(bool on);
  void onSensorToggled(bool on);
  void onFollowToggled(bool reject);
  void onDualToggled(bool dual);
  void onDirectionToggled(bool counterClockwise);
  // "Gravar percurso" in the Explorer: watches the drive packet, sends nothing itself.
  void buildRecording(QWidget* column, QVBoxLayout* rows);
  void onRecordClicked();
  void endRecording();

  link::KitSession& session_;
  link::Timing timing_;
  PadPanel* pad_ = nullptr;
  ArmPanel* arm_ = nullptr;
  MotorPanel* motor_ = nullptr;
  std::unique_ptr<CarController> car_;
  KeyMoves keys_;
  SensorKind sensorKind_ = SENSE_CAR_IRD;  // of the last follower entered

  SwitchRow *startRow_, *touchRow_, *clawRow_, *intelligentRow_, *sensorRow_, *followRow_,
      *dualRow_, *directionRow_;
  widgets::Switch *start_, *touch_, *claw_, *intelligent_, *sensor_, *follow_, *dual_, *direction_;
  QTimer* startReset_ = nullptr;  // turns the start switch back off after the no-kit message
  QPushButton* record_ = nullptr;
  QElapsedTimer recordClock_;
  std::unique_ptr<drive::DriveRecorder> recorder_;
};

}  // namespace kubrio::car
