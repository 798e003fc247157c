// SPDX-License-Identifier: GPL-3.0-or-later
#include "labs/PathPanel.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "drive/FloorFile.h"
#include "labs/PathPreview.h"
#include "link/KitVocabulary.h"
#include "widgets/NamedComboBox.h"

namespace kubrio::labs {
namespace {

// Keeps a floor picker, a path preview and a warning line in step with the lab being edited. A
// change of steps or of floor goes through recompute, which builds a PathPlan from events_, floor_
// and timing_ and hands it to the preview; the panel reads the plan back from there. During a run,
// carStepStarted starts a clock and a timer, and each tick asks the plan where the car is by then.
constexpr int kMarkerMs = 33;

}  // namespace

PathPanel::PathPanel(const link::Timing& timing, QWidget* parent)
    : QWidget(parent), timing_(timing) {
  setObjectName(QStringLiteral("PathPanel"));
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  auto* head = new QHBoxLayout;
  title_ = new QLabel(tr("trajeto aproximado"));
  title_->setObjectName(QStringLiteral("LbPathTitle"));
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);
  floors_ = new widgets::NamedComboBox;
  floors_->setObjectName(QStringLiteral("CBPathFloor"));
  floors_->setAccessibleName(tr("Chão"));
  // A floor that fails to load is left out of both floorSources_ and the combo, so an index means
  // the same floor in both. The first one that loads is the floor shown at the start.
  for (const QString& source : drive::FloorFile::shipped()) {
    const drive::FloorFile::Result r = drive::FloorFile::load(source);
    if (!r.floor) continue;
    floorSources_ << source;
    floors_->addItem(r.floor->name());
    if (floorSources_.size() == 1) floor_ = *r.floor;
  }
  floors_->addItem(tr("Abrir arquivo…"));
  head->addWidget(title_, 1);
  head->addWidget(floors_);
  col->addLayout(head);
  preview_ = new PathPreview;
  col->addWidget(preview_, 1);
  clamped_ = new QLabel;
  clamped_->setObjectName(QStringLiteral("LbPathClamped"));
  clamped_->setWordWrap(true);
  clamped_->hide();
  col->addWidget(clamped_);

  // activated comes from the user's choice only, not from setCurrentIndex, so the code below can
  // move the selection without being called again.
  connect(floors_, &QComboBox::activated, this, &PathPanel::onFloorChosen);
  markerTimer_.setInterval(kMarkerMs);
  connect(&markerTimer_, &QTimer::timeout, this, &PathPanel::moveMarker);
  recompute(false);
}

void PathPanel::showLab(int kind, const std::vector<store::LabEvent>& events) {
  setVisible(kind == link::KBRIO_LABPROG);
  // Kept as a copy because a later change of floor computes the path again without the caller.
  events_ = events;
  recompute(true);
}

// sameFloor may be true only while floor_ is the floor of the preview's plan; otherwise steps
// driven on the old floor would be kept. The new plan is complete before setPlan replaces the one
// it copied from.
void PathPanel::recompute(bool sameFloor) {
  // On the same floor the steps before the first changed one are taken over as they are.
  preview_->setPlan(PathPlan(events_, floor_, timing_, sameFloor ? &preview_->plan() : nullptr));
  QStringList orders;
  for (int order : preview_->plan().clampedOrders()) orders << QString::number(order);
  clamped_->setVisible(!orders.isEmpty());
  clamped_->setText(orders.isEmpty()
                        ? QString()
                        : tr("Passos com valores fora da faixa, mostrados como o carro os "
                             "recebe: %1.")
                              .arg(orders.join(QStringLiteral(", "))));
}

void PathPanel::setSelectedStep(int row) { preview_->setSelectedStep(row); }

void PathPanel::carStepStarted(int row) {
  markerRow_ = row;
  if (row < 0) {
    carRunEnded();
    return;
  }
  // Restarted for each step, because poseAt counts from that step's own drive frame.
  stepClock_.start();
  // Puts the marker on the new step at once instead of one timer interval later.
  moveMarker();
  markerTimer_.start();
}

void PathPanel::carRunEnded() {
  markerTimer_.stop();
  markerRow_ = -1;
  preview_->setMarker(std::nullopt);
}

void PathPanel::moveMarker() {
  if (markerRow_ < 0) return;
  preview_->setMarker(preview_->plan().poseAt(static_cast<std::size_t>(markerRow_),
                                              std::chrono::milliseconds(stepClock_.elapsed())));
}

// The combo holds the shipped floors, then the opened file's floor if there is one, then the entry
// that opens a file. With three shipped floors the file's floor is at 3 and the opening entry at
// 4; before a file is opened, that entry is at 3.
void PathPanel::onFloorChosen(int index) {
  if (index < floorSources_.size()) {
    const drive::FloorFile::Result r = drive::FloorFile::load(floorSources_[index]);
    if (r.floor) {
      floorIndex_ = index;
      setFloor(*r.floor);
    }
    return;
  }
  if (index == floors_->count() - 1) {
    chooseFloorFile();
  } else if (fileFloor_) {
    floorIndex_ = index;
    setFloor(*fileFloor_);
  }
}

void PathPanel::chooseFloorFile() {
  // Back to the floor shown until a file is taken.
  floors_->setCurrentIndex(floorIndex_);
  QFileDialog dialog(this, tr("Abrir chão"));
  dialog.setObjectName(QStringLiteral("PathFloorDialog"));
  dialog.setNameFilter(tr("Chão (*.json)"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  useFloorFile(dialog.selectedFiles().constFirst());
}

bool PathPanel::useFloorFile(const QString& path) {
  const drive::FloorFile::Result r = drive::FloorFile::load(path);
  if (!r.floor) {
    emit messageRequested(r.problem);
    return false;
  }
  // A file's floor is listed just before "Abrir arquivo…", in place of the last one opened.
  const int fileItem = static_cast<int>(floorSources_.size());
  // The shipped floors and the opening entry make fileItem + 1 items. One more means that an
  // earlier file's floor is listed, and it sits at fileItem.
  if (floors_->count() > fileItem + 1) floors_->removeItem(fileItem);
  floors_->insertItem(fileItem, r.floor->name());
  floorIndex_ = fileItem;
  floors_->setCurrentIndex(fileItem);
  fileFloor_ = r.floor;
  setFloor(*r.floor);
  return true;
}

void PathPanel::setFloor(const drive::Floor& floor) {
  floor_ = floor;
  recompute(false);
}

}  // namespace kubrio::labs
