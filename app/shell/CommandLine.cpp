#include "shell/CommandLine.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <QSettings>

#include "shell/AppVersion.h"

namespace kubrio::shell {

namespace {

std::optional<quint16> ParsePort(const QString& text, bool allowZero) {
  bool ok = false;
  const uint port = text.trimmed().toUInt(&ok);
  if (!ok || port > 65535 || (port == 0 && !allowZero)) return std::nullopt;
  return static_cast<quint16>(port);
}

void ApplyAddress(ShellOptions& options, const QString& text, const QString& origin) {
  if (auto parsed = link::KitAddress::Parse(text, options.kit)) {
    options.kit = *parsed;
    options.kitGiven = true;
  } else {
    options.problems << QStringLiteral(
                            "Endereço do kit inválido em %1: \"%2\" (use ENDEREÇO:PORTA).")
                            .arg(origin, text);
  }
}

void ApplyBindPort(ShellOptions& options, const QString& text, const QString& origin) {
  if (auto port = ParsePort(text, true)) {
    options.kit.bindPort = *port;
  } else {
    options.problems << QStringLiteral("Porta local inválida em %1: \"%2\".").arg(origin, text);
  }
}

// Qt's parser words its refusals in English; the user reads them in Portuguese.
QString ParserErrorText(const QCommandLineParser& parser) {
  const QString help = QStringLiteral(" Use --help para ver as opções.");
  if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty()) {
    QStringList typed;
    for (const QString& name : unknown)
      typed << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    return (unknown.size() == 1 ? QStringLiteral("Opção desconhecida: %1.")
                                : QStringLiteral("Opções desconhecidas: %1."))
               .arg(typed.join(QStringLiteral(", "))) +
           help;
  }
  const QString english = parser.errorText();
  static const QRegularExpression missing(QStringLiteral("^Missing value after '(.*)'\\.$"));
  static const QRegularExpression unexpected(QStringLiteral("^Unexpected value after '(.*)'\\.$"));
  if (const auto m = missing.match(english); m.hasMatch())
    return QStringLiteral("Falta o valor da opção %1.").arg(m.captured(1)) + help;
  if (const auto m = unexpected.match(english); m.hasMatch())
    return QStringLiteral("A opção %1 não leva valor.").arg(m.captured(1)) + help;
  return english;
}

}  // namespace

ShellOptions ParseCommandLine(const QStringList& args, QSettings& settings) {
  ShellOptions options;

  const QString settingsOrigin = QStringLiteral("configurações");
  if (settings.contains(QStringLiteral("kit/address")))
    ApplyAddress(options, settings.value(QStringLiteral("kit/address")).toString(), settingsOrigin);
  if (settings.contains(QStringLiteral("kit/bindPort")))
    ApplyBindPort(options, settings.value(QStringLiteral("kit/bindPort")).toString(),
                  settingsOrigin);

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Kubrio: controle do kit Kubrio pela rede Wi-Fi."));
  const QCommandLineOption helpOption = parser.addHelpOption();
  const QCommandLineOption kitOption(QStringLiteral("kit"),
                                     QStringLiteral("Endereço do kit (ENDEREÇO:PORTA)."),
                                     QStringLiteral("ENDEREÇO:PORTA"));
  const QCommandLineOption bindOption(QStringLiteral("bind-port"),
                                      QStringLiteral("Porta UDP local (0: qualquer)."),
                                      QStringLiteral("PORTA"));
  const QCommandLineOption ssidOption(QStringLiteral("ssid"),
                                      QStringLiteral("Usa uma rede fixa com este nome."),
                                      QStringLiteral("NOME"));
  const QCommandLineOption simulateOption(
      QStringLiteral("simulate"),
      QStringLiteral("Usa o simulador do kit (kitsim) neste computador."));
  const QCommandLineOption versionOption(QStringLiteral("version"),
                                         QStringLiteral("Mostra a versão."));
  parser.addOptions({kitOption, bindOption, ssidOption, simulateOption, versionOption});

  if (!parser.parse(args)) {
    options.exitText = ParserErrorText(parser) + QLatin1Char('\n');
    options.exitWithError = true;
    return options;
  }
  if (parser.isSet(helpOption)) {
    options.exitText = parser.helpText();
    return options;
  }
  if (parser.isSet(versionOption)) {
    options.exitText = QStringLiteral("kubrio %1\n").arg(GetAppVersion());
    return options;
  }
  if (!parser.positionalArguments().isEmpty()) {
    options.exitText = QStringLiteral("Argumento desconhecido: %1\n")
                           .arg(parser.positionalArguments().join(QLatin1Char(' ')));
    options.exitWithError = true;
    return options;
  }

  const QString cliOrigin = QStringLiteral("linha de comando");
  options.simulate = parser.isSet(simulateOption);
  if (options.simulate) {
    // The simulator always runs on this machine: a kit address from the settings is not it.
    options.kit = *link::KitAddress::Parse(QString::fromLatin1(kSimulatorAddress), options.kit);
    options.kitGiven = false;
    options.fixedSsid = QString::fromLatin1(kSimulatorSSID);
  }
  if (parser.isSet(kitOption)) ApplyAddress(options, parser.value(kitOption), cliOrigin);
  if (parser.isSet(bindOption)) ApplyBindPort(options, parser.value(bindOption), cliOrigin);
  if (parser.isSet(ssidOption)) options.fixedSsid = parser.value(ssidOption);
  return options;
}

}  // namespace kubrio::shell
