#pragma once

// A car screen on the kit link rig, wired as the main screen wires it, with the shell's hooks
// recorded.

#include <QAbstractButton>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "car/CarScreen.h"
#include "car/UCar.h"
#include "fixtures/KitLinkRig.h"

namespace kubrio::test {

// What a car activity says when the kit is not there.
inline const QString kNoKit = QStringLiteral("Conecte-se em seu Kubrio primeiro!");

struct CarRig : KitLinkRig {
  explicit CarRig(const link::Timing& t = link::Timing::Scaled(0.1)) : KitLinkRig(t) {
    session.command = 255;  // as FormShow leaves them
    session.last_command = 255;
    car::CarShellHooks hooks;
    hooks.SetActivityBars = [this](bool car) { carBars = car; };
    hooks.SetMenuListVisible = [this](bool v) { menuVisible = v; };
    hooks.ShowActivityPage = [this] {
      ++pageShows;
      screen->ActivityPageShown();  // TabMainChange on the activity page
    };
    hooks.ShowMessage = [this](const QString& text) { messages.push_back(text); };
    hooks.MainLayoutHeight = [] { return 500; };
    screen = std::make_unique<car::CarScreen>(session, endpoint, timing, hooks);
    auto* col = new QVBoxLayout(&window);
    col->addWidget(screen->ActivityPage());
    col->addWidget(screen->PadArea());
    col->addWidget(screen->ExplorerArea());
    col->addWidget(screen->MotorSpeedArea());
    window.resize(480, 900);
    window.show();
  }
  ~CarRig() {
    loop.SetControlLoop(false);
    screen.reset();
  }

  // The menu's click: rows reset, then the loader of the item (0..4 car, 5 motor lab).
  void Menu(int item) {
    screen->PrepareForEntry();
    if (item == 5)
      screen->LoadLabMotor();
    else
      screen->LoadCar(item);
  }

  // The shell's LeaveActivity for a car activity, ending on the menu page.
  void Leave() {
    screen->RestoreAfterLeave();
    screen->ShowMenuPad(true, false);
    screen->ExitCar();
    if (session.EspState == link::ESP_IS_CONNECTED) session.UpdateActivity();
    session.moduloAtivo = link::KBRIO_RESERVED;
  }

  template <typename T = QWidget>
  T* W(const char* name) {
    T* w = window.findChild<T*>(QString::fromLatin1(name));
    if (!w) ADD_FAILURE() << "no widget " << name;
    return w;
  }
  QAbstractButton* Sw(const char* name) { return W<QAbstractButton>(name); }
  QString Text(const char* label) { return W<QLabel>(label)->text(); }
  bool Shown(const char* name) { return !W(name)->isHidden(); }

  // Frames other than drive packets, which stream while a car stands.
  Words Modes() const { return Without(Seq(), "drive"); }

  QWidget window;
  std::unique_ptr<car::CarScreen> screen;
  std::vector<QString> messages;
  int pageShows = 0;
  bool menuVisible = true;
  bool carBars = false;
};

}  // namespace kubrio::test
