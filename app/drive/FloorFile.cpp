// SPDX-License-Identifier: GPL-3.0-or-later
#include "drive/FloorFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <numbers>

namespace kubrio::drive {
namespace {

// Thrown inside parse, caught at its end.
struct Refused {
  // Already translated, because parse passes it on unchanged as Result::problem.
  QString text;
};

// The names in the shipped floor files, for the translation.
const QStringList kShippedNames{
    QString::fromUtf8(QT_TRANSLATE_NOOP("FloorFile", "Pista com linha")),
    QString::fromUtf8(QT_TRANSLATE_NOOP("FloorFile", "Quadrado")),
    QString::fromUtf8(QT_TRANSLATE_NOOP("FloorFile", "Labirinto")),
    QString::fromUtf8(QT_TRANSLATE_NOOP("FloorFile", "Chão vazio")),
};

// Gives a required number or refuses the file. A missing key and a value of another type end the
// same way, and where names the part of the floor in the message.
double number(const QJsonObject& o, const char* key, const QString& where) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (!v.isDouble() || !std::isfinite(v.toDouble()))
    throw Refused{FloorFile::tr("Falta o número \"%1\" em %2.").arg(QLatin1String(key), where)};
  return v.toDouble();
}

QPointF pointIn(const QJsonValue& v, double w, double h, const QString& where) {
  const QJsonArray a = v.toArray();
  if (!v.isArray() || a.size() != 2 || !a[0].isDouble() || !a[1].isDouble())
    throw Refused{FloorFile::tr("Ponto inválido em %1: use [x, y] em metros.").arg(where)};
  const QPointF p(a[0].toDouble(), a[1].toDouble());
  // Written as a negated range so that a NaN, which fails each comparison, would be refused too.
  if (!(p.x() >= 0 && p.x() <= w && p.y() >= 0 && p.y() <= h))
    throw Refused{FloorFile::tr("Ponto fora do chão em %1.").arg(where)};
  return p;
}

// Reads one tape. n counts from 1 for the messages, and pointsLeft is the budget shared by the
// tapes of one floor, lowered here for the next call.
Tape tapeOf(const QJsonValue& value, int n, double w, double h, int& pointsLeft) {
  const QString where = FloorFile::tr("fita %1").arg(n);
  if (!value.isObject()) throw Refused{FloorFile::tr("A %1 não é um objeto.").arg(where)};
  const QJsonObject o = value.toObject();
  Tape tape;
  tape.widthM = number(o, "width_m", where);
  if (!(tape.widthM > 0 && tape.widthM <= FloorFile::kMaxTapeWidthM))
    throw Refused{FloorFile::tr("Largura absurda na %1: de 0 a %2 m.")
                      .arg(where)
                      .arg(FloorFile::kMaxTapeWidthM)};
  // A "track" key takes precedence: the function returns from this branch, so "points" and
  // "closed" are not read. If its value is not an object, toObject gives an empty one and the
  // first number call refuses it.
  if (o.contains(QLatin1String("track"))) {
    const QJsonObject t = o.value(QLatin1String("track")).toObject();
    tape.trackCentre = {number(t, "x", where), number(t, "y", where)};
    tape.trackHalfM = number(t, "half_m", where);
    tape.trackRadiusM = number(t, "radius_m", where);
    // Checks the box around the centre line; the tape's width is not counted. With x = 1 and 0.45
    // for both half length and radius, the line spans 0.1 to 1.9 m, which fits a 2 m floor.
    if (!(tape.trackRadiusM > 0 && tape.trackHalfM >= 0 &&
          tape.trackCentre.x() - tape.trackHalfM - tape.trackRadiusM >= 0 &&
          tape.trackCentre.x() + tape.trackHalfM + tape.trackRadiusM <= w &&
          tape.trackCentre.y() - tape.trackRadiusM >= 0 &&
          tape.trackCentre.y() + tape.trackRadiusM <= h))
      throw Refused{FloorFile::tr("A pista da %1 não cabe no chão.").arg(where)};
    return tape;
  }
  const QJsonArray points = o.value(QLatin1String("points")).toArray();
  // A missing or non-array "points" becomes an empty array and is refused here as well.
  if (points.size() < 2)
    throw Refused{FloorFile::tr("A %1 precisa de pelo menos dois pontos.").arg(where)};
  // Charged before reserving memory or reading coordinates, so an oversized list is refused early.
  pointsLeft -= static_cast<int>(points.size());
  if (pointsLeft < 0)
    throw Refused{FloorFile::tr("Pontos demais: no máximo %1.").arg(FloorFile::kMaxPoints)};
  tape.points.reserve(tape.points.size() + static_cast<std::size_t>(points.size()));
  for (const auto& p : points) tape.points.push_back(pointIn(p, w, h, where));
  tape.closed = o.value(QLatin1String("closed")).toBool(false);
  return tape;
}

}  // namespace

