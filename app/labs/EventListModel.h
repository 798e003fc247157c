#pragma once

#include <QAbstractListModel>
#include <vector>

#include "store/LabStore.h"

namespace kubrio::labs {

// The events of one lab file, in ID order: each row shows the event's number (display) and its
// summary line (DetailRole, also its accessible description) and carries its id (Qt::UserRole).
// Rows are plain values, so a view over a thousand events costs no widget per row.
class EventListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  static constexpr int IdRole = Qt::UserRole;
  static constexpr int DetailRole = Qt::UserRole + 1;

  explicit EventListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // The events as the store lists them.
  void setEvents(const std::vector<store::LabEvent>& events);
  // Lists a new or restored event in its place by id; the numbers follow as the store's do.
  void addEvent(const store::LabEvent& event);
  bool setDetail(store::RowId id, const QString& detail);
  // Drops the event; the ones after it move up a number, as the store renumbers them.
  bool removeEvent(store::RowId id);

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
};

}  // namespace kubrio::labs
