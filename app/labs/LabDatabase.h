// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QString>
#include <functional>

#include "store/LabStore.h"

namespace kubrio::store {
class DataModule;
}

namespace kubrio::labs {

// Translated where used (context "LabDatabase").
inline constexpr char kNoDatabaseText[] =
    QT_TRANSLATE_NOOP("LabDatabase", "Banco de dados indisponível.");
inline constexpr char kCannotCreateText[] =
    QT_TRANSLATE_NOOP("LabDatabase", "Não foi possível criar arquivo.");

// The data module as the lab pages use it. It exists only after the main window; while its
// database is not ready (held by another program, damaged) each use tries it again and says
// why it cannot open.
class LabDatabase {
  Q_DECLARE_TR_FUNCTIONS(LabDatabase)

 public:
  using Tell = std::function<void(const QString&)>;

  explicit LabDatabase(Tell tell) : tell_(std::move(tell)) {}

  void attach(store::DataModule* module) { module_ = module; }
  store::DataModule* module() const { return module_; }
  bool attached() const { return module_ != nullptr; }
  // True when the database can be used now; otherwise the user was told why.
  bool ensureReady();
  store::LabStore store() const { return store::LabStore(*module_); }

  // Runs `f`, telling the user of any error. True when it ran through.
  template <typename F>
  bool guarded(F&& f) {
    try {
      f();
      return true;
    } catch (const std::exception& e) {
      tell_(QString::fromUtf8(e.what()));
      return false;
    }
  }

 private:
  Tell tell_;
  store::DataModule* module_ = nullptr;
};

}  // namespace kubrio::labs