// Checks the document from the outside in: the size first, since the start, lamp and tapes are all
// tested against it. Helpers throw Refused at the first problem, and the catch turns it into a
// Result without a floor, so a partly read floor is not returned.
FloorFile::Result FloorFile::parse(const QByteArray& json) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject())
    return {std::nullopt, tr("O arquivo de chão não é um JSON válido.")};
  try {
    const QJsonObject o = doc.object();
    const QString floorWhere = tr("chão");
    const double w = number(o, "width_m", floorWhere);
    const double h = number(o, "height_m", floorWhere);
    if (!(w >= kMinSizeM && w <= kMaxSizeM && h >= kMinSizeM && h <= kMaxSizeM))
      throw Refused{tr("Tamanho de chão absurdo: %1 m × %2 m (cada lado de %3 a %4 m).")
                        .arg(w)
                        .arg(h)
                        .arg(kMinSizeM)
                        .arg(kMaxSizeM)};
    if (!o.value(QLatin1String("start")).isObject())
      throw Refused{tr("O chão não tem pose de partida (\"start\").")};
    const QJsonObject s = o.value(QLatin1String("start")).toObject();
    const QString startWhere = tr("partida");
    // The position is required, but a missing or non-numeric heading counts as 0 degrees.
    Pose start{number(s, "x", startWhere), number(s, "y", startWhere),
               s.value(QLatin1String("heading_deg")).toDouble(0) * std::numbers::pi / 180};
    // Wraps the heading into -pi..pi: 270 degrees becomes -pi/2.
    start.heading = std::remainder(start.heading, 2 * std::numbers::pi);
    if (!(start.x >= 0 && start.x <= w && start.y >= 0 && start.y <= h))
      throw Refused{tr("A partida está fora do chão.")};
    // The same proportions as the default floor's lamp; a 2.0 by 1.4 m floor gets (1.6, 1.092).
    QPointF lamp(w * 0.8, h * 0.78);
    if (o.contains(QLatin1String("lamp"))) {
      const QJsonObject l = o.value(QLatin1String("lamp")).toObject();
      const QString lampWhere = tr("luz");
      lamp = {number(l, "x", lampWhere), number(l, "y", lampWhere)};
      if (!(lamp.x() >= 0 && lamp.x() <= w && lamp.y() >= 0 && lamp.y() <= h))
        throw Refused{tr("A luz está fora do chão.")};
    }
    std::vector<Tape> tapes;
    int pointsLeft = kMaxPoints;
    // Without a "tapes" array the list is empty, which gives a valid floor with no tape.
    const QJsonArray list = o.value(QLatin1String("tapes")).toArray();
    tapes.reserve(static_cast<std::size_t>(list.size()));
    for (int i = 0; i < list.size(); ++i) tapes.push_back(tapeOf(list[i], i + 1, w, h, pointsLeft));
    QString name = o.value(QLatin1String("name")).toString().trimmed();
    if (name.isEmpty()) name = tr("Chão");
    return {Floor(name, w, h, std::move(tapes), start, lamp), {}};
  } catch (const Refused& r) {
    return {std::nullopt, r.text};
  }
}

FloorFile::Result FloorFile::load(const QString& path) {
  QFile file(path);
  // A floor is a few kilobytes; a huge file is not one.
  constexpr qint64 kMaxBytes = 1 << 20;
  if (!file.open(QIODevice::ReadOnly))
    return {std::nullopt,
            tr("Não foi possível abrir o arquivo de chão %1.").arg(QFileInfo(path).fileName())};
  // Tested before readAll, so a huge file is not read into memory.
  if (file.size() > kMaxBytes) return {std::nullopt, tr("O arquivo de chão é grande demais.")};
  Result result = parse(file.readAll());
  // A shipped floor's name is one of the program's texts; a user's file keeps its own.
  const Floor* f = result.floor ? &*result.floor : nullptr;
  // Both tests matter: a user's file may carry a shipped name, and it must keep it untranslated.
  // Floor has no way to change its name, so a new one is built with the other values copied over.
  // f points into result.floor, and the new Floor is complete before the assignment overwrites
  // what f refers to.
  if (f && kShippedNames.contains(f->name()) && path.startsWith(QLatin1String(":/floors/")))
    result.floor = Floor(tr(f->name().toUtf8().constData()), f->width(), f->height(), f->tapes(),
                         f->startPose(), f->light());
  return result;
}

QStringList FloorFile::shipped() {
  // The prefix must stay the one load tests for, or these floors' names would no longer be
  // translated.
  return {QStringLiteral(":/floors/line-track.json"), QStringLiteral(":/floors/square.json"),
          QStringLiteral(":/floors/maze.json"), QStringLiteral(":/floors/empty.json")};
}

}  // namespace kubrio::drive
