// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/EsptoolNotFound.h"

#include <QCoreApplication>

namespace kubrio::firmware {

EsptoolNotFound::EsptoolNotFound(const QStringList& searched)
    : std::runtime_error(
          QCoreApplication::translate("Esptool",
                                      "esptool não encontrado. Procurado em: %1. Instale com "
                                      "\"pipx install esptool\" (ou pelo pacote esptool da "
                                      "distribuição, onde houver); versões que funcionam: 2.x, "
                                      "3.x, 4.8 e 5.3.")
              .arg(searched.join(QStringLiteral(", ")))
              .toStdString()),
      searched(searched) {}

}  // namespace kubrio::firmware
