// SPDX-License-Identifier: GPL-3.0-or-later
// kitsim: stands in for the kit on a network without one. Prints each datagram it receives,
// decoded by the kit frame table, with its arrival time and a verdict; with --window it also
// shows the simulated kit: the car on a floor, its arm and claw, the LED and the buzzer.

#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QSettings>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "KitModel.h"
#include "KitSim.h"
#include "KitSimWindow.h"
#include "SimClock.h"
#include "Version.h"
#include "drive/FloorFile.h"
#include "language/Language.h"
#include "link/KitEndpoint.h"
#include "link/QuitOnSignals.h"

namespace {

// Runs the simulator from the command line: it reads the options, prepares the floor, binds the
// socket and then leaves the work to the Qt event loop. A setup that fails ends the process with a
// message on stderr, using one status for bad arguments or floor files and 1 for the rest. Status
// messages go to stderr, which leaves stdout to the frame listing. The model and the clock are
// created once in main() and shared by the receiver and the optional window.
constexpr int kExitUsage = 2;

const char kHelp[] = QT_TRANSLATE_NOOP(
    "kitsim",
    "Uso: kitsim [--bind ENDEREÇO:PORTA] [--json] [--floor ARQUIVO] [--window [--mute]]\n"
    "\n"
    "Simulador do kit Kubrio: recebe os quadros UDP que o programa envia ao kit e mostra\n"
    "uma linha por datagrama, com a hora de chegada, o intervalo desde o anterior da mesma\n"
    "origem, a origem, o veredito (OK, tamanho errado, CRC errado, comando desconhecido)\n"
    "e os campos decodificados.\n"
    "\n"
    "  --bind ENDEREÇO:PORTA  onde escutar (padrão 127.0.0.1:1025)\n"
    "  --json                 uma linha JSON por datagrama, com o estado simulado do kit\n"
    "                         depois dele em \"kit\" (posição do carro, modo, LED, buzzer...)\n"
    "  --floor ARQUIVO        o chão simulado, de um arquivo JSON (tamanho, fitas, partida,\n"
    "                         luz); sem ele, a pista com a linha preta\n"
    "  --window               abre a janela do simulador: o carro num chão com uma linha\n"
    "                         preta e uma luz, o braço e a garra, o LED, o buzzer e os quadros\n"
    "  --mute                 com --window, começa sem som\n"
    "  --help                 mostra esta ajuda\n"
    "  --version              mostra a versão\n"
    "\n"
    "No mesmo computador o programa também usa a porta local 1025: escolha outra,\n"
    "por exemplo --bind 127.0.0.1:41025, e envie o programa para lá (kubrio --kit "
    "127.0.0.1:41025).\n"
    "Termina com Ctrl+C.\n");

// The help in the chosen language.
QString help() { return QCoreApplication::translate("kitsim", kHelp); }

// Does not return, so callers go on without an else branch. std::exit() does not destroy the
// locals of main(), hence it serves only before the event loop starts.
void fail(const QString& message, int status) {
  std::fprintf(stderr, "kitsim: %s\n", message.toLocal8Bit().constData());
  std::exit(status);
}

// Walks the arguments once, from left to right, so a repeated option takes its last value. Help
// and version exit on the spot, before later arguments are looked at. floorPath stays empty when
// no floor is given.
kubrio::kitsim::Options parseArguments(const QStringList& args, QString& floorPath) {
  kubrio::kitsim::Options options;
  for (int i = 1; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
      std::fputs(help().toUtf8().constData(), stdout);
      std::exit(0);
    } else if (arg == QLatin1String("--version")) {
      std::printf("kitsim %s\n", KUBRIO_VERSION);
      std::exit(0);
    } else if (arg == QLatin1String("--json")) {
      options.json = true;
    } else if (arg == QLatin1String("--window")) {
      options.window = true;
    } else if (arg == QLatin1String("--mute")) {
      options.mute = true;
    } else if (arg == QLatin1String("--floor") || arg.startsWith(QLatin1String("--floor="))) {
      if (arg.startsWith(QLatin1String("--floor="))) {
        // The prefix "--floor=" is 8 characters long, and "--bind=" below is 7.
        floorPath = arg.mid(8);
      } else if (i + 1 < args.size()) {
        // The increment consumes the following argument, so the loop does not read the path as an
        // option. It is taken whatever it looks like, even with leading dashes.
        floorPath = args[++i];
      } else {
        fail(QCoreApplication::translate("kitsim", "falta o arquivo depois de --floor"),
             kExitUsage);
      }
    } else if (arg == QLatin1String("--bind") || arg.startsWith(QLatin1String("--bind="))) {
      QString value;
      if (arg.startsWith(QLatin1String("--bind="))) {
        value = arg.mid(7);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        fail(QCoreApplication::translate("kitsim",
                                         "falta o endereço depois de --bind (ENDEREÇO:PORTA)"),
             kExitUsage);
      }
      // Parsed at once, so a malformed address stops the program before any socket is opened.
      const std::optional<kubrio::link::KitAddress> address =
          kubrio::link::KitAddress::parse(value);
      if (!address) {
        fail(QCoreApplication::translate(
                 "kitsim", "endereço inválido: %1 (esperado ENDEREÇO:PORTA, ex. 127.0.0.1:41025)")
                 .arg(value),
             kExitUsage);
      }
      options.host = address->host;
      options.port = address->port;
    } else {
      // The usage is the help's first line.
      const QString text = help();
      // The + 1 keeps the line break, so the hint starts on a line of its own. Both values go into
      // a single arg() call, so a %2 typed by the user is not taken for a placeholder.
      fail(QCoreApplication::translate("kitsim", "opção desconhecida: %1\n%2Veja kitsim --help.")
               .arg(arg, text.left(text.indexOf(QLatin1Char('\n')) + 1)),
           kExitUsage);
    }
  }
  return options;
}

