// SPDX-License-Identifier: GPL-3.0-or-later
#include "labs/EventListModel.h"

#include <algorithm>

#include "labs/IdOrder.h"

namespace kubrio::labs {

// Keeps a small copy of each event for the list's views and turns changes in the events into the
// narrowest notices Qt offers. A full load resets the views, while an update compares row by row;
// adding and removing shift rows by one and then renumber, so the shown number stays the row
// position plus one. The id of the played event is held apart from the rows, so it survives a
// reset and marks its row whenever that row is listed.
EventListModel::EventListModel(QObject* parent) : QAbstractListModel(parent) {}

// A flat list: a valid parent is a row, and rows have no children.
int EventListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant EventListModel::data(const QModelIndex& index, int role) const {
  // Rejects indexes that are out of range, from another model or below a row, so the row lookup
  // that follows stays within the vector.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      return QString::number(row.order);
    case DetailRole:
      return row.detail;
    case Qt::AccessibleDescriptionRole:
      if (row.id != playing_) return row.detail;
      // An event without a summary is announced by the state alone, without a leading comma.
      return row.detail.isEmpty() ? tr("tocando") : tr("%1, tocando").arg(row.detail);
    case PlayingRole:
      return row.id == playing_;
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

// Matches by position, not by id. With ids 1, 2, 3 shown and 1, 3 given, the last row is removed
// and row 1 is rewritten from id 2 to id 3. Surplus rows go first, then the common rows are
// compared, then new ones are appended.
void EventListModel::updateEvents(const std::vector<store::LabEvent>& events) {
  const int keep = std::min(rowCount(), static_cast<int>(events.size()));
  if (rowCount() > keep) {
    beginRemoveRows({}, keep, rowCount() - 1);
    rows_.resize(static_cast<std::size_t>(keep));
    endRemoveRows();
  }
  int first = -1;
  int last = -1;
  for (int r = 0; r < keep; ++r) {
    Row& row = rows_[static_cast<std::size_t>(r)];
    const store::LabEvent& e = events[static_cast<std::size_t>(r)];
    if (row.id == e.id && row.order == e.order && row.detail == e.detail) continue;
    row = {e.id, e.order, e.detail};
    if (first < 0) first = r;
    last = r;
  }
  // One notice spans the first to the last changed row: changes in rows 2 and 5 report 2..5,
  // including unchanged rows between them.
  if (first >= 0) emit dataChanged(index(first), index(last));
  if (static_cast<int>(events.size()) > keep) {
    beginInsertRows({}, keep, static_cast<int>(events.size()) - 1);
    for (auto e = events.begin() + keep; e != events.end(); ++e)
      rows_.push_back({e->id, e->order, e->detail});
    endInsertRows();
  }
}

void EventListModel::setPlaying(store::RowId id) {
  if (id == playing_) return;
  const int before = rowOf(playing_);
  // Set before the notices, because views may read the playing role again as soon as they are
  // told.
  playing_ = id;
  const QList<int> roles{PlayingRole, Qt::AccessibleDescriptionRole};
  for (int row : {before, rowOf(id)})
    if (row >= 0) emit dataChanged(index(row), index(row), roles);
}

// With ids 10 and 30 listed, id 20 goes in at row 1 and id 30 becomes number 3. The event's own
// order gives way to its position if they differ.
void EventListModel::addEvent(const store::LabEvent& event) {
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
  // The accessible description contains the summary, so both roles are reported.
  emit dataChanged(at, at, {DetailRole, Qt::AccessibleDescriptionRole});
  return true;
}

// Leaves playing_ alone, even when the removed event is the one playing.
bool EventListModel::removeEvent(store::RowId id) {
  const int row = rowOfId(rows_, id);
  if (row < 0) return false;
  beginRemoveRows({}, row, row);
  rows_.erase(rows_.begin() + row);
  endRemoveRows();
  renumber();
  return true;
}

// Runs after the insert or remove has ended, when row indexes are valid again. Orders 1, 2, 4, 5
// become 1, 2, 3, 4, and rows 2..3 are reported.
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
