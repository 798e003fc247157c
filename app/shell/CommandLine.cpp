// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include "link/SettingsKeys.h"
#include "shell/AppVersion.h"

namespace kubrio::shell {

namespace {

// The three texts go in with one arg() call, which fills the markers in a single pass, so a "%1"
// typed by the user is shown as it is and not filled in again.
QString addressProblemText(const QString& origin, const QString& text, const QString& why) {
  return QCoreApplication::translate("CommandLine", "Endereço do kit inválido em %1: \"%2\": %3.")
      .arg(origin, text, why);
}

QString bindPortProblemText(const QString& origin, const QString& text, const QString& why) {
  return QCoreApplication::translate("CommandLine", "Porta local inválida em %1: \"%2\": %3.")
      .arg(origin, text, why);
}

// A value from the settings: a bad one is said in the window, and the default stays.
void applyAddressSetting(ShellOptions& options, const QString& text) {
  // The parsed address replaces options.kit only when it is valid; a bad one leaves both the kit
  // and kitGiven as they were.
  if (auto parsed = link::KitAddress::parse(text, options.kit)) {
    options.kit = *parsed;
    options.kitGiven = true;
  } else {
    options.problems << addressProblemText(
        QCoreApplication::translate("CommandLine", "configurações"), text,
        link::KitAddress::problem(text));
  }
}

void applyBindPortSetting(ShellOptions& options, const QString& text) {
  // parsePort and portProblem get the same flag, so the reason shown belongs to the rule that
  // refused the text. kitGiven stays untouched: a local port does not choose a kit.
  if (auto port = link::parsePort(text, true)) {
    options.kit.bindPort = *port;
  } else {
    options.problems << bindPortProblemText(
        QCoreApplication::translate("CommandLine", "configurações"), text,
        link::portProblem(text, true));
  }
}

// Qt's own options, taken out of argv by QApplication. The parser runs before that, so it lets
// them through without listing them.
QList<QCommandLineOption> qtOptions() {
  QList<QCommandLineOption> options;
  // These take a value, and the parser must know it: declared without one, "-platform xcb" would
  // leave "xcb" as a positional argument, and it would end up among the lab files to import.
  for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin", "display",
                           "geometry", "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                           "name", "title", "visual", "style", "stylesheet"}) {
    options << QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("valor"));
  }
  // Plain switches: with a value name they would swallow the argument after them, such as a lab
  // file.
  for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync"})
    options << QCommandLineOption(QString::fromLatin1(name));
  for (auto& option : options) option.setFlags(QCommandLineOption::HiddenFromHelp);
  return options;
}

// The first line of the help and of every refusal.
QString usage() { return QCoreApplication::translate("CommandLine", "Uso: kubrio [opções]\n"); }

// Works in two passes: the first builds the left column and finds its widest entry, the second
// pads every entry to that width. `resolved` must have been through resolveDataDir, because the
// folder and its origin are printed at the end.
QString helpText(const QList<QCommandLineOption>& options, const ShellOptions& resolved,
                 const QString& settingsFile) {
  QStringList names;
  int width = 0;
  for (const auto& option : options) {
    QStringList forms;
    // One dash for a one-letter name, two for longer ones: "h" and "help" become "-h, --help", 10
    // characters. Untranslated, the widest entry is "--kit ENDEREÇO:PORTA" with 20.
    for (const QString& name : option.names())
      forms << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString form = forms.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty()) form += QLatin1Char(' ') + option.valueName();
    names << form;
    width = std::max(width, static_cast<int>(form.size()));
  }
  QString text = usage() + QCoreApplication::translate(
                               "CommandLine",
                               "\nKubrio: controle do kit Kubrio pela rede Wi-Fi, laboratórios e "
                               "firmware do módulo.\n\nOpções:\n");
  for (int i = 0; i < options.size(); ++i) {
    // A negative field width aligns to the left: at width 20, "-h, --help" is followed by 10
    // spaces of padding and then the two fixed ones.
    text += QStringLiteral("  %1  %2\n").arg(names[i], -width).arg(options[i].description());
  }
  // Indexed by the number of the DataDirOrigin, so the order here must stay that of the enum:
  // CurrentDir, CommandLine, Settings, UserData. A new enumerator needs its text here, or the
  // index runs past the list.
  const QStringList origins = {QCoreApplication::translate("CommandLine", "pasta atual"),
                               QCoreApplication::translate("CommandLine", "linha de comando"),
                               QCoreApplication::translate("CommandLine", "configuração data/dir"),
                               QStringLiteral("--user-data")};
  text +=
      QCoreApplication::translate(
          "CommandLine",
          "\nPasta de dados em uso: %1 (%2)\n"
          "  Escolhida por --data-dir, pela configuração data/dir, por --user-data\n"
          "  (%3) ou, sem nenhum deles, a pasta atual. Uma pasta\n"
          "  que falta é criada quando a pasta acima dela existe.\n"
          "Configurações: %4\n"
          "Arquivos de laboratório (.kubrio-lab) dados depois das opções são importados,\n"
          "no programa que já estiver aberto com a mesma pasta de dados.\n")
          .arg(QDir::toNativeSeparators(resolved.dataDir),
               origins[static_cast<int>(resolved.dataDirOrigin)],
               QDir::toNativeSeparators(userDataFolder()), QDir::toNativeSeparators(settingsFile));
  return text;
}

