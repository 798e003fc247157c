// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The lab pages with the frame's other hooks recorded, and the database seen from the side.

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QSpinBox>
#include <QTest>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "labs/EventEditor.h"
#include "labs/EventListModel.h"
#include "labs/EventListView.h"
#include "labs/LabPages.h"
#include "labs/LabPlayer.h"
#include "labs/LabWidgets.h"

namespace kubrio::test {

struct LabRig : LabPages {
  explicit LabRig(const link::Timing& t = link::Timing::scaled(0.1)) : LabPages(t) {
    auto tell = [this](const QString& text) { messages.push_back(text); };
    // These connections name no receiver object, so they last until the page is deleted. Their
    // lambdas hold this, which is why the pages must go before the members below.
    QObject::connect(filesPage, &labs::LabFilesPage::messageRequested, tell);
    QObject::connect(eventsPage, &labs::LabEventsPage::messageRequested, tell);
    QObject::connect(filesPage, &labs::LabFilesPage::menuRequested, [this] { ++menuShows; });
    QObject::connect(eventsPage, &labs::LabEventsPage::leaveRequested, [this] { ++leaves; });
    QObject::connect(filesPage, &labs::LabFilesPage::carForLabRequested, [this] { ++newCars; });
    // The page takes ownership of the dialogs, which refer back to the rig.
    filesPage->setDialogs(std::make_unique<Dialogs>(*this));
  }
  // The pages go while the counters their signals write are still there.
  ~LabRig() { close(); }

  // The file dialogs answer what the test put in the rig.
  struct Dialogs : labs::LabFileDialogs {
    explicit Dialogs(LabRig& rig) : r(rig) {}
    QString exportPath(QWidget*, const QString& suggested) override {
      r.suggestedExport = suggested;
      return r.exportPath;
    }
    QStringList importPaths(QWidget*) override { return r.importPaths; }
    LabRig& r;
  };

  // Rows written behind the screen's back, on a connection of their own.
  int addFile(int tipo, const std::string& name) {
    // Opened without the create flag, so the database file must already exist or this throws. The
    // row is committed when exec returns, and the last row id belongs to this connection alone.
    SQLite::Database c(dbFile(), SQLite::OPEN_READWRITE);
    SQLite::Statement st(c, "INSERT INTO TabLabFiles (Tipo, Nome) VALUES (?, ?)");
    st.bind(1, tipo);
    st.bind(2, name);
    st.exec();
    return static_cast<int>(c.getLastInsertRowid());
  }
  // Every column of an event; `set` overrides the defaults below.
  int addEvent(int file, int order, std::map<std::string, long long> set = {},
               const std::string& detail = "") {
    std::map<std::string, long long> v = {{"LedColor", 0}, {"LedFreq", 0},    {"LedTime", 500},
                                          {"BuzFreq", 0},  {"BuzTime", 0},    {"PgCarTime", 1},
                                          {"PgCarMov", 0}, {"PgCarVel", 100}, {"PgCarCurve", 100}};
    // A key that is not among the defaults becomes one more column, so a misspelt name makes the
    // insert fail.
    for (auto& [k, x] : set) v[k] = x;
    SQLite::Database c(dbFile(), SQLite::OPEN_READWRITE);
    std::string cols = "IDArquivo, EvtOrder, Detail", qs = "?, ?, ?";
    // Names and placeholders grow together in the map's key order, and the bind loop walks the map
    // in the same order, so values meet their columns. The three fixed columns take 1 to 3; with
    // the defaults alone, BuzFreq is then bound at 4.
    for (auto& [k, x] : v) cols += ", " + k, qs += ", ?";
    SQLite::Statement st(c, "INSERT INTO TabEventos (" + cols + ") VALUES (" + qs + ")");
    st.bind(1, file);
    st.bind(2, order);
    st.bind(3, detail);
    int i = 4;
    for (auto& [k, x] : v) st.bind(i++, static_cast<int64_t>(x));
    st.exec();
    return static_cast<int>(c.getLastInsertRowid());
  }
  // Each call opens the file anew and so sees what is committed by then. A query that gives no row
  // throws, and NULL reads as 0.
  long long scalar(const std::string& sql) const {
    SQLite::Database c(dbFile(), SQLite::OPEN_READONLY);
    return c.execAndGet(sql).getInt64();
  }
  std::string text(const std::string& sql) const {
    SQLite::Database c(dbFile(), SQLite::OPEN_READONLY);
    return c.execAndGet(sql).getString();
  }
  // SQLite promises no row order without ORDER BY, so a query compared with a list of several
  // values needs one.
  std::vector<long long> column(const std::string& sql) const {
    SQLite::Database c(dbFile(), SQLite::OPEN_READONLY);
    SQLite::Statement st(c, sql);
    std::vector<long long> out;
    while (st.executeStep()) out.push_back(st.getColumn(0).getInt64());
    return out;
  }

