// The monitor's rules over a backend that answers what the test says.
#include <gtest/gtest.h>

#include <QStringList>

#include "link/FixedNetworkBackend.h"
#include "link/UKubConnectivity.h"

namespace kubrio::link {
namespace {

struct SSIDCase {
  const char* ssid;
  bool kubrio;
  bool norvane;
};

class ConnectivitySSIDTest : public ::testing::TestWithParam<SSIDCase> {};

TEST_P(ConnectivitySSIDTest, PrefixRules) {
  const SSIDCase& c = GetParam();
  TKubConnectivity monitor(std::make_unique<FixedNetworkBackend>(QString::fromUtf8(c.ssid)));

  EXPECT_EQ(monitor.IsKubrioConnection(), c.kubrio);
  EXPECT_FALSE(monitor.IsNorvaneConnection());  // only Check sets it
  monitor.Check();
  EXPECT_EQ(monitor.IsNorvaneConnection(), c.norvane);
  EXPECT_EQ(monitor.SSID(), QString::fromUtf8(c.ssid));
  EXPECT_EQ(monitor.IsWifiConnected(), *c.ssid != '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConnectivitySSIDTest,
    ::testing::Values(SSIDCase{"KBRIO-1234", true, false}, SSIDCase{"KBRIO", true, false},
                      SSIDCase{"KBRIOÇ ☺", true, false}, SSIDCase{"kbrio-1234", false, false},
                      SSIDCase{"Kbrio-1234", false, false}, SSIDCase{"MEU-KBRIO", false, false},
                      SSIDCase{" KBRIO", false, false}, SSIDCase{"KBRI", false, false},
                      SSIDCase{"", false, false}, SSIDCase{"NRVAN-OFICINA", false, true},
                      SSIDCase{"nrvan-oficina", false, false},
                      SSIDCase{"KBRIO-NRVAN", true, false}));

TEST(ConnectivityIPAddressTest, ConvertsDottedText) {
  struct Case {
    const char* text;
    std::array<uint8_t, 4> array;
    uint32_t value;
  };
  const Case cases[] = {
      {"192.168.4.2", {192, 168, 4, 2}, 0x0204A8C0u},  // lowest byte 192, highest 2
      {"127.0.0.1", {127, 0, 0, 1}, 0x0100007Fu},
      {"255.255.255.255", {255, 255, 255, 255}, 0xFFFFFFFFu},
      {"", {}, 0},
      {"192.168.4", {}, 0},  // not an address: the text is kept, the numbers stay zero
      {"256.1.1.1", {}, 0},
      {"1.2.3.4.5", {}, 0},
      {"+1.2.3.4", {}, 0},
      {"fe80::1", {}, 0},
  };
  for (const Case& c : cases) {
    const TIPAddress address = TIPAddress::FromString(QString::fromLatin1(c.text));
    EXPECT_EQ(address.AsString, QString::fromLatin1(c.text));
    EXPECT_EQ(address.AsArray, c.array) << c.text;
    EXPECT_EQ(address.AsValue, c.value) << c.text;
  }
}

TEST(ConnectivityHardwareAddressTest, FormatsSixUpperCaseGroups) {
  const std::pair<const char*, const char*> cases[] = {
      {"11:22:33:aa:bb:cc", "11-22-33-AA-BB-CC"},
      {"11-22-33-44-55-66", "11-22-33-44-55-66"},
      {"00:00:00:00:00:00", ""},
      {"", ""},
      {"11:22:33:44:55", ""},
      {"11:22:33:44:55:6G", ""},
      {"11:22:33:44:55:66:77", ""},
      {"+1:22:33:44:55:66", ""},
      {"11.22.33.44.55.66", ""},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(FormatHardwareAddress(QString::fromLatin1(text)), QString::fromLatin1(expected))
        << text;
  }
}

TEST(ConnectivityFixedNetworkTest, AnswersTheSimulatorNetwork) {
  TKubConnectivity monitor(CreatePlatformConnectivity(QStringLiteral("KBRIO-SIM")));

  EXPECT_TRUE(monitor.IsKubrioConnection());
  EXPECT_EQ(monitor.IPAddress().AsString, QStringLiteral("127.0.0.1"));
  EXPECT_FALSE(monitor.IsConnectedToInternet());
  EXPECT_FALSE(FormatHardwareAddress(monitor.GetMacAddress().replace('-', ':')).isEmpty());
  EXPECT_TRUE(monitor.IsWifiConnectedAt(QStringLiteral("KBRIO-SIM")));
  EXPECT_FALSE(monitor.IsWifiConnectedAt(QStringLiteral("kbrio-sim")));
  EXPECT_FALSE(monitor.IsWifiConnectedAt(QString()));
  EXPECT_TRUE(monitor.UnavailableReason().isEmpty());
}

// Answers what the test sets; throws on every read while failing.
class ScriptedBackend : public TConnectivity {
 public:
  QString ssid;
  bool failing = false;
  QString reason;

  QString GetSSID() override { return Answer(ssid); }
  QString GetIPAddress() override { return Answer(QStringLiteral("10.0.0.7")); }
  QString GetMacAddress() override { return Answer(QStringLiteral("11-22-33-44-55-66")); }
  bool IsConnectedToInternet() override { return !Answer(QStringLiteral("yes")).isEmpty(); }
  QString UnavailableReason() const override { return reason; }
  void Raise(bool isConnected) { RaiseConnectivityChange(isConnected); }

 private:
  QString Answer(const QString& value) const {
    if (failing) throw TConnectivityError("scripted failure");
    return value;
  }
};

struct ScriptedMonitor {
  std::unique_ptr<ScriptedBackend> owned = std::make_unique<ScriptedBackend>();
  ScriptedBackend* backend = owned.get();  // owned by monitor from here on
  TKubConnectivity monitor{std::move(owned)};
};

TEST(ConnectivityFailureTest, FailingReadsAnswerFalseOrEmpty) {
  ScriptedMonitor s;
  s.backend->ssid = QStringLiteral("NRVAN-1");
  s.monitor.Check();
  ASSERT_TRUE(s.monitor.IsNorvaneConnection());

  s.backend->failing = true;
  EXPECT_FALSE(s.monitor.IsKubrioConnection());
  EXPECT_FALSE(s.monitor.IsWifiConnected());
  EXPECT_TRUE(s.monitor.SSID().isEmpty());
  EXPECT_TRUE(s.monitor.IsNorvaneConnection());  // left as it was
  EXPECT_FALSE(s.monitor.IsConnectedToInternet());
  EXPECT_TRUE(s.monitor.GetMacAddress().isEmpty());
  EXPECT_TRUE(s.monitor.GetIPAddress().AsString.isEmpty());
  EXPECT_TRUE(s.monitor.GetSSID().isEmpty());
  EXPECT_FALSE(s.monitor.IsWifiConnectedAt(QStringLiteral("NRVAN-1")));

  s.monitor.Check();
  EXPECT_FALSE(s.monitor.IsNorvaneConnection());
  EXPECT_FALSE(s.monitor.IsWifiConnected());
}

TEST(ConnectivityChangeTest, EventChecksThenCallsBackAndSwallowsErrors) {
  ScriptedMonitor s;
  s.backend->Raise(true);  // no callback yet: harmless

  std::vector<std::pair<bool, QString>> calls;
  s.monitor.SetOnConnectivityChangeCallback(
      [&](bool isConnected) { calls.emplace_back(isConnected, s.monitor.SSID()); });
  s.backend->ssid = QStringLiteral("NRVAN-2");
  s.backend->Raise(false);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].first);
  EXPECT_EQ(calls[0].second, QStringLiteral("NRVAN-2"));
  EXPECT_TRUE(s.monitor.IsNorvaneConnection());
  EXPECT_EQ(s.monitor.IPAddress().AsString, QStringLiteral("10.0.0.7"));

  s.monitor.SetOnConnectivityChangeCallback([](bool) { throw std::runtime_error("handler"); });
  EXPECT_NO_THROW(s.backend->Raise(true));
  s.backend->failing = true;
  EXPECT_NO_THROW(s.backend->Raise(true));
  EXPECT_FALSE(s.monitor.IsNorvaneConnection());
}

TEST(ConnectivityUnavailableTest, ReasonIsToldOnceWhenKnownOrWhenFound) {
  const QString reason = QStringLiteral("Não foi possível observar o Wi-Fi: teste.");
  for (const bool knownBeforeInstall : {true, false}) {
    ScriptedMonitor s;
    s.backend->failing = true;
    if (knownBeforeInstall) s.backend->reason = reason;
    QStringList told;
    s.monitor.SetOnUnavailableCallback([&](const QString& text) { told << text; });
    EXPECT_EQ(told.size(), knownBeforeInstall ? 1 : 0);

    s.backend->reason = reason;
    for (int i = 0; i < 3; ++i) s.monitor.IsKubrioConnection();
    s.monitor.IsConnectedToInternet();
    EXPECT_EQ(told, QStringList{reason}) << knownBeforeInstall;
  }
}

}  // namespace
}  // namespace kubrio::link