// Picks the base folder without creating anything: --help shows it as it would be used.
void resolveDataDir(ShellOptions& options, const QString& given, bool userData,
                    QSettings& settings) {
  // Trimmed, so a setting of only spaces counts as not set.
  const QString setting = settings.value(QLatin1String(settings::kDataDir)).toString().trimmed();
  QString dir = QDir::currentPath();
  // The order of these tests is the precedence. A null string means that --data-dir was absent;
  // the caller has already refused a blank one.
  if (!given.isNull()) {
    dir = given;
    options.dataDirOrigin = DataDirOrigin::CommandLine;
  } else if (!setting.isEmpty()) {
    dir = setting;
    options.dataDirOrigin = DataDirOrigin::Settings;
  } else if (userData) {
    // Reached only when the two others are silent: with data/dir set, --user-data changes nothing.
    dir = userDataFolder();
    options.dataDirOrigin = DataDirOrigin::UserData;
  }
  // A relative folder, from the settings too, counts from the current directory: in /srv/lab,
  // "../dados" becomes /srv/dados. An absolute one is only tidied.
  options.dataDir = QDir::cleanPath(QDir::current().absoluteFilePath(dir));
}

// Qt's parser speaks through Qt's translation, installed before it runs; but it names an unknown
// option without its dashes, so "-x" and "--x" read alike: that refusal is worded here.
QString parserErrorText(const QCommandLineParser& parser) {
  const QString help =
      QCoreApplication::translate("CommandLine", " Use --help para ver as opções.");
  // Empty for the parser's other errors, such as an option that lacks its value; those keep Qt's
  // own wording below.
  if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty()) {
    QStringList typed;
    for (const QString& name : unknown)
      typed << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    return (unknown.size() == 1
                ? QCoreApplication::translate("CommandLine", "Opção desconhecida: %1.")
                : QCoreApplication::translate("CommandLine", "Opções desconhecidas: %1."))
               .arg(typed.join(QStringLiteral(", "))) +
           help;
  }
  return parser.errorText() + help;
}

}  // namespace

// The generic location does not depend on the application's name, so this works before an
// application object exists. The path is only composed here, not created.
QString userDataFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/Kubrio");
}

