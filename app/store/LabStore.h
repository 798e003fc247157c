// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "store/RowId.h"

namespace kubrio::store {

class SqlRunner;
class DataModule;
struct Connection;

// One TabLabFiles row.
struct LabFile {
  RowId id = 0;  // ID
  int kind = 0;  // Tipo: the lab activity, 5 buzzer, 6 LED, 7 programmed car
  QString name;  // Nome

  bool operator==(const LabFile&) const = default;
};

// One TabEventos row. Every row carries every column, whatever the kind of its file.
struct LabEvent {
  RowId id = 0;          // ID
  RowId fileId = 0;      // IDArquivo: the TabLabFiles row it belongs to
  int order = 0;         // EvtOrder: 1-based position in its file
  QString detail;        // Detail: the summary line of the events list
  int ledColor = 0;      // LedColor: 0 red, 1 green, 2 yellow
  int ledBlink = 0;      // LedFreq: blink code 0 (off) to 16 (on)
  int ledTimeMs = 0;     // LedTime
  int buzzerNote = 0;    // BuzFreq: note index 0 to 23
  int buzzerTimeMs = 0;  // BuzTime
  int carTime = 0;       // PgCarTime: step time in units of 0.864 s
  int carMove = 0;       // PgCarMov: movement code 0 to 6
  int carSpeed = 0;      // PgCarVel
  int carCurve = 0;      // PgCarCurve

  bool operator==(const LabEvent&) const = default;
};

// The programmed-car columns of one event: one step of the car's run.
struct CarStep {
  RowId eventId = 0;
  int order = 0;  // EvtOrder
  int move = 0;   // PgCarMov
  int speed = 0;  // PgCarVel
  int curve = 0;  // PgCarCurve
  int time = 0;   // PgCarTime, units of 0.864 s

  bool operator==(const CarStep&) const = default;
};

// A lab file as it was when it was deleted, with its events, for an undo.
struct RemovedLabFile {
  LabFile file;
  std::vector<LabEvent> events;
};

// The lab files and their events in the database file. Lists come in ID order, which is the
// order of creation; the events of a file are numbered 1..N in that order after every change
// made here. Every method may be called from any thread; failures throw StoreError.
class LabStore {
 public:
  explicit LabStore(DataModule& database);

  std::vector<LabFile> filesOfKind(int kind) const;
  LabFile addFile(int kind, const QString& name);
  // False when no file has this id.
  bool renameFile(RowId id, const QString& name);
  // Deletes the file and its events together; nothing when no file has this id.
  std::optional<RemovedLabFile> deleteFile(RowId id);
  // Deletes the file's row only: its events stay, so putting the row back (restoreFile with no
  // events) brings the whole lab back. Nothing when no file has this id.
  std::optional<LabFile> deleteFileKeepingEvents(RowId id);
  // Puts a deleted file back with its own id and its events with theirs.
  void restoreFile(const LabFile& file, const std::vector<LabEvent>& events);

  // A new file with these events (new ids, numbered 1..N in the given order), all in one
  // transaction: it lands whole or not at all.
  LabFile addFileWithEvents(int kind, const QString& name, const std::vector<LabEvent>& events);

  std::vector<LabEvent> eventsOfFile(RowId fileId) const;
  std::optional<LabEvent> event(RowId id) const;
  // Appends an event with the values of `values` (its id, file and order are ignored) and
  // returns it as stored, numbered after the file's last event.
  LabEvent addEvent(RowId fileId, const LabEvent& values);
  // Writes the event's summary and values; its file and order stay the store's. False when the
  // row is gone.
  bool updateEvent(const LabEvent& event);
  // Deletes the event and renumbers the rest of its file; returns the event as it was.
  std::optional<LabEvent> deleteEvent(RowId id);
  // Puts a deleted event back with its own id, in its place among its file's events.
  void restoreEvent(const LabEvent& event);

  std::vector<CarStep> carStepsOfFile(RowId fileId) const;

 private:
  SqlRunner sql() const;

  std::shared_ptr<Connection> connection_;
};

}  // namespace kubrio::store
