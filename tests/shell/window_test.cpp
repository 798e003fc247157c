// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as built and first shown: names, bars, menu, version, firmware window,
// failures at show and the kit-link guard.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QStackedWidget>
#include <QToolButton>
#include <QUdpSocket>

#include "ShellHarness.h"

namespace kubrio::test {
namespace {

TEST(WindowTest, FrameAsFirstShown) {
  ShellHarness h;
  h.show();
  EXPECT_EQ(h.main->windowTitle(), QStringLiteral("Kubrio"));
  // The drawn 493 x 816 where the screen has room for it, else smaller (screen_test.cpp).
  EXPECT_LE(h.main->width(), 493);
  EXPECT_LE(h.main->height(), 816);
  EXPECT_TRUE(h.main->screen()->availableGeometry().contains(h.main->frameGeometry()));
  EXPECT_LT(h.main->width(), h.main->height());

  // The pad, arm and motor areas come with the car page (ActivityAreasShowInTheWindow).
  for (const char* name :
       {"LayoutMain",    "PanelHorizontal", "BtBack",     "LabelHorizontal", "LbVersionInfo",
        "BtReload",      "BtSettings",      "ToolBarCmd", "LabelStatus",     "PanelVertical",
        "LabelVertical", "BtBack2",         "TabMain",    "TabMenu",         "TabMenuSwitch",
        "TabLabFiles",   "TabLabEvents",    "LVMenu",     "LayoutMessage",   "PanelMessage",
        "LabelMessage",  "ButtonMessage"}) {
    EXPECT_NE(h.find(name), nullptr) << name;
  }
  auto visible = [&](const char* name) { return h.find(name)->isVisible(); };
  EXPECT_TRUE(visible("PanelHorizontal"));
  EXPECT_TRUE(visible("ToolBarCmd"));
  EXPECT_TRUE(visible("LVMenu"));
  for (const char* hidden : {"LayoutMessage", "PanelVertical", "BtBack"})
    EXPECT_FALSE(visible(hidden)) << hidden;
  EXPECT_EQ(h.main->currentPage(), h.find("TabMenu"));
  EXPECT_EQ(h.main->focusWidget(), h.find("LVMenu"));
  EXPECT_EQ(h.find<QLabel>("LabelStatus")->text(), QStringLiteral("Desconectado"));
  EXPECT_EQ(h.find<QLabel>("LbVersionInfo")->text(), QStringLiteral("Versão: 1.0.2.0"));
  EXPECT_FALSE(h.find<QLabel>("LabelHorizontal")->text().isEmpty());
  EXPECT_EQ(h.S().activity, link::KBRIO_RESERVED);
  EXPECT_TRUE(h.messages.isEmpty()) << h.messages.join(QLatin1Char('|')).toStdString();
}

TEST(WindowTest, MenuListsNineItemsInOrder) {
  ShellHarness h;
  h.show();
  const std::pair<const char*, const char*> expected[] = {
      {"EXPLORADOR", "Explorador"},      {"INTELIGENTE", "Inteligente"}, {"SUMO", "Sumo"},
      {"SEGUIDOR DE LINHA", "InfraRed"}, {"SEGUIDOR DE LUZ", "LDR"},     {"LAB MOTOR", "LabMotor"},
      {"LAB BUZZER", "Board"},           {"LAB LED", "Board"},           {"LAB PROG CAR", "Prog"}};
  auto* menu = h.find<QListWidget>("LVMenu");
  h.main->buildMenu();  // building again gives the same list
  ASSERT_EQ(menu->count(), 9);
  for (int i = 0; i < 9; ++i) {
    QListWidgetItem* item = menu->item(i);
    EXPECT_EQ(item->text(), QString::fromLatin1(expected[i].first));
    EXPECT_EQ(item->data(Qt::UserRole).toString(), QString::fromLatin1(expected[i].second));
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/icons/%1.svg").arg(expected[i].second)));
    EXPECT_FALSE(item->icon().pixmap(70, 70).isNull()) << expected[i].second;
  }
}

TEST(WindowTest, ReloadOpensTheSameFirmwareWindowModally) {
  ShellHarness h;
  h.show();
  h.find<QToolButton>("BtReload")->click();
  QPointer<QDialog> first = h.main->firmwareWindow();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->objectName(), QStringLiteral("FrmFirmware"));
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->windowModality(), Qt::ApplicationModal);
  first->hide();
  h.find<QToolButton>("BtReload")->click();
  EXPECT_EQ(h.main->firmwareWindow(), first.data());
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(h.S().activity, link::KBRIO_RESERVED);
  first->hide();
}

