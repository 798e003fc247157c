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

#include "car/CarController.h"
#include "car/CarScreen.h"
#include "fixtures/KitLinkRig.h"

namespace kubrio::test {

// What a car activity says when the kit is not there.
inline const QString kNoKit = QStringLiteral("Conecte-se em seu Kubrio primeiro!");

struct CarRig : KitLinkRig {
  explicit CarRig(const link::Timing& t = link::Timing::scaled(0.1)) : KitLinkRig(t) {
    session.command = 255;  // as formShow leaves them
    session.last_command = 255;
    car::CarShellHooks hooks;
    hooks.setActivityBars = [this](bool car) { carBars = car; };
    hooks.SetMenuListVisible = [this](bool v) { menuVisible = v; };
    hooks.showActivityPage = [this] {
      ++pageShows;
      screen->activityPageShown();  // tabMainChange on the activity page
    };
    hooks.showMessage = [this](const QString& text) { messages.push_back(text); };
    hooks.MainLayoutHeight = [] { return 500; };
    screen = std::make_unique<car::CarScreen>(session, endpoint, timing, hooks);
    auto* col = new QVBoxLayout(&window);
    col->addWidget(screen->activityPage());
    col->addWidget(screen->padArea());
    col->addWidget(screen->explorerArea());
    col->addWidget(screen->motorSpeedArea());
    window.resize(480, 900);
    window.show();
  }
  ~CarRig() {
    loop.setLinkState(link::LinkState::Down);
    screen.reset();
  }

  // The menu's click: rows reset, then the loader of the item (0..4 car, 5 motor lab).
  void menu(int item) {
    screen->prepareForEntry();
    if (item == 5)
      screen->loadLabMotor();
    else
      screen->loadCar(item);
  }

  // The shell's leaveActivity for a car activity, ending on the menu page.
  void leave() {
    screen->restoreAfterLeave();
    screen->showMenuPad(true, false);
    screen->exitCar();
    if (session.linkTaken()) session.updateActivity();
    session.moduloAtivo = link::KBRIO_RESERVED;
  }

  template <typename T = QWidget>
  T* W(const char* name) {
    T* w = window.findChild<T*>(QString::fromLatin1(name));
    if (!w) ADD_FAILURE() << "no widget " << name;
    return w;
  }
  QAbstractButton* sw(const char* name) { return W<QAbstractButton>(name); }
  QString text(const char* label) { return W<QLabel>(label)->text(); }
  bool shown(const char* name) { return !W(name)->isHidden(); }

  // Frames other than drive packets, which stream while a car stands.
  Words modes() const { return without(Seq(), "drive"); }

  QWidget window;
  std::unique_ptr<car::CarScreen> screen;
  std::vector<QString> messages;
  int pageShows = 0;
  bool menuVisible = true;
  bool carBars = false;
};

}  // namespace kubrio::test
