// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>
#include <thread>

#include "firmware/FirmwareErrors.h"
#include "firmware/RestClient.h"
#include "firmware/Settings.h"
#include "firmware/fixtures/HttpsTestServer.h"

using namespace kubrio::firmware;
using kubrio::test::HttpRequest;
using kubrio::test::HttpResponse;
using kubrio::test::HttpsTestServer;
using kubrio::test::TestPki;

namespace {

// The two keys differ so that mixing them up shows: post() adds kApiKey to the request as
// "apikey", while the answer has to carry kAppKey as "appkey".
const QString kApiKey = QStringLiteral("0b6c1c52-3a4e-4c1e-9d7a-5f2e8c1d0a11");
const QString kAppKey = QStringLiteral("7e2f4a90-1c3d-4b5e-8f6a-9b0c1d2e3f4a");

// With the default CA file the test server's certificate is accepted; the certificate test passes
// other values to make the handshake fail.
FirmwareSettings testSettings(const QString& caFile = TestPki::instance().caFile()) {
  FirmwareSettings settings;
  settings.apiKey = kApiKey;
  settings.appKey = kAppKey;
  settings.testCaFile = caFile;
  return settings;
}

struct AnswerCase {
  const char* name;
  int status;
  QByteArray body;
  QByteArray contentType;
  bool callbackCalled;
};

// googletest finds this by argument-dependent lookup, so it has to stay in AnswerCase's namespace;
// without it a failing case would be printed as raw bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class RestAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(RestAnswer, CallbackOnlyForTheRightAppkey) {
  const AnswerCase& c = GetParam();
  HttpsTestServer server;
  server.route("/kubrio/getFirmwares/", [&](const HttpRequest&) {
    return HttpResponse{c.status, c.body, c.contentType};
  });
  RestClient rest(testSettings());
  const QJsonObject body{{"filters", "3"}};
  // A count rather than a flag, so a callback run twice for one answer fails too.
  int calls = 0;
  int code = 0;
  // A refused answer is dropped without an exception, even the 502 HTML page; the later tests show
  // that TLS failures and time-outs do throw.
  EXPECT_NO_THROW(rest.post(server.url("/kubrio/getFirmwares/"), body,
                            [&](const QJsonValue& value, int status) {
                              ++calls;
                              code = status;
                              EXPECT_EQ(value.toObject().value("appkey").toString(), kAppKey);
                            }));
  EXPECT_EQ(calls, c.callbackCalled ? 1 : 0);
  // The appkey decides, not the status: the 404 case with the right key is delivered and passes
  // 404 on.
  if (c.callbackCalled) {
    EXPECT_EQ(code, c.status);
  }

  // The key travels in the request only; the caller's object is left as it was.
  ASSERT_EQ(server.requests().size(), 1u);
  const QJsonObject sent = QJsonDocument::fromJson(server.requests()[0].body).object();
  EXPECT_EQ(sent.value("apikey").toString(), kApiKey);
  EXPECT_EQ(sent.value("filters").toString(), "3");
  EXPECT_FALSE(body.contains("apikey"));
}

// Objects at namespace scope in one file are initialised top to bottom, so this has to stay below
// kAppKey.
const QByteArray kRight = "{\"appkey\":\"" + kAppKey.toLatin1() + "\",\"firmwares\":[]}";

