// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "firmware/FlashSession.h"
#include "fixtures/EsptoolStandIn.h"
#include "fixtures/SocatPair.h"

using namespace kubrio::firmware;
using namespace std::chrono_literals;

namespace {

// A flash session over a work folder with the stand-in esptool and a socat pseudo-terminal as the
// module's port; no window.
class FlashSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes googletest skip the test body, so no test runs against a port
    // that never appeared.
    ASSERT_TRUE(pair.ready());
    kubrio::testing::writeStandIn(work.filePath("ESP8266/esptool"));
    // QFile creates files but not folders, so Firmwares has to exist before put() opens anything
    // in it.
    QDir(work.path()).mkpath("Firmwares");
    for (const char* name : {"boot_v1.7.bin", "kit.bin", "esp_init_data_default.bin", "blank.bin"})
      put(QString("Firmwares/") + name, 1024);
  }
  // The file is closed, and its bytes flushed, when f goes out of scope, so the full size is on
  // disk once this returns.
  void put(const QString& name, qint64 size) {
    QFile f(work.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, '\xff'));
  }
  FlashJob job(bool erase) const {
    FlashJob j;
    j.erase = erase;
    j.port = pair.A();
    j.firmwareFile = "kit.bin";
    j.workDir = work.path();
    return j;
  }

  QTemporaryDir work;
  kubrio::testing::SocatPair pair;
  FlashSession session{200ms};
};

}  // namespace

TEST_F(FlashSessionTest, ChecksSayWhyAJobCannotRun) {
  EXPECT_EQ(session.check(job(false)), QStringList());
  FlashJob gone = job(true);
  // Only the port is wrong here; the image is still in place, so the list holds exactly one
  // reason.
  gone.port += "-gone";
  EXPECT_EQ(session.check(gone),
            QStringList{"A porta " + gone.port +
                        " não existe. Confira o cabo e escolha a porta de novo."});
  // Removed only after the first check has shown that the same job is accepted with the image
  // present.
  QFile::remove(work.filePath("Firmwares/kit.bin"));
  EXPECT_EQ(session.check(job(false)), QStringList{"Arquivo não encontrado: Firmwares/kit.bin"});
  EXPECT_EQ(session.check(job(true)), QStringList()) << "an erase needs no image";
  EXPECT_FALSE(session.active());
}

// The run reports by signals: esptool's lines, the bar's steps, one outcome.
TEST_F(FlashSessionTest, RunReportsLinesStepsAndOneOutcome) {
  QSignalSpy lines(&session, &FlashSession::line);
  QSignalSpy steps(&session, &FlashSession::step);
  QSignalSpy ended(&session, &FlashSession::ended);
  for (bool erase : {true, false}) {
    SCOPED_TRACE(erase ? "erase" : "write");
    // Without this, ended.first() in the write round would still be the erase round's outcome.
    ended.clear();
    session.start(job(erase));
    EXPECT_TRUE(session.active());
    // wait() counts only signals emitted after it is called, so the outcome has to come from the
    // event loop and not from within start().
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_FALSE(session.active());
    EXPECT_EQ(ended.first().first().toStringList(),
              QStringList{erase ? "Concluído com sucesso." : "Gravação concluída"});
    EXPECT_TRUE(lines.contains(QVariantList{QString("esptool stand-in")}));
    EXPECT_FALSE(steps.isEmpty());
  }
}

TEST_F(FlashSessionTest, CancelBeforeEsptoolStartsWritesNothing) {
  QSignalSpy ended(&session, &FlashSession::ended);
  session.start(job(false));
  session.cancel();
  // No event loop runs between start() and here, so cancel() has to emit the outcome before it
  // returns.
  ASSERT_EQ(ended.size(), 1);
  EXPECT_EQ(ended.first().first().toStringList(),
            QStringList{"Cancelado antes de o esptool começar: nada foi gravado."});
  EXPECT_FALSE(session.active());
  EXPECT_FALSE(QFileInfo::exists(work.filePath("ESP8266/call.log"))) << "esptool ran";
}
