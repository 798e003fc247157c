// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "firmware/FirmwareCatalogue.h"
#include "firmware/FirmwareWindow.h"
#include "firmware/RestClient.h"
#include "firmware/Settings.h"
#include "firmware/fixtures/HttpsTestServer.h"
#include "firmware/fixtures/RowOrder.h"
#include "store/DataModule.h"

using namespace kubrio::firmware;
using kubrio::test::HttpRequest;
using kubrio::test::HttpResponse;
using kubrio::test::HttpsTestServer;
using kubrio::test::TestPki;

namespace {

const QByteArray kAppKey = "7e2f4a90-1c3d-4b5e-8f6a-9b0c1d2e3f4a";

// The firmware window over a work folder and a loopback catalogue server.
class StatusLine : public ::testing::TestWithParam<bool> {
 protected:
  // The database opens inside the temporary folder, so work has to be declared, and thereby built,
  // before database.
  StatusLine() : database(std::filesystem::path(work.path().toStdString())) {
    kubrio::testing::applyRowOrder(database, GetParam());
    configure([this](FirmwareSettings& s) {
      s.catalogueHost = server.origin();
      s.apiKey = "0b6c1c52-3a4e-4c1e-9d7a-5f2e8c1d0a11";
      s.appKey = QString::fromLatin1(kAppKey);
      s.testCaFile = TestPki::instance().caFile();
    });
    server.route("/fw/kit.bin", [](const HttpRequest&) { return HttpResponse{200, "KIT"}; });
  }

  // Loads, changes and saves, so fields the callback does not touch keep their values. Later cases
  // call this with the window already open and expect the next check to use the new settings.
  static void configure(const std::function<void(FirmwareSettings&)>& change) {
    FirmwareSettings settings = FirmwareSettings::load();
    change(settings);
    settings.save();
  }

  void serveCatalogue(const QByteArray& firmwares) {
    // The answer repeats the configured application key next to the firmware list.
    const QByteArray answer = "{\"appkey\":\"" + kAppKey + "\",\"firmwares\":" + firmwares + "}";
    serveAnswer({200, answer});
  }
  void serveAnswer(const HttpResponse& response) {
    // The response is captured by value because the route is used long after this call has
    // returned. Serving again replaces the answer for later checks.
    server.route("/kubrio/getFirmwares/", [response](const HttpRequest&) { return response; });
  }
  // A list with one firmware. Only kit.bin has a route, so an entry naming another file passes as
  // a catalogue but its download ends in code 404.
  QByteArray Entry(int version, const QByteArray& file) const {
    return "[{\"brd_model\":3,\"fmw_version\":" + QByteArray::number(version) + ",\"fmw_file\":\"" +
           server.url("/fw/").toLatin1() + file + "\",\"fmw_date\":\"2024-05-01\"}]";
  }

  void open() {
    FirmwareWindowNeeds needs;
    needs.database = &database;
    needs.rest = &rest;
    // The callbacks read the flags at each call, so a case can change them under the open window.
    needs.isKubrioConnection = [this] { return kit; };
    needs.isConnectedToInternet = [this] { return internet; };
    needs.listPorts = [] { return QStringList(); };
    window = std::make_unique<FirmwareWindow>(std::move(needs));
  }

  // The status line after one check, without the time it begins with. A screen reader reads the
  // same text as the line's description.
  QString checkAndRead() {
    auto* status = window->findChild<QLabel*>("LbCatalogueStatus");
    status->clear();
    if (!window->isVisible()) {
      window->show();  // showing checks
    } else {
      QTest::mouseClick(window->findChild<QPushButton*>("BtCheckUpdate"), Qt::LeftButton);
    }
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !status->text().isEmpty() && !window->catalogueCheckRunning(); }, 20000));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(status)->text(QAccessible::Description),
              status->text());
    return status->text().mid(6);
  }

  QTemporaryDir work;
  kubrio::store::DataModule database;
  HttpsTestServer server;
  RestClient rest;
  bool kit = false;
  bool internet = true;
  // Declared last and so destroyed first, as it holds pointers to the database and the REST client
  // above.
  std::unique_ptr<FirmwareWindow> window;
};

}  // namespace

