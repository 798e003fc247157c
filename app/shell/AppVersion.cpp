#include "shell/AppVersion.h"

#include <QRegularExpression>

namespace kubrio::shell {

QString getAppVersion() {
#ifdef KUBRIO_VERSION
  const QString v = QStringLiteral(KUBRIO_VERSION);
  static const QRegularExpression fourParts(QStringLiteral(R"(^\d+\.\d+\.\d+\.\d+$)"));
  if (fourParts.match(v).hasMatch()) return v;
#endif
  return QStringLiteral("?");
}

}  // namespace kubrio::shell
