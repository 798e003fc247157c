// SPDX-License-Identifier: GPL-3.0-or-later
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QSettings>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <optional>

#include "firmware/Settings.h"
#include "labs/LabFilesPage.h"
#include "language/Language.h"
#include "link/KitLink.h"
#include "link/QuitOnSignals.h"
#include "shell/AppVersion.h"
#include "shell/ClassroomStyle.h"
#include "shell/ColorSchemePortal.h"
#include "shell/CommandLine.h"
#include "shell/KitSimulator.h"
#include "shell/LogFile.h"
#include "shell/MainWindow.h"
#include "shell/ShellLog.h"
#include "shell/SingleInstance.h"
#include "store/DataFolder.h"
#include "store/DataModule.h"

namespace {

// The sizes the window manager is given, drawn at build time where the build could; else the SVG,
// which the icon engine renders at those same sizes as the window is shown.
QIcon windowIcon() {
  QIcon icon;
  for (const int size : {16, 32, 64, 128}) {
    const QString file = QStringLiteral(":/icons/window/%1.png").arg(size);
    if (QFile::exists(file)) icon.addFile(file, QSize(size, size));
  }
  return icon.isNull() ? QIcon(QStringLiteral(":/icons/Kubrio.svg")) : icon;
}

}  // namespace

