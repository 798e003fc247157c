// SPDX-License-Identifier: GPL-3.0-or-later
// Light and dark: the real window in both schemes reads at 4.5:1 on its header, its menu, a lab
// page and the play buttons; the desktop portal's answer (a stand-in on a private bus) decides
// the scheme, however late it comes, and never holds the start-up.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QSignalSpy>
#include <QToolButton>

#include "ShellHarness.h"
#include "fixtures/ChildProcess.h"
#include "fixtures/MissingPeer.h"
#include "fixtures/PaintedContrast.h"
#include "labs/LabWidgets.h"
#include "link/fixtures/ConnectivityNmMock.h"
#include "shell/ClassroomStyle.h"
#include "shell/ColorSchemePortal.h"

namespace kubrio::test {
namespace {

using shell::ClassroomStyle;
using Scheme = shell::ColorSchemePortal::Scheme;

QApplication& application() { return *qobject_cast<QApplication*>(QCoreApplication::instance()); }

// The place of `w` in a picture of its window.
QRect inWindow(QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

// Every named part of the window that holds a text or an icon, and where to look in it.
struct Part {
  const char* name;
  QMargins inset = QMargins(2, 2, 2, 2);
};

class SchemeWindowTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { ClassroomStyle::apply(application()); }
  void TearDown() override { ClassroomStyle::setDark(application(), false); }
};

TEST_P(SchemeWindowTest, EveryTextReads) {
  const bool dark = GetParam();
  ClassroomStyle::setDark(application(), dark);
  ASSERT_EQ(ClassroomStyle::isDark(QApplication::palette()), dark);
  ShellHarness h;
  h.main->resize(493, 816);
  h.show();

  // With KUBRIO_SCHEME_SHOTS naming a folder, the pictures measured are kept there to be seen.
  const QString shots = qEnvironmentVariable("KUBRIO_SCHEME_SHOTS");
  const auto look = [&](QWidget* window, const char* page, std::initializer_list<Part> parts) {
    const QImage shot = window->grab().toImage();
    if (!shots.isEmpty())
      shot.save(QStringLiteral("%1/%2-%3.png")
                    .arg(shots, QLatin1String(page),
                         dark ? QStringLiteral("dark") : QStringLiteral("light")));
    for (const Part& p : parts) {
      auto* w = window->findChild<QWidget*>(QLatin1String(p.name));
      ASSERT_NE(w, nullptr) << p.name;
      if (!w->isVisible()) continue;
      EXPECT_GE(paintedContrast(shot, inWindow(w) - p.inset), ClassroomStyle::kMinContrast)
          << (dark ? "dark, " : "light, ") << page << ", " << p.name;
    }
  };
  // The header, the status bar, the icons and the menu's rows.
  look(h.main.get(), "menu",
       {{"LabelHorizontal"},
        {"LbVersionInfo"},
        {"LabelStatus"},
        {"BtReload"},
        {"BtSettings"},
        {"LVMenu", QMargins(0, 0, 20, 0)}});
  // The firmware window, opened by its button.
  auto* reload = h.find<QToolButton>("BtReload");
  QTest::mouseClick(reload, Qt::LeftButton, {}, reload->rect().center());
  QWidget* firmware = h.main->firmwareWindow();
  ASSERT_NE(firmware, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(firmware));
  look(firmware, "firmware",
       {{"LbCatalogueStatus"}, {"BtCheckUpdate"}, {"BtUART"}, {"BtFlashErase"}, {"BtFwSettings"}});
  firmware->close();
  // A lab's events, with its play buttons in green.
  h.enter(h.find("TabLabEvents"), link::KBRIO_LABBUZZER);
  QCoreApplication::processEvents();
  look(h.main.get(), "lab-events",
       {{"BtBack"}, {"LbLabPlayOnce"}, {"LbLabPlayLoop"}, {"LbLabOut"}});
}

INSTANTIATE_TEST_SUITE_P(Schemes, SchemeWindowTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

// The play buttons in both of their colours, in both schemes, enabled or not.
TEST(SchemeButtonTest, PlayButtonsReadInGreenAndRed) {
  ClassroomStyle::apply(application());
  for (bool dark : {false, true}) {
    ClassroomStyle::setDark(application(), dark);
    for (QRgb fill : {labs::kGreen, labs::kRed}) {
      for (bool enabled : {true, false}) {
        labs::RectButton button(QStringLiteral("RctLabPlayOnce"), QStringLiteral("LbLabPlayOnce"),
                                QStringLiteral("PLAY"));
        button.setFill(fill);
        button.setEnabled(enabled);
        QFont big = button.label()->font();
        big.setPointSize(20);
        big.setBold(true);
        button.label()->setFont(big);
        button.resize(200, 60);
        button.show();
        EXPECT_GE(paintedContrast(button, button.rect().adjusted(6, 6, -6, -6)),
                  ClassroomStyle::kMinContrast)
            << (dark ? "dark " : "light ") << std::hex << fill << (enabled ? "" : " disabled");
      }
    }
  }
  ClassroomStyle::setDark(application(), false);
}

// The portal stand-in on a private session bus.
class PortalStandIn {
 public:
  ~PortalStandIn() {
    if (portal_.state() != QProcess::NotRunning) {
      portal_.kill();
      portal_.waitForFinished(5000);
    }
    QDBusConnection::disconnectFromBus(kClient);
  }

  // Empty when it runs, else why not.
  QString start(int scheme, const QString& delay) {
    if (const QString missing = link::testing::NmMock::missingTools(); !missing.isEmpty())
      return missing;
    QString error;
    if (!bus_.startBus(&error)) return error;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
    portal_.setProcessEnvironment(env);
    portal_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    kubrio::testing::endWithTest(portal_);
    portal_.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(KUBRIO_PORTAL_STANDIN), QString::number(scheme), delay});
    if (!portal_.waitForReadyRead(20000)) return QStringLiteral("the stand-in did not start");
    return {};
  }
  QDBusConnection client() { return QDBusConnection::connectToBus(bus_.address(), kClient); }
  void announce(uint scheme) {
    auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                               QStringLiteral("/org/freedesktop/portal/desktop"),
                                               QStringLiteral("org.kubrio.PortalStandIn"),
                                               QStringLiteral("Change"));
    call << scheme;
    const QDBusMessage reply = bus_.control().call(call);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  }

