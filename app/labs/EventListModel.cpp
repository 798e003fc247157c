/*
 * Keeps the listed events as plain values and tells attached views exactly which rows changed.
 * setEvents replaces everything in one model reset, while addEvent and removeEvent touch one row
 * and then call renumber, so the shown numbers follow without another read of the store. Lookups
 * go through the linear scans of IdOrder.h, which rely on the rows staying in ID order.
 */
#include "labs/EventListModel.h"

#include "labs/IdOrder.h"

namespace kubrio::labs {

EventListModel::EventListModel(QObject* parent) : QAbstractListModel(parent) {}

// A valid parent is a row, and rows have no children, so it gets 0.
int EventListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant EventListModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      return QString::number(row.order);
    case DetailRole:
    case Qt::AccessibleDescriptionRole:
      return row.detail;
    case IdRole:
      return QVariant::fromValue<qint64>(row.id);
    default:
      return {};
  }
}

void EventListModel::setEvents(const std::vector<store::LabEvent>& events) {
  beginResetModel();
  rows_.clear();
  rows_.reserve(events.size());
  for (const store::LabEvent& e : events) rows_.push_back({e.id, e.order, e.detail});
  endResetModel();
}

void EventListModel::addEvent(const store::LabEvent& event) {
  // With ids 3, 5 and 9 listed, a restored 7 gets row 2, ahead of the 9; a new highest id lands at
  // the end.
  const int row = rowForId(rows_, event.id);
  beginInsertRows({}, row, row);
  rows_.insert(rows_.begin() + row, {event.id, event.order, event.detail});
  endInsertRows();
  renumber();
}

bool EventListModel::setDetail(store::RowId id, const QString& detail) {
  const int row = rowOfId(rows_, id);
  if (row < 0) return false;
  rows_[static_cast<std::size_t>(row)].detail = detail;
  const QModelIndex at = index(row);
  emit dataChanged(at, at, {DetailRole, Qt::AccessibleDescriptionRole});
  return true;
}

bool EventListModel::removeEvent(store::RowId id) {
  const int row = rowOfId(rows_, id);
  if (row < 0) return false;
  beginRemoveRows({}, row, row);
  rows_.erase(rows_.begin() + row);
  endRemoveRows();
  renumber();
  return true;
}

// Views get one span from the first to the last changed row. Removing the second of four events
// leaves 1, 3, 4, so rows 1 and 2 become 2 and 3 and are announced together.
void EventListModel::renumber() {
  int first = -1;
  int last = -1;
  for (int r = 0; r < rowCount(); ++r) {
    Row& row = rows_[static_cast<std::size_t>(r)];
    if (row.order == r + 1) continue;
    row.order = r + 1;
    if (first < 0) first = r;
    last = r;
  }
  if (first >= 0) emit dataChanged(index(first), index(last), {Qt::DisplayRole});
}

store::RowId EventListModel::idAt(int row) const { return idAtRow(rows_, row); }

int EventListModel::rowOf(store::RowId id) const { return rowOfId(rows_, id); }

}  // namespace kubrio::labs
