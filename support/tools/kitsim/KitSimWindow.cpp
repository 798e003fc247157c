// SPDX-License-Identifier: GPL-3.0-or-later
#include "KitSimWindow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "KitSim.h"
#include "KitView.h"
#include "SimClock.h"
#include "TonePlayer.h"

namespace kubrio::kitsim {
namespace {

constexpr int kBuzzerDevice = 2;

}  // namespace

KitSimWindow::KitSimWindow(KitModel& model, SimClock& clock, KitSim& sim, bool muted,
                           QWidget* parent)
    : QWidget(parent, Qt::Window), model_(model), clock_(clock) {
  setObjectName(QStringLiteral("KitSimulatorWindow"));
  setWindowTitle(tr("Simulador do kit"));

  view_ = new KitView(model_, this);

  auto* reset = new QPushButton(tr("Voltar ao início"), this);
  reset->setObjectName(QStringLiteral("BtSimReset"));
  auto* clear = new QPushButton(tr("Limpar rastro"), this);
  clear->setObjectName(QStringLiteral("BtSimClearTrail"));
  pause_ = new QPushButton(tr("Pausar"), this);
  pause_->setObjectName(QStringLiteral("BtSimPause"));
  pause_->setCheckable(true);
  mute_ = new QCheckBox(tr("Sem som"), this);
  mute_->setObjectName(QStringLiteral("SwSimMute"));
  // The address is read once, here, so the simulator should be bound before the window is built
  // for the label to show the real port.
  auto* address = new QLabel(tr("escutando em %1").arg(sim.address()), this);
  address->setObjectName(QStringLiteral("LbSimAddress"));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(reset);
  buttons->addWidget(clear);
  buttons->addWidget(pause_);
  buttons->addWidget(mute_);
  buttons->addStretch();
  buttons->addWidget(address);

  list_ = new QPlainTextEdit(this);
  list_->setObjectName(QStringLiteral("MemoKitSim"));
  list_->setAccessibleName(tr("Quadros recebidos pelo simulador"));
  list_->setReadOnly(true);
  // Beyond this many lines the list drops its oldest ones, so a long session does not grow it
  // without end.
  list_->setMaximumBlockCount(kListMax);
  list_->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont mono(QStringLiteral("monospace"));
  mono.setStyleHint(QFont::Monospace);
  list_->setFont(mono);

  auto* top = new QWidget(this);
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  topLayout->addWidget(view_, 1);
  topLayout->addLayout(buttons);
  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(top);
  split->addWidget(list_);
  split->setSizes({600, 220});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(split);
  resize(1100, 820);
  // At the right of the screen: the program that drives the kit usually stands at its left.
  if (const QScreen* s = screen(); s != nullptr) {
    const QRect room = s->availableGeometry();
    resize(std::min(width(), room.width()), std::min(height(), room.height()));
    // QRect's right() is the last column inside the rectangle, hence the + 1: with a right edge of
    // 1919 and a width of 1100 the window starts at 820 and ends at 1919.
    move(room.right() - width() + 1, room.top());
  }

  // The player must exist before the mute box is set below, because the toggled handler uses it.
  tone_ = new TonePlayer(this);
  connect(reset, &QPushButton::clicked, this, [this] {
    model_.resetCar();
    view_->update();
  });
  connect(clear, &QPushButton::clicked, this, [this] {
    model_.clearTrail();
    view_->update();
  });
  connect(pause_, &QPushButton::toggled, this, &KitSimWindow::onPauseToggled);
  connect(mute_, &QCheckBox::toggled, this, &KitSimWindow::onMuteToggled);
  connect(&sim, &KitSim::listed, this, [this](const QString& line) {
    // More than a refresh can list would scroll by unread, and laying it out would hold up the
    // floor: only the newest lines are kept, the others counted.
    if (pending_.size() >= 2 * qsizetype{kListPerRefresh}) {
      // Lines go in blocks, not one by one, so a flood does not shift the list for each new line.
      // Counting them here keeps the total in the notice right.
      dropped_ += kListPerRefresh;
      pending_.remove(0, kListPerRefresh);
    }
    pending_ << line;
  });
  mute_->setChecked(muted);
  // Setting the box emits toggled only when its state changes, so a window that starts with sound
  // needs this call to get its note.
  updateSoundNote();

  // The screen's refresh rate, not the frames' rate, sets how often the floor is drawn.
  double hz = 60;
  // A reported rate below 20 Hz is not used, and 60 stands in for it. At 60 Hz the interval rounds
  // to 17 ms.
  if (const QScreen* s = screen(); s != nullptr && s->refreshRate() >= 20) hz = s->refreshRate();
  frameTimer_.setTimerType(Qt::PreciseTimer);
  frameTimer_.setInterval(static_cast<int>(std::lround(1000.0 / hz)));
  connect(&frameTimer_, &QTimer::timeout, this, &KitSimWindow::refresh);
  frameTimer_.start();
}

KitSimWindow::~KitSimWindow() = default;

void KitSimWindow::refresh() {
  // The model moves on first, so the sound and the picture below show the same moment.
  model_.advanceTo(clock_.nowMs());
  if (!pending_.isEmpty()) {
    if (pending_.size() > kListPerRefresh) {
      dropped_ += pending_.size() - kListPerRefresh;
      pending_.remove(0, pending_.size() - kListPerRefresh);
    }
    if (dropped_ > 0) {
      // The notice goes in front because the lines it counts are older than the ones kept. It is
      // added after the trimming, so it cannot be trimmed away itself.
      pending_.prepend(tr("[%1 quadros não listados: chegaram depressa demais]").arg(dropped_));
      dropped_ = 0;
    }
    list_->appendPlainText(pending_.join(QLatin1Char('\n')));
    pending_.clear();
  }
  updateSound();
  view_->update();
}

void KitSimWindow::updateSound() {
  // A paused clock counts as silence: the tone stops and sounding_ is cleared, so on resuming, the
  // rest of the note is started again.
  const std::optional<PlayingEvent> playing = clock_.paused() ? std::nullopt : model_.playing();
  const bool note =
      playing && playing->event.device == kBuzzerDevice && playing->event.frequency > 0;
  if (!note) {
    if (sounding_) tone_->stop();
    sounding_.reset();
    return;
  }
  // This runs on each refresh, so without this check a held note would restart many times a
  // second.
  if (sounding_ && sounding_->sameSounding(*playing)) return;
  sounding_ = playing;
  const bool wasAvailable = tone_->available();
  // The length is what remains of the note, not its full duration: a 500 ms note noticed 10 ms
  // late is played for 490 ms, so it does not run into the next event.
  tone_->play(playing->event.frequency, static_cast<int>(playing->endMs - model_.nowMs()));
  // Playing can change whether audio output is available, and the text in the view must then
  // follow.
  if (wasAvailable != tone_->available()) updateSoundNote();
}

void KitSimWindow::onPauseToggled(bool paused) {
  clock_.setPaused(paused);
  pause_->setText(paused ? tr("Continuar") : tr("Pausar"));
  view_->setPaused(paused);
  view_->update();
}

void KitSimWindow::onMuteToggled(bool muted) {
  tone_->setMuted(muted);
  // Unmuted in the middle of a note: the rest of it sounds.
  sounding_.reset();
  updateSoundNote();
}

void KitSimWindow::updateSoundNote() {
  // Muting is checked first, so a muted simulator without audio output reports the user's choice
  // and not the missing device.
  if (tone_->muted()) {
    view_->setSoundNote(tr("som desligado"));
  } else if (!tone_->available()) {
    view_->setSoundNote(tr("sem saída de áudio: só a nota aparece"));
  } else {
    view_->setSoundNote({});
  }
}

}  // namespace kubrio::kitsim
