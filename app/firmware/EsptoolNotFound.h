// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <stdexcept>

namespace kubrio::firmware {

class EsptoolNotFound : public std::runtime_error {
 public:
  explicit EsptoolNotFound(const QStringList& searched);
  QStringList searched;
};

}  // namespace kubrio::firmware
