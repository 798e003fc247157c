// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/AppVersion.h"

#include <QRegularExpression>

#include "Version.h"

namespace kubrio::shell {

QString getAppVersion() {
  const QString v = QStringLiteral(KUBRIO_VERSION);
  static const QRegularExpression fourParts(QStringLiteral(R"(^\d+\.\d+\.\d+\.\d+$)"));
  if (fourParts.match(v).hasMatch()) return v;
  return QStringLiteral("?");
}

}  // namespace kubrio::shell