// Settings are applied first and options later, so that the later write wins. Each early return
// sets exitText, and the caller must look at it before using the rest: files, simulate and the
// network name may not be filled in yet.
ShellOptions parseCommandLine(const QStringList& args, QSettings& settings) {
  ShellOptions options;

  const QString address = QLatin1String(settings::kKitAddress);
  const QString bindPort = QLatin1String(settings::kKitBindPort);
  // A missing key is no problem and keeps the default; a key that is present is checked even when
  // empty. The address comes first because it replaces options.kit as a whole, while the port sets
  // one field of it.
  if (settings.contains(address)) applyAddressSetting(options, settings.value(address).toString());
  if (settings.contains(bindPort))
    applyBindPortSetting(options, settings.value(bindPort).toString());

  QCommandLineParser parser;
  // In the default mode a word after a single dash is a run of one-letter options: -style would be
  // read as -s -t -y -l -e.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);  // -platform
  const QCommandLineOption helpOption(
      {QStringLiteral("h"), QStringLiteral("help")},
      QCoreApplication::translate("CommandLine", "Mostra esta ajuda."));
  const QCommandLineOption kitOption(
      QStringLiteral("kit"),
      QCoreApplication::translate("CommandLine", "Endereço do kit (ENDEREÇO:PORTA)."),
      QCoreApplication::translate("CommandLine", "ENDEREÇO:PORTA"));
  const QCommandLineOption bindOption(
      QStringLiteral("bind-port"),
      QCoreApplication::translate("CommandLine", "Porta UDP local (0: qualquer)."),
      QCoreApplication::translate("CommandLine", "PORTA"));
  const QCommandLineOption ssidOption(
      QStringLiteral("ssid"),
      QCoreApplication::translate("CommandLine", "Usa uma rede fixa com este nome."),
      QCoreApplication::translate("CommandLine", "NOME"));
  const QCommandLineOption simulateOption(
      QStringLiteral("simulate"),
      QCoreApplication::translate("CommandLine",
                                  "Usa o simulador do kit (kitsim) neste computador."));
  const QCommandLineOption versionOption(
      QStringLiteral("version"), QCoreApplication::translate("CommandLine", "Mostra a versão."));
  const QCommandLineOption dataDirOption(
      QStringLiteral("data-dir"),
      QCoreApplication::translate("CommandLine", "Pasta de dados (Data, Logs, Firmwares)."),
      QCoreApplication::translate("CommandLine", "PASTA"));
  const QCommandLineOption userDataOption(
      QStringLiteral("user-data"),
      QCoreApplication::translate("CommandLine",
                                  "Usa a pasta de dados do usuário, se nada mais a escolhe."));
  // The help lists these in this order. A new option has to be added here to be both parsed and
  // shown.
  const QList<QCommandLineOption> shown = {helpOption,    versionOption, kitOption,
                                           bindOption,    ssidOption,    simulateOption,
                                           dataDirOption, userDataOption};
  parser.addOptions(shown);
  parser.addOptions(qtOptions());

  // parse() only reports, where process() would print the error and end the program by itself. It
  // skips the first argument, the program name.
  if (!parser.parse(args)) {
    options.exitText = QStringLiteral("kubrio: %1\n%2").arg(parserErrorText(parser), usage());
    options.exitWithError = true;
    return options;
  }
  // Checked before resolveDataDir, which would take the blank text as a path.
  if (parser.isSet(dataDirOption) && parser.value(dataDirOption).trimmed().isEmpty()) {
    options.exitText =
        QCoreApplication::translate("CommandLine", "kubrio: --data-dir precisa de uma pasta.\n") +
        usage();
    options.exitWithError = true;
    return options;
  }
  // Resolved before --help is answered, since the help names the folder in use.
  resolveDataDir(options, parser.isSet(dataDirOption) ? parser.value(dataDirOption) : QString(),
                 parser.isSet(userDataOption), settings);
  // Help wins over --version, and over a bad --kit or --bind-port, whose values are checked
  // further down. An unknown option has already been refused above.
  if (parser.isSet(helpOption)) {
    options.exitText = helpText(shown, options, settings.fileName());
    return options;
  }
  if (parser.isSet(versionOption)) {
    options.exitText = QStringLiteral("kubrio %1\n").arg(getAppVersion());
    return options;
  }
  // Made absolute now, against the directory the user typed them in: the program that imports them
  // may be one already open elsewhere.
  for (const QString& file : parser.positionalArguments())
    options.files << QDir::cleanPath(QDir::current().absoluteFilePath(file));

  options.simulate = parser.isSet(simulateOption);
  // Comes before --kit and --ssid, so either can still override the simulator's values. The parse
  // result is used unchecked: kSimulatorAddress must stay a valid address.
  if (options.simulate) {
    // The simulator always runs on this machine: a kit address from the settings is not it.
    options.kit = *link::KitAddress::parse(QString::fromLatin1(kSimulatorAddress), options.kit);
    // Undoes the mark left by an address from the settings; an explicit --kit sets it again.
    options.kitGiven = false;
    options.fixedSsid = QString::fromLatin1(kSimulatorSSID);
  }
  // Typed by the user just now: refused as a bad option is, before any window.
  auto refuse = [&options](const QString& text) {
    // Only fills in the result; the code that calls it must return by itself.
    options.exitText = QStringLiteral("kubrio: %1\n%2").arg(text, usage());
    options.exitWithError = true;
  };
  if (parser.isSet(kitOption)) {
    const QString text = parser.value(kitOption);
    // Parsed on top of what the settings or the simulator left in options.kit.
    const auto parsed = link::KitAddress::parse(text, options.kit);
    if (!parsed) {
      refuse(addressProblemText(QStringLiteral("--kit"), text, link::KitAddress::problem(text)));
      return options;
    }
    options.kit = *parsed;
    options.kitGiven = true;
  }
  // Stays after --kit, which replaces the whole of options.kit and with it bindPort.
  if (parser.isSet(bindOption)) {
    const QString text = parser.value(bindOption);
    const auto port = link::parsePort(text, true);
    if (!port) {
      refuse(
          bindPortProblemText(QStringLiteral("--bind-port"), text, link::portProblem(text, true)));
      return options;
    }
    options.kit.bindPort = *port;
  }
  // Last, so it replaces the simulator's network name as well.
  if (parser.isSet(ssidOption)) options.fixedSsid = parser.value(ssidOption);
  return options;
}

}  // namespace kubrio::shell
