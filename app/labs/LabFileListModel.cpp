// SPDX-License-Identifier: GPL-3.0-or-later
#include "labs/LabFileListModel.h"

#include "labs/IdOrder.h"

namespace kubrio::labs {

// Holds the lab files behind a list view and tells the view of each change. Single changes look
// the row up by id and go through the matching begin/end pair or dataChanged, so the view keeps
// its selection and scroll position; only setFiles resets everything.
LabFileListModel::LabFileListModel(QObject* parent) : QAbstractListModel(parent) {}

int LabFileListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a row, and rows of a flat list have no children.
  return parent.isValid() ? 0 : static_cast<int>(files_.size());
}

QVariant LabFileListModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  const store::LabFile& file = files_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:  // the whole name where the row cuts it
      return file.name;
    case IdRole:
      return QVariant::fromValue<qint64>(file.id);
    default:
      return {};
  }
}

void LabFileListModel::setFiles(std::vector<store::LabFile> files) {
  beginResetModel();
  files_ = std::move(files);
  endResetModel();
}

void LabFileListModel::addFile(const store::LabFile& file) {
  // The row is settled before beginInsertRows, which must announce the very position the insert
  // then uses.
  const int row = rowForId(files_, file.id);
  beginInsertRows({}, row, row);
  files_.insert(files_.begin() + row, file);
  endInsertRows();
}

bool LabFileListModel::renameFile(store::RowId id, const QString& name) {
  const int row = rowOfId(files_, id);
  // An id not listed changes nothing and sends the view no signal.
  if (row < 0) return false;
  files_[static_cast<std::size_t>(row)].name = name;
  const QModelIndex at = index(row);
  // Names all three roles that data() answers with the name.
  emit dataChanged(at, at, {Qt::DisplayRole, Qt::AccessibleTextRole, Qt::ToolTipRole});
  return true;
}

bool LabFileListModel::removeFile(store::RowId id) {
  const int row = rowOfId(files_, id);
  if (row < 0) return false;
  beginRemoveRows({}, row, row);
  files_.erase(files_.begin() + row);
  endRemoveRows();
  return true;
}

store::RowId LabFileListModel::idAt(int row) const { return idAtRow(files_, row); }

int LabFileListModel::rowOf(store::RowId id) const { return rowOfId(files_, id); }

}  // namespace kubrio::labs
