// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <span>
#include <string_view>

// Table and column names of the database file and the statements that create it. The stores
// write their SQL as fixed text over these names; values are always bound.
namespace kubrio::store::schema {

inline constexpr int kCurrentDBVersion = 101;
inline constexpr std::string_view kDatabaseFileName = "KubrioData.s3db";

inline constexpr std::string_view kTabApp = "TabApp";
inline constexpr std::string_view kTabLabFiles = "TabLabFiles";
inline constexpr std::string_view kTabEventos = "TabEventos";
inline constexpr std::string_view kTabFirmwares = "TabFirmwares";

inline constexpr std::string_view kID = "ID";
// TabApp
inline constexpr std::string_view kDBVersion = "DBVersion";
// Written by the version step only where an older file carries it; never created here.
inline constexpr std::string_view kAPPVersion = "APPVersion";
// TabLabFiles
inline constexpr std::string_view kTipo = "Tipo";
inline constexpr std::string_view kNome = "Nome";
// TabEventos
inline constexpr std::string_view kIDArquivo = "IDArquivo";
inline constexpr std::string_view kEvtOrder = "EvtOrder";
inline constexpr std::string_view kDetail = "Detail";
inline constexpr std::string_view kLedColor = "LedColor";
inline constexpr std::string_view kLedFreq = "LedFreq";
inline constexpr std::string_view kLedTime = "LedTime";
inline constexpr std::string_view kBuzFreq = "BuzFreq";
inline constexpr std::string_view kBuzTime = "BuzTime";
inline constexpr std::string_view kPgCarTime = "PgCarTime";
inline constexpr std::string_view kPgCarMov = "PgCarMov";
inline constexpr std::string_view kPgCarVel = "PgCarVel";
inline constexpr std::string_view kPgCarCurve = "PgCarCurve";
// TabFirmwares
inline constexpr std::string_view kModel = "Model";
inline constexpr std::string_view kVersion = "Version";
inline constexpr std::string_view kData = "Data";
inline constexpr std::string_view kFilepath = "filepath";

struct TableDef {
  std::string_view name;
  std::span<const std::string_view> columns;
  std::string_view createSql;
};

// In creation order; the TabApp row is inserted right after TabApp.
std::span<const TableDef> tables();

inline constexpr std::string_view kInsertAppRow =
    "INSERT INTO TabApp (ID) SELECT 1 WHERE NOT EXISTS (SELECT * FROM TabApp);";

// Names compared as SQLite compares them: without regard to ASCII case.
bool sameName(std::string_view a, std::string_view b);

}  // namespace kubrio::store::schema
