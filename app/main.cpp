#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QSettings>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "link/KitLink.h"
#include "link/QuitOnSignals.h"
#include "shell/ClassroomStyle.h"
#include "shell/CommandLine.h"
#include "shell/KitSimulator.h"
#include "shell/MainWindow.h"
#include "store/DataFolder.h"
#include "store/DataModule.h"

int main(int argc, char* argv[]) {
  using namespace kubrio;
  const QString organization = QStringLiteral("Kubrio");
  const QString application = QStringLiteral("kubrio");
  QStringList args;
  for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);

  // Before QApplication: --help, --version and a bad folder are answered without a display.
  QSettings settings(QSettings::IniFormat, QSettings::UserScope, organization, application);
  const shell::ShellOptions options = shell::parseCommandLine(args, settings);
  if (!options.exitText.isEmpty()) {
    std::fputs(options.exitText.toLocal8Bit().constData(), options.exitWithError ? stderr : stdout);
    return options.exitWithError ? 2 : 0;
  }
  QStringList problems = options.problems;
  const std::string folderProblem = store::prepareDataFolder(
      options.dataDir.toStdString(), options.dataDirOrigin == shell::DataDirOrigin::UserData);
  if (!folderProblem.empty()) {
    if (options.dataDirOrigin == shell::DataDirOrigin::CommandLine) {
      std::fprintf(stderr, "kubrio: %s\n", folderProblem.c_str());
      return 2;
    }
    // Chosen by the settings or the menu entry: said in the window, where the user looks. The
    // data module then fails on the same folder and writes nothing anywhere else.
    problems << QString::fromStdString(folderProblem);
  }

  QApplication app(argc, argv);
  // Stopped from a terminal or by the session: the normal quit (activity left, stop frames
  // flushed, simulator ended).
  const link::QuitOnSignals quitOnSignals;
  QApplication::setOrganizationName(organization);
  QApplication::setApplicationName(application);
  QApplication::setDesktopFileName(QStringLiteral("br.com.kubrio.Kubrio"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/Kubrio.svg")));
  shell::ClassroomStyle::apply(app);

  std::unique_ptr<shell::KitSimulator> simulator;
  if (options.simulate) {
    simulator = std::make_unique<shell::KitSimulator>();
    const QString problem = simulator->start(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kitsim")),
        options.kit);
    if (!problem.isEmpty()) problems << problem;
  }

  // The library opens before the window exists, and outlives it: the firmware window and the lab
  // pages still reach it while the window is torn down.
  store::DataModule library(options.dataDir.toStdString());
  link::KitLink kitLink(options.kit, link::Timing{}, nullptr, options.fixedSsid);
  shell::MainWindowOptions mainOptions;
  // A fixed network never raises a change event: read it once the window is up.
  mainOptions.refreshLinkAfterShow = !options.fixedSsid.isEmpty();
  shell::MainWindow window(kitLink, &library, mainOptions);
  window.show();
  for (const QString& problem : problems)
    QTimer::singleShot(0, &window, [&window, problem] { window.showMessage(problem); });

  const int status = app.exec();
  if (simulator) simulator->stop();  // after the last frames have left on quit
  return status;
}
