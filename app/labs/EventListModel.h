// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>
#include <vector>

#include "store/LabStore.h"

namespace kubrio::labs {

// The events of one lab file, in ID order: each row shows the event's number (display) and its
// summary line (DetailRole) and carries its id (Qt::UserRole). The event being played is marked
// (PlayingRole), and a screen reader hears it in the accessible description ("…, tocando").
// Rows are plain values, so a view over ten thousand events costs no widget per row.
class EventListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  static constexpr int IdRole = Qt::UserRole;
  static constexpr int DetailRole = Qt::UserRole + 1;
  static constexpr int PlayingRole = Qt::UserRole + 2;

  explicit EventListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // The events as the store lists them.
  void setEvents(const std::vector<store::LabEvent>& events);
  // Brings the rows in line with `events` in place: rows that stay keep their place in the view
  // (its selection and scroll position), only changed rows are told.
  void updateEvents(const std::vector<store::LabEvent>& events);
  // Lists a new or restored event in its place by id; the numbers follow as the store's do.
  void addEvent(const store::LabEvent& event);
  bool setDetail(store::RowId id, const QString& detail);
  // Drops the event; the ones after it move up a number, as the store renumbers them.
  bool removeEvent(store::RowId id);

  // The event being played (0: none); its row and the one it replaces are told.
  void setPlaying(store::RowId id);
  store::RowId playing() const { return playing_; }

  // 0 for a row that does not exist.
  store::RowId idAt(int row) const;
  // -1 when the event is not listed.
  int rowOf(store::RowId id) const;

 private:
  struct Row {
    store::RowId id;
    int order;
    QString detail;
  };
  // Numbers the rows 1..N, telling views of the numbers that changed.
  void renumber();

  std::vector<Row> rows_;
  store::RowId playing_ = 0;
};

}  // namespace kubrio::labs
