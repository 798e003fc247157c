// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QListWidget>
#include <QSettings>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <memory>
#include <mutex>

#include "fixtures/KitLinkRig.h"
#include "link/ControlLoop.h"
#include "link/KitLink.h"
#include "link/KitSession.h"
#include "link/NetworkBackend.h"
#include "link/SettingsKeys.h"
#include "shell/MainWindow.h"
#include "store/DataModule.h"
#include "widgets/MessageBox.h"

namespace kubrio::test {

// The Wi-Fi network as the test says it is; Raise is the platform's change event.
class FakeNetwork final : public link::NetworkBackend {
 public:
  explicit FakeNetwork(QString ssid = {}, QString unavailable = {})
      : ssid_(std::move(ssid)), unavailable_(std::move(unavailable)) {}
  void setSSID(const QString& ssid) {
    std::lock_guard lock(mutex_);
    ssid_ = ssid;
  }
  QString getSSID() override {
    if (!unavailable_.isEmpty()) throw link::ConnectivityError("no bus");
    std::lock_guard lock(mutex_);
    return ssid_;
  }
  QString getIPAddress() override { return QStringLiteral("192.168.4.2"); }
  QString getMacAddress() override { return QStringLiteral("02-00-00-00-00-01"); }
  bool isConnectedToInternet() override { return false; }
  QString unavailableReason() const override { return unavailable_; }
  void raise(bool internet) { raiseConnectivityChange(internet); }

 private:
  std::mutex mutex_;
  QString ssid_;
  const QString unavailable_;
};

// A real main screen on the offscreen platform: kit on a loopback receiver, any local port,
// scaled timing, no page slide, a database in a temporary folder, messages collected.
struct ShellHarness {
  explicit ShellHarness(QString ssid = {}, link::Timing timing = link::Timing::scaled(0.05),
                        QString unavailable = {}) {
    QApplication::setQuitOnLastWindowClosed(false);
    // Each test starts as a first run: no window size kept from a test before it.
    QSettings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
              QCoreApplication::applicationName())
        .remove(QLatin1String(settings::kWindowGeometry));
    auto net = std::make_unique<FakeNetwork>(std::move(ssid), std::move(unavailable));
    network = net.get();
    link = std::make_unique<link::KitLink>(loopbackKit(kit.port()), timing, std::move(net));
    useDataModule(std::make_unique<store::DataModule>(dir.path().toStdString()));
  }
  ~ShellHarness() {
    main.reset();
    db.reset();
  }

  // A new main screen over this data module, as main() makes one: the module first.
  void useDataModule(std::unique_ptr<store::DataModule> module) {
    main.reset();
    db = std::move(module);
    shell::MainWindowOptions options;
    options.slide = std::chrono::milliseconds(0);
    main = std::make_unique<shell::MainWindow>(*link, db.get(), options);
  }

  // The first window of a process also makes the application active, which reads the network
  // again: that happens here, before the test looks.
  void show() {
    main->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
  link::KitSession& S() { return main->session(); }
  template <typename T = QWidget>
  T* find(const char* name) {
    return main->findChild<T*>(QString::fromLatin1(name));
  }
  // Link up or down through the platform's change event.
  void setNetwork(const QString& ssid) {
    network->setSSID(ssid);
    network->raise(true);
  }
  // What a loader does to the frame: the activity, then its page (built on first use, as the
  // menu's entries build it).
  void enter(QWidget* page, link::KitContext activity) {
    S().activity = activity;
    if (page == find("TabMenuSwitch")) {
      main->carPage();
      main->setActivityBars(activity != link::KBRIO_LABMOTOR);
      main->showActivityPage();
    } else if (page == find("TabLabFiles")) {
      main->labFiles();
      main->changeTabLabFiles();
    } else if (page == find("TabLabEvents")) {
      main->labEvents();
      main->showLabEventsPage();
    }
  }
  // The user's click on a menu item, where the list shows it: scrolled into view first, as on a
  // short screen the user scrolls to it.
  void clickMenuItem(int row) {
    auto* menu = find<QListWidget>("LVMenu");
    QListWidgetItem* item = menu->item(row);
    menu->scrollToItem(item);
    QTest::mouseClick(menu->viewport(), Qt::LeftButton, Qt::NoModifier,
                      menu->visualItemRect(item).center());
    QCoreApplication::processEvents();
  }
  // A key as the desktop hands it to a window: through the platform to the window, which gives
  // it to its focus widget. Press or release, auto-repeated or not.
  static void sendKey(QWindow* window, QEvent::Type type, Qt::Key key, const QString& text = {},
                      bool autoRepeat = false) {
    qt_handleKeyEvent(window, type, key, Qt::NoModifier, text, autoRepeat);
    QCoreApplication::processEvents();
  }
  // A key pressed and released on the main window.
  void keyClick(Qt::Key key, const QString& text = {}) {
    sendKey(main->windowHandle(), QEvent::KeyPress, key, text);
    sendKey(main->windowHandle(), QEvent::KeyRelease, key, text);
  }
  // Waits for n control-loop ticks.
  bool ticks(int n) {
    QSignalSpy spy(&main->loop(), &link::ControlLoop::ticked);
    return QTest::qWaitFor([&] { return spy.count() >= n; }, 5000);
  }

  FrameReceiver kit;
  QTemporaryDir dir;
  FakeNetwork* network = nullptr;
  QStringList messages;
  widgets::ScopedMessageHandler handler{
      [this](QWidget*, const QString& text) { messages << text; }};
  std::unique_ptr<link::KitLink> link;
  std::unique_ptr<store::DataModule> db;
  std::unique_ptr<shell::MainWindow> main;
};

}  // namespace kubrio::test