TEST_P(StatusLine, SaysWhatTheLastCheckDid) {
  quint16 closedPort = 0;
  {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    // The system picks a free port, and leaving the block closes it again, so a later connection
    // there finds no listener.
    closedPort = probe.serverPort();
  }
  // The order matters: the case that is already current arranges nothing and relies on version 12
  // stored just before it, and version 13 must be newer for a download to be tried. The kit
  // network case sets both flags to show that the kit takes precedence.
  const struct {
    const char* name;
    std::function<void()> arrange;
    QString status;
  } cases[] = {
      {"no internet", [&] { internet = false; }, "Sem internet: o catálogo não foi consultado."},
      {"kit network", [&] { kit = internet = true; },
       "Na rede do kit não há internet: o catálogo não foi consultado."},
      {"updated",
       [&] {
         kit = false;
         serveCatalogue(Entry(12, "kit.bin"));
       },
       "Firmware atualizado: versão 12 de 2024-05-01"},
      {"already current", [] {}, "Firmware em dia: versão 12 de 2024-05-01"},
      {"server error",
       [&] {
         serveAnswer({503, "<html>manutenção</html>", "text/html"});
       },
       "Erro do servidor (código 503)."},
      {"server error with the right key",
       [&] {
         // Even with the right key in its body, a 500 must be reported as a server error.
         serveAnswer({500, "{\"appkey\":\"" + kAppKey + "\"}"});
       },
       "Erro do servidor (código 500)."},
      {"download refused", [&] { serveCatalogue(Entry(13, "gone.bin")); },
       "Erro do servidor (código 404)."},
      {"not the catalogue",
       [&] {
         serveAnswer({200, "<html>portal</html>", "text/html"});
       },
       "Resposta do servidor não reconhecida."},
      {"catalogue without a list",
       [&] {
         serveAnswer({200, "{\"appkey\":\"" + kAppKey + "\"}"});
       },
       "Resposta do servidor não reconhecida."},
      {"refused certificate",
       [&] {
         configure([](FirmwareSettings& s) { s.testCaFile = TestPki::instance().otherCaFile(); });
       },
       "Certificado do servidor recusado: o catálogo não foi consultado."},
      {"unreachable",
       [&] {
         configure([&](FirmwareSettings& s) {
           // The accepted authority is restored so that only the closed port can make this check
           // fail.
           s.testCaFile = TestPki::instance().caFile();
           s.catalogueHost = QString("https://127.0.0.1:%1").arg(closedPort);
         });
       },
       "Servidor de atualizações inacessível: Falha de comunicação com o servidor."},
  };
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    EXPECT_EQ(checkAndRead(), c.status);
    EXPECT_FALSE(window->findChild<QPushButton*>("BtStatusSettings")->isVisible());
  }
}

// Without a server the status line offers the settings dialog.
TEST_P(StatusLine, NotConfiguredOpensTheSettings) {
  configure([](FirmwareSettings& s) { s.catalogueHost.clear(); });
  open();
  EXPECT_EQ(checkAndRead(), "Servidor de atualizações não configurado.");
  auto* configure = window->findChild<QPushButton*>("BtStatusSettings");
  ASSERT_TRUE(configure->isVisible());
  // The click has to return with the dialog still open, so the window must show it without
  // blocking.
  QTest::mouseClick(configure, Qt::LeftButton);
  auto* dialog = window->findChild<QDialog*>("DlgSettings");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->windowTitle(), "Configurações");
  dialog->reject();
}

// Closing the program during a check cancels and joins it without serving the UI thread's
// events: the check never waits on that thread, and what it still sends dies with the window.
TEST_P(StatusLine, WindowGoesDuringACheckWithoutServingEvents) {
  serveCatalogue(Entry(5, "kit.bin"));
  open();
  window->show();  // showing checks
  ASSERT_TRUE(window->catalogueCheckRunning());
  bool served = false;
  QObject context;
  QMetaObject::invokeMethod(
      &context, [&] { served = true; }, Qt::QueuedConnection);
  window.reset();
  EXPECT_FALSE(served) << "the window's destructor ran the event loop";
  QCoreApplication::processEvents();
  EXPECT_TRUE(served);
}

// Runs both tests with false and with true; the texts must be the same for either row order
// applied to the database.
INSTANTIATE_TEST_SUITE_P(RowOrder, StatusLine, ::testing::Bool(), kubrio::testing::rowOrderName);
