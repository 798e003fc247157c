// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QString>

namespace kubrio::language {

// A text kept as its source (marked with QT_TRANSLATE_NOOP) and translated each time it is used,
// so that a constant made before the translation is installed still speaks the chosen language.
struct TranslatedText {
  const char* context;
  const char* source;

  QString text() const { return QCoreApplication::translate(context, source); }
  operator QString() const { return text(); }  // NOLINT: used wherever a QString goes
};

inline bool operator==(const QString& a, const TranslatedText& b) { return a == b.text(); }
inline bool operator==(const TranslatedText& a, const QString& b) { return a.text() == b; }

}  // namespace kubrio::language
