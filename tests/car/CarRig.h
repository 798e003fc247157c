// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The car activity page on the kit link rig, wired as the main window wires it, with the page's
// requests recorded.

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <string>
#include <vector>

#include "car/ArmPanel.h"
#include "car/CarActivityPage.h"
#include "car/CarController.h"
#include "car/MotorPanel.h"
#include "car/PadPanel.h"
#include "fixtures/KitLinkRig.h"

namespace kubrio::test {

// What a car activity says when the kit is not there.
inline const QString kNoKit = QStringLiteral("Conecte-se em seu Kubrio primeiro!");

struct CarRig : KitLinkRig {
  explicit CarRig(const link::Timing& t = link::Timing::scaled(0.1)) : KitLinkRig(t) {
    page = new car::CarActivityPage(session, loop, timing);
    pad = page->findChild<car::PadPanel*>();
    arm = page->findChild<car::ArmPanel*>();
    motor = page->findChild<car::MotorPanel*>();
    QObject::connect(page, &car::CarActivityPage::barsRequested, [this](bool car) {
      carBars = car;
      if (car) pad->setFixedHeight(300);  // 60% of a 500-high window
    });
    QObject::connect(page, &car::CarActivityPage::menuListVisibilityRequested,
                     [this](bool v) { menuVisible = v; });
    QObject::connect(page, &car::CarActivityPage::activityPageRequested, [this] {
      ++pageShows;
      page->onPageShown();  // the window's page change to the activity page
    });
    QObject::connect(page, &car::CarActivityPage::messageRequested,
                     [this](const QString& text) { messages.push_back(text); });
    auto* col = new QVBoxLayout(&window);
    col->addWidget(page);
    window.resize(480, 900);
    window.show();
  }
  ~CarRig() {
    loop.setLinkState(link::LinkState::Down);
    delete page;
  }

  // The menu's click: rows reset, then the activity of the item (0..4 car, 5 motor lab).
  void menu(int item) {
    page->prepareForEntry();
    if (item == 5)
      page->enterMotorLab();
    else
      page->enterCarActivity(item);
  }

  // The window's leaveActivity for a car activity, ending on the menu page.
  void leave() {
    page->leaveActivity();
    if (session.linkUp()) session.updateActivity();
    session.activity = link::KBRIO_RESERVED;
  }

  // A key that no widget used, as the window hands it to the page, and any key's release.
  bool keyDown(Qt::Key key, const QString& text) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    return page->keyPressed(&e);
  }
  void keyUp() { page->keyReleased(); }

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
  car::PadPanel* pad = nullptr;
  car::ArmPanel* arm = nullptr;
  car::MotorPanel* motor = nullptr;
  car::CarActivityPage* page = nullptr;
  std::vector<QString> messages;
  int pageShows = 0;
  bool menuVisible = true;
  bool carBars = false;
};

}  // namespace kubrio::test
