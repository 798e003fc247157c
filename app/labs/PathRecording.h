// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QString>
#include <optional>
#include <vector>

#include "drive/DriveRecorder.h"
#include "store/LabStore.h"

class QWidget;

namespace kubrio::labs {

class LabDatabase;

// A drive recorded in the Explorer becomes a programmed-car lab file: its steps as events, each
// with its summary, under the name the user gives (taken as written, as "Salvar" takes it).
class PathRecording {
  Q_DECLARE_TR_FUNCTIONS(PathRecording)

 public:
  static std::vector<store::LabEvent> eventsOf(const std::vector<drive::RecordedStep>& steps);
  // Asks for the new file's name; nothing when cancelled.
  static std::optional<QString> askName(QWidget* parent, int stepCount);
  // Creates the file with its events in one transaction; its id, or nothing (the user was told).
  static std::optional<store::RowId> save(LabDatabase& database, const QString& name,
                                          const std::vector<drive::RecordedStep>& steps);
};

}  // namespace kubrio::labs
