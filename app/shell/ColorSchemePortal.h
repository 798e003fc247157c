// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <chrono>
#include <functional>
#include <optional>

class QDBusPendingCallWatcher;

namespace kubrio::shell {

// The desktop's colour scheme from the freedesktop portal (org.freedesktop.appearance
// color-scheme: 0 no preference, 1 dark, 2 light). Asked without waiting: no session bus, no
// portal or a portal that never answers leave the scheme unknown, and the program light.
class ColorSchemePortal : public QObject {
  Q_OBJECT
 public:
  enum class Scheme { NoPreference = 0, Dark = 1, Light = 2 };

  explicit ColorSchemePortal(QObject* parent = nullptr);
  // Sends the question and starts following changes, on `bus` (the session bus by default).
  void start(std::optional<QDBusConnection> bus = std::nullopt,
             std::chrono::milliseconds timeout = std::chrono::seconds(3));
  // Takes an answer that has already come, without waiting for one and without the event loop:
  // the first window is then styled in the right scheme from the start.
  void settle();
  std::optional<Scheme> scheme() const { return scheme_; }
  // A question is still out (until its answer or its timeout).
  bool waiting() const { return pending_ != nullptr; }

  static std::optional<Scheme> fromReply(const QVariant& reply);

 signals:
  // The first answer, or a change the desktop announced.
  void schemeChanged(Scheme scheme);

 private slots:
  void onSettingChanged(const QDBusMessage& signal);

 private:
  void ask(const QDBusConnection& bus, const QString& method, int timeoutMs);
  void onReply(QDBusPendingCallWatcher* watcher, const QDBusConnection& bus, const QString& method,
               int timeoutMs);
  void take(std::optional<Scheme> scheme);

  std::optional<Scheme> scheme_;
  QDBusPendingCallWatcher* pending_ = nullptr;
  std::function<void()> settlePending_;
  bool changed_ = false;  // a change came before the answer: the answer is old
};

}  // namespace kubrio::shell
