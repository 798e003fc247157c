// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>
#include <vector>

#include "store/LabStore.h"

namespace kubrio::labs {

// The lab files of one kind, in ID order: each row shows the file's name and carries its id
// (Qt::UserRole), so a page acts on the file, never on a list position.
class LabFileListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  static constexpr int IdRole = Qt::UserRole;

  explicit LabFileListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // The files as the store lists them.
  void setFiles(std::vector<store::LabFile> files);
  // Lists a new or restored file in its place by id.
  void addFile(const store::LabFile& file);
  bool renameFile(store::RowId id, const QString& name);
  bool removeFile(store::RowId id);

  // 0 for a row that does not exist.
  store::RowId idAt(int row) const;
  // -1 when the file is not listed.
  int rowOf(store::RowId id) const;

 private:
  std::vector<store::LabFile> files_;
};

}  // namespace kubrio::labs
