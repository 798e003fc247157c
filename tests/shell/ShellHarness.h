#pragma once

#include <QApplication>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <memory>
#include <mutex>

#include "fixtures/KitLinkRig.h"
#include "link/Connectivity.h"
#include "link/ControlLoop.h"
#include "link/KitSession.h"
#include "shell/UMain.h"
#include "store/UFormDatabase.h"
#include "widgets/MessageBox.h"

namespace kubrio::test {

// The Wi-Fi network as the test says it is; Raise is the platform's change event.
class FakeNetwork final : public link::TConnectivity {
 public:
  explicit FakeNetwork(QString ssid = {}, QString unavailable = {})
      : ssid_(std::move(ssid)), unavailable_(std::move(unavailable)) {}
  void SetSSID(const QString& ssid) {
    std::lock_guard lock(mutex_);
    ssid_ = ssid;
  }
  QString GetSSID() override {
    if (!unavailable_.isEmpty()) throw link::TConnectivityError("no bus");
    std::lock_guard lock(mutex_);
    return ssid_;
  }
  QString GetIPAddress() override { return QStringLiteral("192.168.4.2"); }
  QString GetMacAddress() override { return QStringLiteral("02-00-00-00-00-01"); }
  bool IsConnectedToInternet() override { return false; }
  QString UnavailableReason() const override { return unavailable_; }
  void Raise(bool internet) { RaiseConnectivityChange(internet); }

 private:
  std::mutex mutex_;
  QString ssid_;
  const QString unavailable_;
};

// A real main screen on the offscreen platform: kit on a loopback receiver, any local port,
// scaled timing, no page slide, a database in a temporary folder, messages collected.
struct ShellHarness {
  explicit ShellHarness(QString ssid = {}, link::Timing timing = link::Timing::Scaled(0.05),
                        QString unavailable = {}) {
    QApplication::setQuitOnLastWindowClosed(false);
    auto net = std::make_unique<FakeNetwork>(std::move(ssid), std::move(unavailable));
    network = net.get();
    shell::TFMainOptions options;
    options.kit = LoopbackKit(kit.Port());
    options.timing = timing;
    options.platform = std::move(net);
    options.slide = std::chrono::milliseconds(0);
    main = std::make_unique<shell::TFMain>(std::move(options));
    db = std::make_unique<store::TDMdatabase>(dir.path().toStdString());
    main->AttachDataModule(db.get());
  }
  ~ShellHarness() {
    main.reset();
    db.reset();
  }

  // The first window of a process also makes the application active, which reads the network
  // again: that happens here, before the test looks.
  void Show() {
    main->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
  link::KitSession& S() { return main->Session(); }
  template <typename T = QWidget>
  T* Find(const char* name) {
    return main->findChild<T*>(QString::fromLatin1(name));
  }
  // Link up or down through the platform's change event.
  void Network(const QString& ssid) {
    network->SetSSID(ssid);
    network->Raise(true);
  }
  // What a loader does to the frame: the activity, then its page.
  void Enter(QWidget* page, link::enKBrioContext modulo) {
    S().moduloAtivo = modulo;
    if (page == Find("TabMenuSwitch")) {
      main->SetActivityBars(modulo != link::KBRIO_LABMOTOR);
      main->ShowActivityPage();
    } else if (page == Find("TabLabFiles")) {
      main->ChangeTabLabFiles();
    } else if (page == Find("TabLabEvents")) {
      main->ShowLabEventsPage();
    }
  }
  // A key as the desktop hands it to a window: through the platform to the window, which gives
  // it to its focus widget. Press or release, auto-repeated or not.
  static void Key(QWindow* window, QEvent::Type type, Qt::Key key, const QString& text = {},
                  bool autoRepeat = false) {
    qt_handleKeyEvent(window, type, key, Qt::NoModifier, text, autoRepeat);
    QCoreApplication::processEvents();
  }
  // A key pressed and released on the main window.
  void KeyClick(Qt::Key key, const QString& text = {}) {
    Key(main->windowHandle(), QEvent::KeyPress, key, text);
    Key(main->windowHandle(), QEvent::KeyRelease, key, text);
  }
  // Waits for n control-loop ticks.
  bool Ticks(int n) {
    QSignalSpy spy(&main->Loop(), &link::ControlLoop::Ticked);
    return QTest::qWaitFor([&] { return spy.count() >= n; }, 5000);
  }

  FrameReceiver kit;
  QTemporaryDir dir;
  FakeNetwork* network = nullptr;
  QStringList messages;
  widgets::ScopedMessageHandler handler{
      [this](QWidget*, const QString& text) { messages << text; }};
  std::unique_ptr<shell::TFMain> main;
  std::unique_ptr<store::TDMdatabase> db;
};

}  // namespace kubrio::test
