#include "shell/KitSimulator.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QScreen>
#include <QUdpSocket>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <csignal>

namespace kubrio::shell {

KitSimulator::KitSimulator(QObject* parent) : QObject(parent) {
  process_.setProcessChannelMode(QProcess::MergedChannels);
  process_.setChildProcessModifier([parent = ::getpid()] {
    // Ctrl+C in the terminal goes to kubrio alone, which sends its last frames and then ends
    // the simulator; and a kubrio that dies anyway takes the simulator with it.
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(0);  // it died before the line above
  });
  connect(&process_, &QProcess::readyReadStandardOutput, this, &KitSimulator::ReadOutput);
  connect(&process_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus) {
    if (output_) output_->appendPlainText(QStringLiteral("[kitsim terminou: %1]").arg(code));
  });

  window_ = std::make_unique<QWidget>(nullptr, Qt::Window);
  QWidget* window = window_.get();
  window->setObjectName(QStringLiteral("KitSimulatorWindow"));
  window->setWindowTitle(QStringLiteral("Simulador do kit"));
  window->setAttribute(Qt::WA_QuitOnClose, false);
  output_ = new QPlainTextEdit(window);
  output_->setObjectName(QStringLiteral("MemoKitSim"));
  output_->setAccessibleName(QStringLiteral("Quadros recebidos pelo simulador"));
  output_->setReadOnly(true);
  output_->setMaximumBlockCount(5000);
  // A frame's line is wider than the window: wrapped, its decoded fields stay in sight.
  output_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  QFont mono(QStringLiteral("monospace"));
  mono.setStyleHint(QFont::Monospace);
  output_->setFont(mono);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(output_);
  window->resize(640, 320);
}

KitSimulator::~KitSimulator() { Stop(); }

bool KitSimulator::IsPortTaken(const link::KitAddress& address) {
  QUdpSocket probe;
  return !probe.bind(address.host, address.port);
}

QString KitSimulator::Start(const QString& program, const link::KitAddress& address) {
  if (IsPortTaken(address)) {
    alreadyListening_ = true;
    output_->appendPlainText(
        QStringLiteral("Já há um simulador em %1; os quadros aparecem na saída dele.")
            .arg(address.ToString()));
    return {};
  }
  if (!QFileInfo(program).isExecutable())
    return QStringLiteral("Simulador não encontrado: %1").arg(program);
  process_.start(program, {QStringLiteral("--bind"), address.ToString()});
  if (!process_.waitForStarted(3000))
    return QStringLiteral("Não foi possível iniciar o simulador: %1").arg(process_.errorString());
  output_->appendPlainText(QStringLiteral("kitsim escutando em %1").arg(address.ToString()));
  return {};
}

void KitSimulator::ShowWindow(QWidget* mainWindow) {
  if (!window_) return;
  if (mainWindow) {
    // Beside the main window, as tall as it and as wide as the screen leaves room for.
    const QRect frame = mainWindow->frameGeometry();
    int width = 640;
    if (const QScreen* screen = mainWindow->screen()) {
      const QRect room = screen->availableGeometry();
      width = std::clamp(room.right() - frame.right() - 16, 640, 1100);
    }
    window_->resize(width, frame.height());
    window_->move(frame.right() + 8, frame.top());
  }
  window_->show();
}

void KitSimulator::ReadOutput() {
  const QString text = QString::fromUtf8(process_.readAllStandardOutput());
  if (!output_) return;
  for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    output_->appendPlainText(line);
}

void KitSimulator::Stop() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.terminate();
  if (!process_.waitForFinished(2000)) {
    process_.kill();
    process_.waitForFinished(1000);
  }
}

}  // namespace kubrio::shell
