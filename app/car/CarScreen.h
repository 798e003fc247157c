#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "link/Timing.h"

class QKeyEvent;
class QWidget;

namespace kubrio::link {
class KitSession;
class KitEndpoint;
}  // namespace kubrio::link

namespace kubrio::car {

class CarController;

// What the car screens need from the main screen frame; bound by the shell.
struct CarShellHooks {
  // true: a car activity owns the window (top bar and status bar hidden, side panel shown);
  // false: the menu-style bars (top bar shown, status bar hidden, side panel hidden) of the
  // motor lab and the lab pages. The shell restores the menu bars itself when leaving.
  std::function<void(bool carBars)> setActivityBars;
  std::function<void(bool visible)> SetMenuListVisible;  // LVMenu
  std::function<void()> showActivityPage;                // TabMain -> TabMenuSwitch, direct
  std::function<void(const QString&)> showMessage;       // modal message box
  std::function<int()> MainLayoutHeight;                 // LayoutMain's height
  // True when the kit link is up; otherwise shows "Conecte-se em seu Kubrio primeiro!" (modal)
  // and answers false.
  std::function<bool()> kitLinkGuard;
};

// The car activities' side of the main screen: the activity page TabMenuSwitch with its switch
// rows, the pad area LayoutAcel, the arm and claw area LytCarExp, the motor speed area
// LytLabMotorVel, and the car controller that the control loop ticks (published as
// session.Car). Handlers keep their names (loadCar, showMenuPad, swCarStartSwitch, ...).
class CarScreen : public QObject {
  Q_OBJECT
 public:
  CarScreen(link::KitSession& session, link::KitEndpoint& endpoint, const link::Timing& timing,
            CarShellHooks hooks, QObject* parent = nullptr);
  ~CarScreen() override;

  // Widgets the shell places into its layout (the shell takes Qt ownership).
  QWidget* activityPage();    // content of TabMenuSwitch
  QWidget* padArea();         // LayoutAcel
  QWidget* explorerArea();    // LytCarExp
  QWidget* motorSpeedArea();  // LytLabMotorVel

  // Menu selection, before any loader: hide the optional rows, start switch off, rows follow.
  void prepareForEntry();
  void loadCar(int tipo);  // MenuEntry 0..4
  void loadLabMotor();
  void showMenuPad(bool menu, bool pad);
  void updateCarStartRows();
  // tabMainChange on the activity page: the claw switch goes off.
  void activityPageShown();
  // leaveActivity: speed slider enabled again.
  void restoreAfterLeave();
  // Programmed-car lab entry: a fresh controller in manual mode.
  void newCarForLab();
  // Exit of the current controller (leaveActivity).
  void exitCar();
  CarController* car() const;

  // Keyboard: formKeyDown for digit keys (true when the key was a driving key); any key
  // release clears the key move. releaseAllInputs: the window lost focus or activation.
  bool formKeyDown(QKeyEvent* event);
  void keyReleased();
  void releaseAllInputs();
  void setCarCtrlTouch(bool en);

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace kubrio::car