TEST(WindowTest, GearOpensTheSettingsWithoutWaitingForThem) {
  ShellHarness h;
  h.show();
  h.find<QToolButton>("BtSettings")->click();
  auto* dialog = h.main->findChild<QDialog*>("DlgSettings");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Configurações"));
  dialog->reject();
}

// The car page's areas above its rows: what an activity shows must be on screen inside the
// portrait window, and Back takes it away again.
TEST(WindowTest, ActivityAreasShowInTheWindow) {
  struct Case {
    int item;
    bool claw;  // start switch, then claw switch
    std::vector<const char*> shown;
  };
  const Case cases[] = {
      {0, false, {"LayoutAcel", "BtFrente", "BtTrasDir", "TrackBarSpeed", "TrackBarCurve"}},
      {0, true, {"LytCarExp", "TrackBarSD", "TrackBarAF"}},
      {2, false, {"LayoutAcel", "BtFreEsq", "TrackBarSpeed"}},
      {5, false, {"LytLabMotorVel", "TrackBarVel", "LabelVelMotor"}},
  };
  ShellHarness h;
  h.show();
  h.setNetwork(QStringLiteral("KBRIO-AREAS"));
  for (const Case& c : cases) {
    h.clickMenuItem(c.item);
    if (c.claw) {
      h.find<QAbstractButton>("SwCarStart")->click();
      h.find<QAbstractButton>("SwCarGarra")->click();
    }
    QCoreApplication::processEvents();
    for (const char* name : c.shown)
      EXPECT_TRUE(h.find(name)->isVisible()) << "item " << c.item << ": " << name;
    // Nothing may force the portrait window taller than it is.
    EXPECT_LE(h.main->minimumSizeHint().height(), 816) << "item " << c.item;
    h.keyClick(Qt::Key_Escape);
    ASSERT_EQ(h.main->currentPage(), h.find("TabMenu"));
    for (const char* name : {"LayoutAcel", "LytCarExp", "LytLabMotorVel"})
      EXPECT_FALSE(h.find(name)->isVisible()) << "item " << c.item << " left: " << name;
  }
}

// Keys go where the focus is: each page change hands it to the new page, so a keyboard user
// goes from the menu into an activity and back and on to the next item.
TEST(WindowTest, FocusFollowsThePage) {
  ShellHarness h;
  h.show();
  auto* menu = h.find<QListWidget>("LVMenu");
  auto keyToFocus = [&](Qt::Key key) {
    ASSERT_NE(h.main->focusWidget(), nullptr);
    h.keyClick(key);  // the window hands it to the focus widget
  };
  menu->setCurrentRow(3);
  menu->setFocus();
  keyToFocus(Qt::Key_Return);
  ASSERT_EQ(h.main->currentPage(), h.find("TabMenuSwitch"));
  EXPECT_EQ(h.main->focusWidget(), h.find("SwCarStart"));
  keyToFocus(Qt::Key_Escape);
  ASSERT_EQ(h.main->currentPage(), h.find("TabMenu"));
  EXPECT_EQ(h.main->focusWidget(), menu);
  keyToFocus(Qt::Key_Down);
  keyToFocus(Qt::Key_Return);
  EXPECT_EQ(h.S().activity, link::KBRIO_SENSECAR);
  // The light follower, the item below.
  EXPECT_EQ(h.find<QLabel>("LbSenseMode")->text(), QStringLiteral("Segue luz"));
  keyToFocus(Qt::Key_Escape);
  keyToFocus(Qt::Key_Down);
  keyToFocus(Qt::Key_Return);
  EXPECT_EQ(h.S().activity, link::KBRIO_LABMOTOR);
}

