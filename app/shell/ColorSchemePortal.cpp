// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ColorSchemePortal.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include "shell/ShellLog.h"

namespace kubrio::shell {

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
}  // namespace

ColorSchemePortal::ColorSchemePortal(QObject* parent) : QObject(parent) {}

std::optional<ColorSchemePortal::Scheme> ColorSchemePortal::fromReply(const QVariant& reply) {
  QVariant value = reply;
  // Read wraps the value twice, ReadOne and SettingChanged once.
  while (value.userType() == qMetaTypeId<QDBusVariant>())
    value = value.value<QDBusVariant>().variant();
  bool ok = false;
  const uint n = value.toUInt(&ok);
  if (!ok || n > 2) return std::nullopt;
  return static_cast<Scheme>(n);
}

void ColorSchemePortal::start(std::optional<QDBusConnection> bus,
                              std::chrono::milliseconds timeout) {
  if (!bus) {
    // No session bus advertised: connecting anyway would have libdbus start a bus of its own,
    // which held the start-up for some 40 ms.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return;
    bus = QDBusConnection::sessionBus();
  }
  if (!bus->isConnected()) return;
  // Any sender on the path: matching the portal's name would need its owner looked up first,
  // and a change announced before that lookup came back was lost.
  bus->connect(QString(), kPath, kInterface, QStringLiteral("SettingChanged"), this,
               SLOT(onSettingChanged(QDBusMessage)));
  ask(*bus, QStringLiteral("ReadOne"), static_cast<int>(timeout.count()));
}

void ColorSchemePortal::ask(const QDBusConnection& bus, const QString& method, int timeoutMs) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
  call << kGroup << kKey;
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, timeoutMs), this);
  pending_ = watcher;
  settlePending_ = [this, watcher, bus, method, timeoutMs] {
    onReply(watcher, bus, method, timeoutMs);
  };
  connect(watcher, &QDBusPendingCallWatcher::finished, this, settlePending_);
}

void ColorSchemePortal::settle() {
  if (pending_ && pending_->isFinished()) settlePending_();
}

void ColorSchemePortal::onReply(QDBusPendingCallWatcher* watcher, const QDBusConnection& bus,
                                const QString& method, int timeoutMs) {
  if (watcher != pending_) return;  // settled already
  pending_ = nullptr;
  watcher->deleteLater();
  const QDBusMessage reply = watcher->reply();
  if (reply.type() == QDBusMessage::ErrorMessage) {
    // Portals before version 2 know only Read.
    if (method == QLatin1String("ReadOne") &&
        reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) {
      ask(bus, QStringLiteral("Read"), timeoutMs);
      return;
    }
    qCInfo(lcShell) << "colour scheme portal:" << reply.errorName();
    return;
  }
  if (changed_ || reply.arguments().isEmpty()) return;
  take(fromReply(reply.arguments().constFirst()));
}

void ColorSchemePortal::onSettingChanged(const QDBusMessage& signal) {
  const QVariantList args = signal.arguments();
  if (args.size() < 3 || args[0].toString() != kGroup || args[1].toString() != kKey) return;
  changed_ = true;
  take(fromReply(args[2]));
}

void ColorSchemePortal::take(std::optional<Scheme> scheme) {
  if (!scheme) return;
  const bool differs = scheme_ != scheme;
  scheme_ = scheme;
  qCInfo(lcShell) << "desktop colour scheme:" << (*scheme == Scheme::Dark ? "dark" : "light");
  if (differs) emit schemeChanged(*scheme);
}

}  // namespace kubrio::shell