  template <typename T = QWidget>
  T* W(const char* name) {
    T* w = window.findChild<T*>(QString::fromLatin1(name));
    if (!w) ADD_FAILURE() << "no widget " << name;
    return w;
  }
  QString label(const char* name) { return W<QLabel>(name)->text(); }
  labs::EventListView* events() { return W<labs::EventListView>("LVEvents"); }
  QListView* files() { return W<QListView>("LVLabFiles"); }
  labs::LabPlayer* player() { return dynamic_cast<labs::LabPlayer*>(session.labTarget); }
  labs::EventEditor* editor() { return eventsPage->editor(); }
  static int count(QAbstractItemView* list) { return list->model()->rowCount(); }

  // Opens the activity and the file at list position `index`, as the user does, and waits
  // until its events are listed.
  void open(int labType, int index = 0) {
    filesPage->openActivity(labType);
    clickItem(files(), index);
    waitListed();
  }
  void waitListed() {
    ASSERT_TRUE(QTest::qWaitFor([this] { return !eventsPage->loading(); }, 5000));
  }
  // A click on the row's number and summary, left of its buttons, as the user makes it.
  static void clickItem(QAbstractItemView* list, int row) {
    const QModelIndex index = list->model()->index(row, 0);
    ASSERT_TRUE(index.isValid()) << "no row " << row;
    list->scrollTo(index);
    const QRect r = list->visualRect(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 10, r.center().y()));
  }
  // Where the event row's painted button is, by the name its widget had ("BtEvtPlay",
  // "BtEvtDelete"), on the list's viewport.
  QRect rowButtonRect(int row, const char* name) {
    const auto button = labs::EventRowDelegate::buttonNamed(QString::fromLatin1(name));
    const QModelIndex index = events()->model()->index(row, 0);
    if (!button || !index.isValid()) {
      ADD_FAILURE() << "no button " << name << " on row " << row;
      return {};
    }
    events()->scrollTo(index);
    return events()->buttonRect(index, *button);
  }
  // A click in the middle of the row's button.
  void clickRowButton(int row, const char* name) {
    const QRect r = rowButtonRect(row, name);
    if (r.isValid()) QTest::mouseClick(events()->viewport(), Qt::LeftButton, {}, r.center());
  }
  // What a screen reader is told the row's buttons act on.
  QString rowButtonDescription(int row) {
    return labs::EventRowDelegate::descriptionOf(events()->model()->index(row, 0));
  }
  QString rowDetail(int row) {
    return events()->model()->index(row, 0).data(labs::EventListModel::DetailRole).toString();
  }
  static std::vector<QString> listTexts(QAbstractItemView* list) {
    std::vector<QString> out;
    for (int i = 0; i < count(list); ++i)
      out.push_back(list->model()->index(i, 0).data().toString());
    return out;
  }
  // Makes the row the list's current one, as arrow keys or a click would.
  static void setCurrentRow(QAbstractItemView* list, int row) {
    list->setCurrentIndex(list->model()->index(row, 0));
  }
  // Waits out the edit lock.
  void unlock() {
    ASSERT_TRUE(QTest::qWaitFor([this] { return editor()->unlocked(); }, 2000));
  }

  // What arrived in words, the activity announcements left out unless asked for.
  Words Seq(bool withCtx = false) const {
    // Hides the base method, so waitFrames below does not count announcements either.
    return withCtx ? KitLinkRig::Seq() : without(KitLinkRig::Seq(), "ctx");
  }
  // More than n words also pass, so a test that needs the exact sequence compares Seq afterwards.
  bool waitFrames(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    return QTest::qWaitFor([&] { return Seq().size() >= n; }, int(timeout.count()));
  }

  std::vector<QString> messages;
  QString exportPath;
  QString suggestedExport;
  QStringList importPaths;
  int menuShows = 0;
  int leaves = 0;
  int newCars = 0;
};

}  // namespace kubrio::test