// Two cases differ from the right answer in letter case alone: one upper-cases the key's value,
// the other spells the member AppKey, so a comparison that ignores case would fail here. The last
// argument turns each case's name into part of its test name, so the names have to be unique.
INSTANTIATE_TEST_SUITE_P(
    Answers, RestAnswer,
    ::testing::Values(
        AnswerCase{"ok", 200, kRight, "application/json", true},
        AnswerCase{"not_found_with_appkey", 404, kRight, "application/json", true},
        AnswerCase{"appkey_other_case", 200,
                   "{\"appkey\":\"" + kAppKey.toUpper().toLatin1() + "\"}", "application/json",
                   false},
        AnswerCase{"member_other_case", 200, "{\"AppKey\":\"" + kAppKey.toLatin1() + "\"}",
                   "application/json", false},
        AnswerCase{"html_page", 502, "<html><body>Bad gateway</body></html>", "text/html", false},
        AnswerCase{"no_appkey", 200, "{\"firmwares\":[]}", "application/json", false},
        AnswerCase{"appkey_not_text", 200, "{\"appkey\":7}", "application/json", false},
        AnswerCase{"json_array", 200, "[\"" + kAppKey.toLatin1() + "\"]", "application/json",
                   false},
        AnswerCase{"empty_body", 500, "", "text/plain", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The second Post starts while the first one's callback runs: it must not reach the server
// before that callback has returned.
TEST(Rest, ConcurrentPostsAreSerialised) {
  HttpsTestServer server;
  // Each event takes the next number. Atomics rather than a locked log: ThreadSanitizer loses
  // that lock's hand-over between the server's thread and this one, and reads a race there.
  std::atomic<int> clock{0};
  std::atomic<int> requested[2] = {0, 0};
  std::atomic<int> calledBack[2] = {0, 0};
  const auto slot = [](const QString& id) { return id == QLatin1String("a") ? 0 : 1; };
  server.route("/echo", [&](const HttpRequest& request) {
    const QString id = QJsonDocument::fromJson(request.body).object().value("id").toString();
    requested[slot(id)] = ++clock;
    return HttpResponse{
        200,
        QJsonDocument(QJsonObject{{"appkey", kAppKey}, {"id", id}}).toJson(QJsonDocument::Compact)};
  });
  RestClient rest(testSettings());
  auto callback = [&](const QString& id) {
    // id is captured by copy because the parameter is gone by the time post() runs the returned
    // lambda; the counters are captured by reference and outlive both posts.
    return [&, id](const QJsonValue& value, int) {
      EXPECT_EQ(value.toObject().value("id").toString(), id);  // its own answer
      calledBack[slot(id)] = ++clock;
    };
  };
  // Declared outside the callback because the thread is still blocked in its own post() when that
  // callback returns; joining it in there would deadlock.
  std::thread second;
  rest.post(server.url("/echo"), QJsonObject{{"id", "a"}}, [&](const QJsonValue& value, int code) {
    second = std::thread([&] {
      rest.post(server.url("/echo"), QJsonObject{{"id", "b"}}, callback("b"));
    });
    // Without the semaphore the second request lands within milliseconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    // In a passing run this waits out the full second; only a second request that came too early
    // ends it sooner.
    while (server.requests().size() < 2 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(server.requests().size(), 1u);
    // Stamped after the wait, so a request b that slipped in would take number 2 and push this one
    // to 3.
    callback("a")(value, code);
  });
  second.join();
  // request a, callback a, request b, callback b
  EXPECT_EQ(requested[0], 1);
  EXPECT_EQ(calledBack[0], 2);
  EXPECT_EQ(requested[1], 3);
  EXPECT_EQ(calledBack[1], 4);
}

TEST(Rest, UntrustedCertificateIsRefused) {
  HttpsTestServer server;
  server.route("/kubrio/getFirmwares/", [](const HttpRequest&) {
    return HttpResponse{200, kRight};
  });
  // Each CA file gets its own client but both share one server, so the empty request list checked
  // at the end covers both rounds.
  for (const QString& caFile : {TestPki::instance().otherCaFile(), QString()}) {
    RestClient rest(testSettings(caFile));
    bool called = false;
    EXPECT_THROW(rest.post(server.url("/kubrio/getFirmwares/"), QJsonObject{},
                           [&](const QJsonValue&, int) { called = true; }),
                 TlsError);
    EXPECT_FALSE(called);
  }
  // The handshake failed before any request was sent.
  EXPECT_TRUE(server.requests().empty());
}

TEST(Rest, TimeOutThrowsAndFreesTheNextPost) {
  HttpsTestServer server;
  server.route("/hang", [](const HttpRequest&) {
    HttpResponse never;
    never.hang = true;
    return never;
  });
  server.route("/ok", [](const HttpRequest&) { return HttpResponse{200, kRight}; });
  RestClient rest(testSettings());
  rest.setTransferTimeout(std::chrono::milliseconds(300));
  // No callback is needed, as no answer arrives. The exception has to release the semaphore on its
  // way out, or the post to /ok below would block.
  EXPECT_THROW(rest.post(server.url("/hang"), QJsonObject{}, {}), NetworkError);
  int code = 0;
  rest.post(server.url("/ok"), QJsonObject{},
            [&](const QJsonValue&, int status) { code = status; });
  EXPECT_EQ(code, 200);
}

TEST(RestSettings, StoredOwnerOnlyAndReadBack) {
  FirmwareSettings settings = testSettings();
  settings.catalogueHost = QStringLiteral("https://catalogue.example:8443");
  settings.save();
  const QFile::Permissions mode = QFile::permissions(FirmwareSettings::filePath());
  EXPECT_TRUE(mode.testFlag(QFile::ReadOwner) && mode.testFlag(QFile::WriteOwner));
  // One stray bit is enough to fail: mode 0644, for example, would leave ReadGroup and ReadOther
  // set.
  EXPECT_FALSE(mode & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                       QFile::WriteOther | QFile::ExeOther));
  // load() is given nothing from settings, so equal values show that save() stored them.
  const FirmwareSettings loaded = FirmwareSettings::load();
  EXPECT_EQ(loaded.catalogueHost, settings.catalogueHost);
  EXPECT_EQ(loaded.apiKey, kApiKey);
  EXPECT_EQ(loaded.appKey, kAppKey);
  EXPECT_EQ(loaded.testCaFile, settings.testCaFile);
}

TEST(RestSettings, CatalogueHostMustBeAnHttpsOrigin) {
  // The accepted rows show what is kept and what is dropped: port 8443 stays, a lone trailing
  // slash goes. A longer path, a user name, a query or a missing scheme is refused, not trimmed
  // away.
  const struct {
    const char* host;
    const char* origin;  // nullptr: refused
  } cases[] = {
      {"https://api.example.com", "https://api.example.com"},
      {"https://127.0.0.1:8443/", "https://127.0.0.1:8443"},
      {"http://api.example.com", nullptr},
      {"https://api.example.com/other", nullptr},
      {"https://user:pw@api.example.com", nullptr},
      {"https://api.example.com?x=1", nullptr},
      {"api.example.com", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    if (c.origin == nullptr) {
      EXPECT_THROW(catalogueOrigin(QString::fromUtf8(c.host)), SettingsError);
    } else {
      EXPECT_EQ(catalogueOrigin(QString::fromUtf8(c.host)).toString(), c.origin);
    }
  }
}

}  // namespace