// Colour needs a terminal on stdout and no NO_COLOR in the environment; the variable counts even
// when its value is empty.
bool colourWanted() { return ::isatty(STDOUT_FILENO) == 1 && std::getenv("NO_COLOR") == nullptr; }

// The window needs a GUI application, the console tool must run without a display.
bool windowWanted(int argc, char** argv) {
  // Reads the raw argv because the type of application has to be known before Qt's own argument
  // list exists.
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--window") return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Declared first and so destroyed last: the window and the other Qt objects below must be gone
  // before the application is.
  std::unique_ptr<QCoreApplication> app;
  if (windowWanted(argc, argv)) {
    app = std::make_unique<QApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  QCoreApplication::setApplicationName(QStringLiteral("kitsim"));
  // The language the user chose for Kubrio, read from its settings.
  const QSettings kubrioSettings(QSettings::IniFormat, QSettings::UserScope,
                                 QStringLiteral("Kubrio"), QStringLiteral("kubrio"));
  kubrio::language::Translations translations(kubrio::language::chosenLanguage(kubrioSettings));
  // Comes before the arguments are parsed, since the help and the error messages are already
  // translated texts.
  translations.install();
  QString floorPath;
  kubrio::kitsim::Options options = parseArguments(QCoreApplication::arguments(), floorPath);
  // JSON lines are for programs to read, so they stay without colour even on a terminal.
  options.colour = !options.json && colourWanted();

  // A reader that goes away must end us through a failed write, not kill us mid-line.
  std::signal(SIGPIPE, SIG_IGN);
  const kubrio::link::QuitOnSignals quitOnSignals;
  if (!quitOnSignals.installed())
    fail(QCoreApplication::translate("kitsim", "não foi possível preparar os sinais"), 1);

  kubrio::kitsim::KitModel model;
  if (!floorPath.isEmpty()) {
    const kubrio::drive::FloorFile::Result floor = kubrio::drive::FloorFile::load(floorPath);
    // A file that cannot be used ends the program with the loader's own explanation, rather than
    // falling back to the default floor.
    if (!floor.floor) fail(floor.problem, kExitUsage);
    model.setFloor(*floor.floor);
  }
  // The clock and the model are passed on by reference. Being declared before sim and window, they
  // outlive both.
  kubrio::kitsim::SimClock clock;
  kubrio::kitsim::KitSim sim(options, stdout, model, clock);
  QString problem;
  // Binding comes before the window and the listening message, so neither appears if the address
  // cannot be used.
  if (!sim.bind(&problem)) fail(problem, 1);
  // Also in the window: a reader that went away is the program that started us, now gone.
  QObject::connect(&sim, &kubrio::kitsim::KitSim::outputClosed, app.get(), &QCoreApplication::quit);
  std::unique_ptr<kubrio::kitsim::KitSimWindow> window;
  if (options.window) {
    window = std::make_unique<kubrio::kitsim::KitSimWindow>(model, clock, sim, options.mute);
    window->show();
  }

  std::fprintf(stderr, "kitsim: %s\n",
               QCoreApplication::translate("kitsim", "escutando em %1 (Ctrl+C termina)")
                   .arg(sim.address())
                   .toLocal8Bit()
                   .constData());
  std::fflush(stderr);
  if (!options.json) {
    std::fprintf(stdout, "%s\n", kubrio::kitsim::textHeader(options.colour).toUtf8().constData());
    // A piped stdout is buffered in blocks; without the flush the reader would not see the header
    // until much later.
    std::fflush(stdout);
  }

  // Blocks until something asks the application to quit, such as a closed output or, by Qt's
  // default, the last window closing.
  const int status = QCoreApplication::exec();
  const qint64 received = sim.Received();
  // The singular is for exactly one; zero takes the plural.
  const QString what = received == 1
                           ? QCoreApplication::translate("kitsim", "datagrama recebido")
                           : QCoreApplication::translate("kitsim", "datagramas recebidos");
  std::fprintf(stderr, "kitsim: %s\n",
               QCoreApplication::translate("kitsim", "terminado, %1 %2")
                   .arg(QString::number(received), what)
                   .toLocal8Bit()
                   .constData());
  return status;
}
