#pragma once

// A car screen wired as the main screen wires it: session, loopback endpoint, paced sender and
// control loop, with the shell's hooks recorded. Frames are decoded from a loopback receiver.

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
#include "fixtures/FrameReceiver.h"
#include "link/ControlLoop.h"
#include "link/FrameSender.h"
#include "link/KitEndpoint.h"
#include "link/KitSession.h"

namespace kubrio::test {

// One frame in words: "ctx 1", "stop", "mode 2", "drive 2 100 100", "claw 90 200", "arm 90 90".
inline std::string Describe(const std::vector<uint8_t>& b) {
  auto u16 = [&](int i) { return std::to_string(b[i] | (b[i + 1] << 8)); };
  auto i32 = [&](int i) {
    return std::to_string(static_cast<int32_t>(b[i] | (b[i + 1] << 8) | (b[i + 2] << 16) |
                                               (uint32_t(b[i + 3]) << 24)));
  };
  if (b.size() != 12) return "bad size";
  const int cmd = b[0], sub = b[1];
  if (cmd == link::CMD_CONTEXT) return "ctx " + std::to_string(b[2]);
  if (cmd == link::CMD_CAR && sub == link::CAR_SUB_STOP) return "stop";
  if (cmd == link::CMD_CAR && sub == link::CAR_SUB_MODE) return "mode " + std::to_string(b[2]);
  if (cmd == link::CMD_CAR && sub == link::CAR_SUB_DRIVE)
    return "drive " + u16(2) + " " + u16(4) + " " + u16(6);
  if (cmd == link::CMD_SERVO)
    return std::string(sub == link::SERVO_SUB_CLAW ? "claw " : "arm ") + i32(2) + " " + i32(6);
  return "cmd " + std::to_string(cmd) + "/" + std::to_string(sub);
}

inline bool IsDrive(const std::string& s) { return s.rfind("drive", 0) == 0; }

struct CarRig {
  explicit CarRig(const link::Timing& t = link::Timing::Scaled(0.1))
      : timing(t),
        endpoint(Address(rx.Port())),
        sender(endpoint, timing.framePause),
        session(sender),
        loop(session, sender, timing) {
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

  static link::KitAddress Address(uint16_t port) {
    link::KitAddress a;
    a.host = QHostAddress(QHostAddress::LocalHost);
    a.port = port;
    a.bindHost = QHostAddress(QHostAddress::LocalHost);
    a.bindPort = 0;
    return a;
  }

  void LinkUp() {
    session.SendCmd = true;
    session.EspState = link::ESP_IS_CONNECTED;
    loop.SetControlLoop(true);
  }
  void LinkDown() {
    session.SendCmd = false;
    session.EspState = link::ESP_IS_NOT_CONNECTED;
    loop.SetControlLoop(false);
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

  std::vector<std::string> Seq() const {
    std::vector<std::string> out;
    for (const auto& f : rx.Frames()) out.push_back(Describe(f.bytes));
    return out;
  }
  // Frames other than drive packets, which stream while a car stands.
  std::vector<std::string> Modes() const {
    std::vector<std::string> out;
    for (auto& s : Seq())
      if (!IsDrive(s)) out.push_back(s);
    return out;
  }
  bool SawInOrder(const std::vector<std::string>& want) const {
    auto seq = Seq();
    std::size_t i = 0;
    for (const auto& s : seq)
      if (i < want.size() && s == want[i]) ++i;
    return i == want.size();
  }
  // Waits until `want` has arrived as a subsequence, the event loop running.
  bool WaitInOrder(const std::vector<std::string>& want,
                   std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    QDeadlineTimer deadline(timeout);
    while (!SawInOrder(want)) {
      if (deadline.hasExpired()) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
  }
  // Lets the loop run, then forgets what arrived, so a step starts from a quiet point.
  void Settle(std::chrono::milliseconds d) {
    FrameReceiver::Pump(d);
    rx.Clear();
  }

  FrameReceiver rx;
  link::Timing timing;
  link::KitEndpoint endpoint;
  link::PacedSender sender;
  link::KitSession session;
  link::ControlLoop loop;
  QWidget window;
  std::unique_ptr<car::CarScreen> screen;
  std::vector<QString> messages;
  int pageShows = 0;
  bool menuVisible = true;
  bool carBars = false;
};

}  // namespace kubrio::test