// A data folder that cannot be made: the message with its text, and the menu still shown.
TEST(WindowTest, DatabaseErrorAtShow) {
  ShellHarness h;
  QFile blocker(h.dir.filePath(QStringLiteral("notAFolder")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  h.useDataModule(std::make_unique<store::DataModule>(blocker.fileName().toStdString()));
  store::DataModule* broken = h.db.get();
  ASSERT_FALSE(broken->hasDatabase());
  h.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !h.messages.isEmpty(); }, 2000));
  EXPECT_EQ(h.messages.front(), QString::fromStdString(broken->startupError()));
  EXPECT_EQ(h.find<QListWidget>("LVMenu")->count(), 9);
  EXPECT_EQ(h.find<QLabel>("LabelStatus")->text(), QStringLiteral("Desconectado"));
  EXPECT_FALSE(h.S().linkUp());
  h.main.reset();
}

TEST(WindowTest, kitLinkGuard) {
  ShellHarness h;
  h.show();
  EXPECT_FALSE(h.main->kitLinkGuard());
  ASSERT_EQ(h.messages, QStringList{QStringLiteral("Conecte-se em seu Kubrio primeiro!")});
  h.setNetwork(QStringLiteral("KBRIO-G"));
  EXPECT_TRUE(h.main->kitLinkGuard());
  EXPECT_EQ(h.messages.size(), 1);
}

// The local port held by another program: the window says so in Portuguese, what happens and
// what to do, with the system's own words only after that, and the frames leave by another port.
TEST(WindowTest, BusyLocalPortIsToldInPortuguese) {
  QUdpSocket holder;
  ASSERT_TRUE(holder.bind(QHostAddress(QHostAddress::LocalHost), 0));
  const quint16 held = holder.localPort();
  ShellHarness h;
  h.main.reset();
  link::KitAddress kit = loopbackKit(h.kit.port());
  kit.bindPort = held;
  h.link = std::make_unique<link::KitLink>(kit, link::Timing::scaled(0.05),
                                           std::make_unique<FakeNetwork>());
  h.useDataModule(std::make_unique<store::DataModule>(h.dir.path().toStdString()));
  h.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !h.messages.isEmpty(); }, 2000));
  ASSERT_EQ(h.messages.size(), 1);
  const QString text = h.messages.front();
  const QString from = QString::number(h.main->udpSrv().localPort());
  EXPECT_NE(h.main->udpSrv().localPort(), held);
  EXPECT_TRUE(text.startsWith(
      QStringLiteral("A porta UDP %1 já está em uso por outro programa (talvez outra cópia do "
                     "Kubrio). Os comandos serão enviados pela porta %2. Feche o outro programa e "
                     "abra o Kubrio de novo, ou escolha outra porta local nas Configurações. (")
          .arg(held)
          .arg(from)))
      << text.toStdString();
  EXPECT_TRUE(text.endsWith(QLatin1Char(')'))) << text.toStdString();
}

// Wi-Fi that cannot be observed: said once, kept in the status tooltip, the link stays down.
TEST(WindowTest, UnobservableWifiIsToldOnce) {
  const QString reason = QStringLiteral("NetworkManager não encontrado: Wi-Fi não observável.");
  ShellHarness h(QStringLiteral("KBRIO-X"), link::Timing::scaled(0.05), reason);
  h.show();
  for (int i = 0; i < 3; ++i) {
    h.network->raise(true);
    h.main->appEventHandler(shell::AppEvent::BecameActive);
    h.main->openMenuEntry(9);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return !h.messages.isEmpty(); }, 2000));
  // Every notice was queued during the loop above: delivering what is posted shows them all.
  QCoreApplication::processEvents();
  EXPECT_EQ(h.messages, QStringList{reason});
  EXPECT_EQ(h.find<QLabel>("LabelStatus")->text(), QStringLiteral("Desconectado"));
  EXPECT_EQ(h.find<QLabel>("LabelStatus")->toolTip(), reason);
  EXPECT_FALSE(h.S().linkUp());
}

}  // namespace
}  // namespace kubrio::test