 private:
  static constexpr const char* kClient = "kubrio-portal-client";
  link::testing::NmMock bus_;
  QProcess portal_;
};

struct PortalCase {
  const char* name;
  int scheme;
  QString delay;  // milliseconds, or "never"
  bool takenAtStart;
  std::optional<Scheme> finally;
};

void PrintTo(const PortalCase& c, std::ostream* os) { *os << c.name; }

class PortalTest : public ::testing::TestWithParam<PortalCase> {};

TEST_P(PortalTest, DecidesTheSchemeWithoutHoldingTheStart) {
  const PortalCase& c = GetParam();
  PortalStandIn standIn;
  if (const QString problem = standIn.start(c.scheme, c.delay); !problem.isEmpty())
    KUBRIO_PEER_MISSING(problem.toStdString());
  ClassroomStyle::apply(application());
  shell::ColorSchemePortal portal;
  QObject::connect(&portal, &shell::ColorSchemePortal::schemeChanged, &application(),
                   [](Scheme s) { ClassroomStyle::setDark(application(), s == Scheme::Dark); });
  QSignalSpy changed(&portal, &shell::ColorSchemePortal::schemeChanged);

  QElapsedTimer startUp;
  startUp.start();
  portal.start(standIn.client(), std::chrono::milliseconds(1500));
  // What main() does before the window: take an answer that came, never wait for one.
  if (c.takenAtStart) {
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          portal.settle();
          return portal.scheme().has_value();
        },
        10000));
  } else {
    portal.settle();
    EXPECT_FALSE(portal.scheme().has_value());
    EXPECT_LT(startUp.elapsed(), 500);
  }
  ShellHarness h;
  h.show();
  EXPECT_EQ(ClassroomStyle::isDark(h.main->palette()), c.takenAtStart && c.finally == Scheme::Dark);

  // Then whatever comes: a late answer restyles the window that is up; none leaves it light.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !portal.waiting(); }, 10000));
  EXPECT_EQ(portal.scheme(), c.finally);
  EXPECT_EQ(ClassroomStyle::isDark(h.main->palette()), c.finally == Scheme::Dark);
  auto* title = h.find<QLabel>("LabelHorizontal");
  EXPECT_GE(paintedContrast(h.main->grab().toImage(), inWindow(title)),
            ClassroomStyle::kMinContrast);

  // The desktop changes its mind: the window follows.
  if (c.delay != QLatin1String("never")) {
    const Scheme other = c.finally == Scheme::Dark ? Scheme::Light : Scheme::Dark;
    const int before = changed.count();
    standIn.announce(static_cast<uint>(other));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() > before; }, 10000));
    EXPECT_EQ(portal.scheme(), other);
    EXPECT_EQ(ClassroomStyle::isDark(h.main->palette()), other == Scheme::Dark);
  }
  ClassroomStyle::setDark(application(), false);
}

INSTANTIATE_TEST_SUITE_P(Table, PortalTest,
                         ::testing::Values(PortalCase{"AnswersDark", 1, "0", true, Scheme::Dark},
                                           PortalCase{"AnswersLight", 2, "0", true, Scheme::Light},
                                           PortalCase{"AnswersLate", 1, "700", false, Scheme::Dark},
                                           PortalCase{"NeverAnswers", 1, "never", false,
                                                      std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kubrio::test
