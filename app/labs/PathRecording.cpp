// SPDX-License-Identifier: GPL-3.0-or-later
#include "labs/PathRecording.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "labs/EventSummary.h"
#include "labs/LabDatabase.h"
#include "link/KitVocabulary.h"

namespace kubrio::labs {

// Turns a recorded drive into a stored lab file. A caller gets a name from the modal dialog, then
// hands that name and the raw recorded steps to the saving method, which converts them to event
// rows itself. Nothing is kept between the calls, and both the dialog and the save report "no
// result" as an empty optional.
std::vector<store::LabEvent> PathRecording::eventsOf(
    const std::vector<drive::RecordedStep>& steps) {
  std::vector<store::LabEvent> events;
  events.reserve(steps.size());
  for (const drive::RecordedStep& s : steps) {
    store::LabEvent e;
    // Read before the push, so the order counts from 1: the third step sees two events stored and
    // gets 3.
    e.order = static_cast<int>(events.size()) + 1;
    e.carMove = s.move;
    e.carSpeed = s.speed;
    e.carCurve = s.curve;
    e.carTime = s.units;
    // The other columns as a new event of the editor starts them.
    e.ledColor = 1;
    e.ledTimeMs = kLedTimeRange.min;
    // Last, because the summary is built from the fields filled in above.
    e.detail = summarizeEvent(link::KBRIO_LABPROG, e);
    events.push_back(e);
  }
  return events;
}

std::optional<QString> PathRecording::askName(QWidget* parent, int stepCount) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("DlgRecordedLab"));
  dialog.setWindowTitle(tr("Gravar percurso"));
  auto* col = new QVBoxLayout(&dialog);
  auto* text = new QLabel(stepCount == 1
                              ? tr("1 passo gravado. Nome do novo laboratório:")
                              : tr("%1 passos gravados. Nome do novo laboratório:").arg(stepCount));
  text->setWordWrap(true);
  col->addWidget(text);
  auto* name = new QLineEdit;
  name->setObjectName(QStringLiteral("EdRecordedLabName"));
  name->setPlaceholderText(tr("Nome do arquivo"));
  name->setAccessibleName(tr("Nome do arquivo"));
  text->setBuddy(name);
  col->addWidget(name);
  auto* buttons = new QDialogButtonBox;
  QPushButton* save = buttons->addButton(tr("Salvar"), QDialogButtonBox::AcceptRole);
  save->setObjectName(QStringLiteral("BtRecordedLabSave"));
  save->setDefault(true);
  QPushButton* cancel = buttons->addButton(tr("Cancelar"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("BtRecordedLabCancel"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  col->addWidget(buttons);
  name->setFocus();
  // Cancel, Escape and closing the window all end here. Accepting a blank field instead returns an
  // empty string, which is not the same as nothing.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return name->text();
}

std::optional<store::RowId> PathRecording::save(LabDatabase& database, const QString& name,
                                                const std::vector<drive::RecordedStep>& steps) {
  if (!database.ensureReady()) return std::nullopt;
  store::LabFile file;
  if (!database.guarded([&] {
        file = database.store().addFileWithEvents(link::KBRIO_LABPROG, name, eventsOf(steps));
      }))
    return std::nullopt;
  // A guarded call that succeeded still counts as a failure unless it yielded a positive id.
  if (file.id <= 0) return std::nullopt;
  return file.id;
}

}  // namespace kubrio::labs
