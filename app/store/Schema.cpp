// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Schema.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace kubrio::store::schema {
namespace {

// Keeps the database's fixed layout: for each table, the column names a file may carry and the
// statement that creates it. tables() hands both out in creation order; LibraryBackup::check
// compares a file's columns with the lists, and a restore runs the statements on a new database. A
// column added to a statement must join its list too, or files made with it are refused as having
// a strange column. APPVersion is listed but not created, so an older file that carries it still
// passes.
constexpr std::array kTabAppColumns{kID, kDBVersion, kAPPVersion};
constexpr std::array kTabLabFilesColumns{kID, kTipo, kNome};
constexpr std::array kTabEventosColumns{kID,       kIDArquivo, kEvtOrder,  kDetail,  kLedColor,
                                        kLedFreq,  kLedTime,   kBuzFreq,   kBuzTime, kPgCarTime,
                                        kPgCarMov, kPgCarVel,  kPgCarCurve};
constexpr std::array kTabFirmwaresColumns{kID, kModel, kVersion, kData, kFilepath};

// The declared types, STRING included, are part of the file format.
constexpr std::array<TableDef, 4> kTables{{
    {kTabApp, kTabAppColumns,
     "CREATE TABLE IF NOT EXISTS TabApp (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
     "DBVersion INT DEFAULT(101));"},
    {kTabLabFiles, kTabLabFilesColumns,
     "CREATE TABLE IF NOT EXISTS TabLabFiles (ID INTEGER PRIMARY KEY AUTOINCREMENT, Tipo INT, "
     "Nome STRING);"},
    {kTabEventos, kTabEventosColumns,
     "CREATE TABLE IF NOT EXISTS TabEventos (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
     "IDArquivo INT NOT NULL, EvtOrder INT, Detail STRING, LedColor INT, LedFreq INT, "
     "LedTime INT, BuzFreq INT, BuzTime INT, PgCarTime INT, PgCarMov INT, PgCarVel INT, "
     "PgCarCurve INT);"},
    {kTabFirmwares, kTabFirmwaresColumns,
     "CREATE TABLE IF NOT EXISTS TabFirmwares (ID INTEGER PRIMARY KEY AUTOINCREMENT, Model INT, "
     "Version INT, Data STRING, filepath STRING);"},
}};

}  // namespace

// The span views static storage, so it stays valid after the call.
std::span<const TableDef> tables() { return kTables; }

// Lengths must match too: "tabapp" equals "TabApp", but "TabApp2" does not. The unsigned char
// parameters keep bytes above 127 from reaching tolower as negative values.
bool sameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(
      a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace kubrio::store::schema