int main(int argc, char* argv[]) {
  using namespace kubrio;
  const QString organization = QStringLiteral("Kubrio");
  const QString application = QStringLiteral("kubrio");
  QStringList args;
  for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);

  QSettings settings(QSettings::IniFormat, QSettings::UserScope, organization, application);
  language::Translations translations(language::chosenLanguage(settings));
  shell::ShellOptions options;
  std::string folderProblem;
  std::optional<shell::SingleInstance> instance;
  {
    // --help, --version, a bad folder and a second start are answered without a display; Qt's
    // own texts (the parser's refusals) need an application object all the same.
    QCoreApplication early(argc, argv);
    translations.install();
    options = shell::parseCommandLine(args, settings);
    if (!options.exitText.isEmpty()) {
      std::fputs(options.exitText.toLocal8Bit().constData(),
                 options.exitWithError ? stderr : stdout);
      return options.exitWithError ? 2 : 0;
    }
    folderProblem = store::prepareDataFolder(
        options.dataDir.toStdString(), options.dataDirOrigin == shell::DataDirOrigin::UserData);
    if (!folderProblem.empty() && options.dataDirOrigin == shell::DataDirOrigin::CommandLine) {
      std::fprintf(stderr, "kubrio: %s\n", folderProblem.c_str());
      return 2;
    }
    if (folderProblem.empty()) {
      instance.emplace(options.dataDir);
      switch (instance->claim(options.files)) {
        case shell::SingleInstance::Role::Forwarded:
          return 0;  // the running program has the window and the files
        case shell::SingleInstance::Role::Unanswered:
          std::fputs(QCoreApplication::translate(
                         "kubrio::shell::Main",
                         "kubrio: o Kubrio já está aberto com a pasta de dados %1 e não "
                         "respondeu.\n")
                         .arg(QDir::toNativeSeparators(options.dataDir))
                         .toLocal8Bit()
                         .constData(),
                     stderr);
          return 1;
        case shell::SingleInstance::Role::First:
        case shell::SingleInstance::Role::Unlocked:
          break;
      }
    }
  }

  QStringList problems = options.problems;
  // Chosen by the settings or the menu entry: said in the window, where the user looks. The
  // data module then fails on the same folder and writes nothing anywhere else.
  if (!folderProblem.empty()) problems << QString::fromStdString(folderProblem);

  shell::LogFile log(QDir(options.dataDir).filePath(QStringLiteral("Logs")),
                     ::isatty(STDERR_FILENO) == 1);
  log.addSecrets({settings.value(QLatin1String(firmware::keys::kApiKey)).toString(),
                  settings.value(QLatin1String(firmware::keys::kAppKey)).toString()});
  if (folderProblem.empty()) {
    if (const QString problem = log.install(); !problem.isEmpty()) {
      problems << QCoreApplication::translate("kubrio::shell::Main",
                                              "Não foi possível gravar o log em %1 (%2). O "
                                              "programa continua sem ele.")
                      .arg(QDir::toNativeSeparators(log.filePath()), problem);
    }
  }
  qCInfo(shell::lcShell).noquote()
      << QStringLiteral("Kubrio %1 starts, Qt %2, data folder %3")
             .arg(shell::getAppVersion(), QLatin1String(qVersion()), options.dataDir);
  if (!translations.problem().isEmpty()) qCWarning(shell::lcShell) << translations.problem();
  if (instance && !instance->errorText().isEmpty())
    qCWarning(shell::lcShell) << "one program per folder:" << instance->errorText();

  QApplication app(argc, argv);
  translations.install();
  // Stopped from a terminal or by the session: the normal quit (activity left, stop frames
  // flushed, simulator ended).
  const link::QuitOnSignals quitOnSignals;
  QApplication::setOrganizationName(organization);
  QApplication::setApplicationName(application);
  QApplication::setDesktopFileName(QStringLiteral("br.com.kubrio.Kubrio"));
  QApplication::setWindowIcon(windowIcon());
  // Asked now, taken just before the window is built if it has come by then, else whenever it
  // comes: a portal that hangs delays nothing and the program starts light.
  shell::ColorSchemePortal portal;
  portal.start();
  shell::ClassroomStyle::apply(app);
  QObject::connect(&portal, &shell::ColorSchemePortal::schemeChanged, &app,
                   [&app](shell::ColorSchemePortal::Scheme scheme) {
                     shell::ClassroomStyle::setDark(
                         app, scheme == shell::ColorSchemePortal::Scheme::Dark);
                   });

  std::unique_ptr<shell::KitSimulator> simulator;
  if (options.simulate) {
    simulator = std::make_unique<shell::KitSimulator>();
    const QString problem = simulator->start(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kitsim")),
        options.kit);
    if (!problem.isEmpty()) problems << problem;
  }

  // The library is made before the window and outlives it: the firmware window and the lab pages
  // still reach it while the window is torn down. Its file opens once the menu is painted, or
  // sooner when something needs it (a file to import).
  store::DataModule library(options.dataDir.toStdString(), store::DataModule::defaultAppVersion(),
                            store::DataModule::Opening::Later);
  link::KitLink kitLink(options.kit, link::Timing{}, nullptr, options.fixedSsid);
  shell::MainWindowOptions mainOptions;
  // A fixed network never raises a change event: read it once the window is up.
  mainOptions.refreshLinkAfterShow = !options.fixedSsid.isEmpty();
  portal.settle();
  shell::MainWindow window(kitLink, &library, mainOptions);

  // Files given here or by a later start are imported as if dropped on the window.
  const auto importFiles = [&window](const QStringList& files) {
    if (!files.isEmpty()) window.labFiles().importFiles(files);
  };
  if (instance) {
    if (!instance->listen())
      qCWarning(shell::lcShell) << "one program per folder:" << instance->errorText();
    QObject::connect(&*instance, &shell::SingleInstance::activationRequested, &window,
                     [&window, importFiles](const QStringList& files) {
                       if (window.isMinimized()) window.showNormal();
                       window.raise();
                       window.activateWindow();
                       importFiles(files);
                     });
  }
  window.show();
  for (const QString& problem : problems)
    QTimer::singleShot(0, &window, [&window, problem] { window.showMessage(problem); });
  if (!options.files.isEmpty())
    QTimer::singleShot(0, &window, [importFiles, files = options.files] { importFiles(files); });

  const int status = app.exec();
  if (simulator) simulator->stop();  // after the last frames have left on quit
  qCInfo(shell::lcShell) << "Kubrio ends with status" << status;
  return status;
}
