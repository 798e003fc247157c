// SPDX-License-Identifier: GPL-3.0-or-later
// The same steps three ways: worked out by hand, drawn by the path preview, and driven by the
// real kitsim behind `kubrio --simulate` on loopback, at the kit's true timing.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <vector>

#include "fixtures/FrameReceiver.h"
#include "fixtures/KitLinkRig.h"
#include "labs/LabEventsPage.h"
#include "labs/PathCases.h"
#include "labs/PathPreview.h"
#include "link/KitLink.h"
#include "shell/KitSimulator.h"
#include "shell/MainWindow.h"
#include "store/DataModule.h"
#include "store/LabStore.h"

namespace kubrio {
namespace {

using namespace std::chrono_literals;

TEST(PathSimulate, PreviewAndSimulatorEndWhereTheHandSays) {
  QApplication::setQuitOnLastWindowClosed(false);
  const test::PathCase hand = test::pathCases()[3];  // straight, left curve, pause
  const link::KitAddress kit = test::loopbackKit(test::freeLoopbackPort());
  shell::KitSimulator simulator;
  std::vector<QJsonObject> kits;
  QObject::connect(&simulator, &shell::KitSimulator::reported, [&](const QString& line) {
    kits.push_back(QJsonDocument::fromJson(line.toUtf8()).object()[u"kit"].toObject());
  });
  ASSERT_EQ(simulator.start(QStringLiteral(KITSIM_PATH), kit, {QStringLiteral("--mute")}),
            QString());
  ASSERT_TRUE(test::waitUntil([&] { return shell::KitSimulator::isPortTaken(kit); }, 10s));

  QTemporaryDir dir;
  auto db = std::make_unique<store::DataModule>(dir.path().toStdString());
  store::LabStore(*db).addFileWithEvents(link::KBRIO_LABPROG, QStringLiteral("Mão"),
                                         test::eventsOf(hand.steps));
  shell::MainWindowOptions options;
  options.refreshLinkAfterShow = true;
  options.slide = 0ms;
  link::KitLink kitLink(kit, link::Timing{}, nullptr, QStringLiteral("KBRIO-SIM"));
  auto main = std::make_unique<shell::MainWindow>(kitLink, db.get(), options);
  main->show();

  auto* menu = main->findChild<QListWidget*>(QStringLiteral("LVMenu"));
  QListWidgetItem* labProg = menu->item(shell::LAB_PROG);
  menu->scrollToItem(labProg);
  QTest::mouseClick(menu->viewport(), Qt::LeftButton, {}, menu->visualItemRect(labProg).center());
  auto* files = main->findChild<QAbstractItemView*>(QStringLiteral("LVLabFiles"));
  ASSERT_TRUE(test::waitUntil([&] { return files->model()->rowCount() == 1; }, 5s));
  QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                    files->visualRect(files->model()->index(0, 0)).center());
  auto* page = main->findChild<labs::LabEventsPage*>();
  ASSERT_TRUE(test::waitUntil([&] { return !page->loading(); }, 5s));
  auto* preview = main->findChild<labs::PathPreview*>(QStringLiteral("PathPreview"));
  ASSERT_EQ(preview->plan().steps().size(), hand.steps.size());
  EXPECT_NEAR(preview->plan().endPose().x, hand.end.x, 1e-6);
  EXPECT_NEAR(preview->plan().endPose().y, hand.end.y, 1e-6);
  EXPECT_NEAR(preview->plan().endTurnDeg(), hand.endHeadingDeg, 1e-4);

  // The car was in manual mode before the run starts.
  ASSERT_TRUE(test::waitUntil(
      [&] {
        return !kits.empty() && kits.back()[u"car_mode_name"] == QStringLiteral("MCAR_MODE_MANUAL");
      },
      10s));
  QTest::mouseClick(main->findChild<QAbstractButton*>(QStringLiteral("RctLabPlayOnce")),
                    Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return page->busy(); }, 2s));
  ASSERT_TRUE(test::waitUntil([&] { return !page->busy(); }, 20s));
  // The last stop frame left before the run ended; its report follows within moments.
  test::FrameReceiver::pump(300ms);
  const QJsonObject end = kits.back();
  // The frames' arrival jitters by a few milliseconds: a few millimetres at 0.3 m/s.
  EXPECT_NEAR(end[u"x"].toDouble(), hand.end.x, 0.01);
  EXPECT_NEAR(end[u"y"].toDouble(), hand.end.y, 0.01);
  EXPECT_NEAR(end[u"heading_deg"].toDouble(), hand.endHeadingDeg, 2.0);
  EXPECT_EQ(end[u"move_name"], QStringLiteral("PARADO"));

  main.reset();
  simulator.stop();
}

}  // namespace
}  // namespace kubrio
