#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "link/QuitOnSignals.h"
#include "shell/CommandLine.h"
#include "shell/KitSimulator.h"
#include "shell/UMain.h"
#include "store/UFormDatabase.h"

int main(int argc, char* argv[]) {
  using namespace kubrio;
  QApplication app(argc, argv);
  // Stopped from a terminal or by the session: the normal quit (activity left, stop frames
  // flushed, simulator ended).
  const link::QuitOnSignals quitOnSignals;
  QApplication::setOrganizationName(QStringLiteral("Kubrio"));
  QApplication::setApplicationName(QStringLiteral("kubrio"));

  QSettings settings(QSettings::IniFormat, QSettings::UserScope,
                     QCoreApplication::organizationName(), QCoreApplication::applicationName());
  const shell::ShellOptions options = shell::ParseCommandLine(app.arguments(), settings);
  if (!options.exitText.isEmpty()) {
    std::fputs(options.exitText.toLocal8Bit().constData(), options.exitWithError ? stderr : stdout);
    return options.exitWithError ? 2 : 0;
  }

  QStringList problems = options.problems;
  std::unique_ptr<shell::KitSimulator> simulator;
  if (options.simulate) {
    simulator = std::make_unique<shell::KitSimulator>();
    const QString problem = simulator->Start(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kitsim")),
        options.kit);
    if (!problem.isEmpty()) problems << problem;
  }

  shell::TFMainOptions mainOptions;
  mainOptions.kit = options.kit;
  mainOptions.fixedSsid = options.fixedSsid;
  // A fixed network never raises a change event: read it once the window is up.
  mainOptions.refreshLinkAfterShow = !options.fixedSsid.isEmpty();
  // The data module comes after the main screen but must outlive it: the firmware window and
  // the lab pages still reach it while the screen is torn down.
  std::unique_ptr<store::TDMdatabase> DMdatabase;
  shell::TFMain FMain(std::move(mainOptions));
  DMdatabase = std::make_unique<store::TDMdatabase>();
  FMain.AttachDataModule(DMdatabase.get());
  FMain.show();
  if (simulator) simulator->ShowWindow(&FMain);
  for (const QString& problem : problems)
    QTimer::singleShot(0, &FMain, [&FMain, problem] { FMain.ShowMessage(problem); });

  const int status = app.exec();
  if (simulator) simulator->Stop();  // after the last frames have left on quit
  return status;
}
