#include "shell/ClassroomStyle.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QFile>
#include <QStyleFactory>
#include <cmath>
#include <utility>

// The sheet may be read before the main screen has registered this library's resources.
static void initStyleResources() { Q_INIT_RESOURCE(resources); }

namespace kubrio::shell {

namespace {

double linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c) {
  const QColor rgb = c.toRgb();
  return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

QColor mix(const QColor& from, const QColor& to, double t) {
  const QColor a = from.toRgb();
  const QColor b = to.toRgb();
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// Each text role with the background it is drawn on.
constexpr std::pair<QPalette::ColorRole, QPalette::ColorRole> kTextOnBackground[] = {
    {QPalette::WindowText, QPalette::Window},
    {QPalette::Text, QPalette::Base},
    {QPalette::ButtonText, QPalette::Button},
    {QPalette::PlaceholderText, QPalette::Base},
};

// The desktop portal's colour scheme: 1 asks for dark. Asked without waiting; no portal, no
// answer, or a theme that gives Qt a dark palette already leave the palette as it is.
void followDesktopScheme(QApplication& app) {
  // No session bus advertised, no portal to ask: connecting anyway would have libdbus start a bus
  // of its own, which held the start-up for some 40 ms.
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return;
  QDBusMessage read = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.portal.Desktop"),
      QStringLiteral("/org/freedesktop/portal/desktop"),
      QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
  read << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
  auto* watcher =
      new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(read, 2000), &app);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &app, [&app, watcher] {
    watcher->deleteLater();
    const QDBusMessage reply = watcher->reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
    QVariant value = reply.arguments().constFirst();
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
      value = value.value<QDBusVariant>().variant();  // the portal wraps it once or twice
    if (value.toUInt() == 1 && !ClassroomStyle::isDark(app.palette()))
      app.setPalette(ClassroomStyle::readable(ClassroomStyle::dark()));
  });
}

}  // namespace

double ClassroomStyle::contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool ClassroomStyle::isDark(const QPalette& palette) {
  return luminance(palette.color(QPalette::Active, QPalette::Window)) < 0.2;
}

QPalette ClassroomStyle::readable(QPalette palette) {
  for (const auto& [text, background] : kTextOnBackground) {
    const QColor back = palette.color(QPalette::Disabled, background);
    const QColor faded = palette.color(QPalette::Disabled, text);
    QColor target = palette.color(QPalette::Active, text);
    if (contrast(target, back) < kMinContrast)
      target = contrast(Qt::black, back) > contrast(Qt::white, back) ? QColor(Qt::black)
                                                                     : QColor(Qt::white);
    // Stays as faded as it can: disabled must still look different from enabled.
    QColor readable = faded;
    for (int step = 1; step <= 20 && contrast(readable, back) < kMinContrast; ++step)
      readable = mix(faded, target, step / 20.0);
    palette.setColor(QPalette::Disabled, text, readable);
  }
  return palette;
}

QPalette ClassroomStyle::dark() {
  QPalette p;
  const QColor window(0x2B, 0x2D, 0x30);
  const QColor base(0x1E, 0x1F, 0x22);
  const QColor text(0xEC, 0xEC, 0xEC);
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(g, QPalette::Window, window);
    p.setColor(g, QPalette::WindowText, text);
    p.setColor(g, QPalette::Base, base);
    p.setColor(g, QPalette::AlternateBase, window.lighter(115));
    p.setColor(g, QPalette::Text, text);
    p.setColor(g, QPalette::Button, window.lighter(120));
    p.setColor(g, QPalette::ButtonText, text);
    p.setColor(g, QPalette::ToolTipBase, base);
    p.setColor(g, QPalette::ToolTipText, text);
    p.setColor(g, QPalette::PlaceholderText, QColor(0xA0, 0xA0, 0xA0));
    p.setColor(g, QPalette::Highlight, QColor(0x3D, 0x8E, 0xE0));
    p.setColor(g, QPalette::HighlightedText, Qt::white);
    p.setColor(g, QPalette::Link, QColor(0x6C, 0xB4, 0xFF));
    p.setColor(g, QPalette::Light, window.lighter(160));
    p.setColor(g, QPalette::Midlight, window.lighter(130));
    p.setColor(g, QPalette::Mid, window.lighter(110));
    p.setColor(g, QPalette::Dark, window.darker(150));
    p.setColor(g, QPalette::Shadow, Qt::black);
  }
  for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, r, QColor(0x80, 0x80, 0x80));
  return p;
}

QString ClassroomStyle::styleSheet() {
  initStyleResources();
  QFile file(QStringLiteral(":/style/classroom.qss"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

void ClassroomStyle::apply(QApplication& app) {
  // Fusion draws from the palette alone, so the sheet and a dark desktop agree on every
  // platform.
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);
  app.setPalette(readable(app.palette()));
  app.setStyleSheet(styleSheet());
  followDesktopScheme(app);
}

}  // namespace kubrio::shell
