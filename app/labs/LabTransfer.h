// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/LabStore.h"

namespace kubrio::labs {

// A lab file as a `.kubrio-lab` file carries it: JSON with a format name and version, the lab
// kind, the lab's name and its events in order, every stored column of TabEventos under its
// own name.
struct LabDocument {
  int kind = 0;  // 5 buzzer, 6 LED, 7 programmed car
  QString name;
  std::vector<store::LabEvent> events;
};

// Why a `.kubrio-lab` file was refused: one Portuguese phrase naming the first problem.
class LabFileProblem : public std::runtime_error {
 public:
  explicit LabFileProblem(const QString& problem)
      : std::runtime_error(problem.toStdString()), problem_(problem) {}
  const QString& problem() const { return problem_; }

 private:
  QString problem_;
};

// Export and import of one lab file. The whole file is checked before anything is written:
// format and version, kind, every value's type and the editor's ranges.
class LabTransfer {
  Q_DECLARE_TR_FUNCTIONS(LabTransfer)

 public:
  static constexpr const char* kFormat = "kubrio-lab";
  static constexpr int kVersion = 1;
  static constexpr const char* kSuffix = ".kubrio-lab";
  static constexpr int kMaxEvents = 5000;
  static constexpr int kMaxNameLength = 200;
  static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

  static QByteArray toJson(const LabDocument& lab);
  // Throws LabFileProblem with the first problem found.
  static LabDocument fromJson(const QByteArray& bytes);

  // The lab's name, or the name with " (2)", " (3)", ... when the list already has it.
  static QString freeName(const QString& name, const std::vector<store::LabFile>& taken);
  // "<name>.kubrio-lab", with what a file name cannot hold replaced.
  static QString suggestedFileName(const QString& labName);

  // Writes the file atomically (a temporary file renamed over the target); throws
  // LabFileProblem. An existing file at `path` is left whole when writing fails.
  static void exportLab(store::LabStore& store, store::RowId fileId, const QString& path);
  // Reads and checks `path`, then adds the lab as a new file with new ids in one transaction.
  // Throws LabFileProblem; the database is unchanged then.
  static store::LabFile importLab(store::LabStore& store, const QString& path);
  // The sentence the user reads for a refused file.
  static QString refusal(const QString& path, const QString& problem);
};

}  // namespace kubrio::labs
