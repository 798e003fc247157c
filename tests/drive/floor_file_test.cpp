// SPDX-License-Identifier: GPL-3.0-or-later
// Floors as files: the shipped ones load (the line track exactly as the built-in floor), a
// teacher's file loads, and bad files are refused with a Portuguese text.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <numbers>
#include <string>

#include "drive/FloorFile.h"

namespace kubrio::drive {
namespace {

TEST(FloorFile, ShippedFloorsLoad) {
  const QStringList shipped = FloorFile::shipped();
  ASSERT_EQ(shipped.size(), 4);
  QStringList names;
  for (const QString& path : shipped) {
    const FloorFile::Result r = FloorFile::load(path);
    ASSERT_TRUE(r.floor) << path.toStdString() << ": " << r.problem.toStdString();
    names << r.floor->name();
    // The car starts on the table, inside the edge.
    EXPECT_TRUE(r.floor->onTable(r.floor->startPose().point()));
  }
  EXPECT_EQ(names, (QStringList{"Pista com linha", "Quadrado", "Labirinto", "Chão vazio"}));
}

// The simulator's results stay as they were: the file's line track is the built-in one, point
// for point.
TEST(FloorFile, LineTrackFileIsTheBuiltInFloor) {
  const FloorFile::Result r = FloorFile::load(QStringLiteral(":/floors/line-track.json"));
  ASSERT_TRUE(r.floor);
  const Floor builtIn;
  EXPECT_EQ(r.floor->width(), builtIn.width());
  EXPECT_EQ(r.floor->height(), builtIn.height());
  EXPECT_EQ(r.floor->startPose().x, builtIn.startPose().x);
  // 0.25 in the file, 0.7 - 0.45 built in: the same to the last bit or two.
  EXPECT_DOUBLE_EQ(r.floor->startPose().y, builtIn.startPose().y);
  EXPECT_EQ(r.floor->startPose().heading, builtIn.startPose().heading);
  EXPECT_EQ(r.floor->light(), builtIn.light());
  for (double x = -0.05; x < 2.1; x += 0.013) {
    for (double y = -0.05; y < 1.5; y += 0.011) {
      const QPointF p(x, y);
      ASSERT_EQ(r.floor->distanceToLine(p), builtIn.distanceToLine(p)) << x << " " << y;
      ASSERT_EQ(r.floor->black(p), builtIn.black(p));
    }
  }
}

TEST(FloorFile, PolylineTapeIsBlackAlongItsWidth) {
  const FloorFile::Result r = FloorFile::parse(R"({"width_m": 1, "height_m": 1,
      "start": {"x": 0.5, "y": 0.5, "heading_deg": 90},
      "tapes": [{"width_m": 0.04, "points": [[0.2, 0.2], [0.8, 0.2], [0.8, 0.8]]}]})");
  ASSERT_TRUE(r.floor) << r.problem.toStdString();
  EXPECT_NEAR(r.floor->startPose().heading, std::numbers::pi / 2, 1e-12);
  EXPECT_TRUE(r.floor->black({0.5, 0.21}));   // on the first segment
  EXPECT_TRUE(r.floor->black({0.81, 0.5}));   // on the second
  EXPECT_FALSE(r.floor->black({0.5, 0.25}));  // beside the tape
  EXPECT_FALSE(r.floor->black({0.5, 0.5}));
  EXPECT_TRUE(r.floor->black({1.1, 0.5}));        // off the table
  EXPECT_NEAR(r.floor->light().x(), 0.8, 1e-12);  // no lamp given: the upper right
}

struct RefusedCase {
  std::string name;
  std::string json;
  std::string problem;  // a part of the text the user reads
};

class RefusedFloor : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFloor, IsRefusedWithAPortugueseText) {
  const FloorFile::Result r = FloorFile::parse(QByteArray::fromStdString(GetParam().json));
  EXPECT_FALSE(r.floor);
  EXPECT_TRUE(r.problem.contains(QString::fromStdString(GetParam().problem)))
      << r.problem.toStdString();
}

const char kStart[] = R"("start": {"x": 0.5, "y": 0.5})";

INSTANTIATE_TEST_SUITE_P(
    BadFiles, RefusedFloor,
    testing::Values(
        RefusedCase{"NotJson", "{\"width_m\": 2,", "não é um JSON válido"},
        RefusedCase{"JsonButNotAnObject", "[1, 2]", "não é um JSON válido"},
        RefusedCase{"NoStartPose", R"({"width_m": 2, "height_m": 1.4, "tapes": []})",
                    "não tem pose de partida"},
        RefusedCase{"NoSize", std::string("{") + kStart + "}", "Falta o número \"width_m\""},
        RefusedCase{"AbsurdlyLarge",
                    std::string(R"({"width_m": 5000, "height_m": 1.4, )") + kStart + "}",
                    "Tamanho de chão absurdo"},
        RefusedCase{"AbsurdlySmall",
                    std::string(R"({"width_m": 0.01, "height_m": 1.4, )") + kStart + "}",
                    "Tamanho de chão absurdo"},
        RefusedCase{"NegativeSize",
                    std::string(R"({"width_m": -2, "height_m": 1.4, )") + kStart + "}",
                    "Tamanho de chão absurdo"},
        RefusedCase{"StartOffTheFloor",
                    R"({"width_m": 1, "height_m": 1, "start": {"x": 3, "y": 0.5}})",
                    "partida está fora do chão"},
        RefusedCase{"TapeOffTheFloor",
                    std::string(R"({"width_m": 1, "height_m": 1, )") + kStart +
                        R"(, "tapes": [{"width_m": 0.02, "points": [[0.1, 0.1], [4, 0.1]]}]})",
                    "Ponto fora do chão"},
        RefusedCase{"TapeAbsurdlyWide",
                    std::string(R"({"width_m": 1, "height_m": 1, )") + kStart +
                        R"(, "tapes": [{"width_m": 3, "points": [[0.1, 0.1], [0.4, 0.1]]}]})",
                    "Largura absurda"},
        RefusedCase{"TapeOfOnePoint",
                    std::string(R"({"width_m": 1, "height_m": 1, )") + kStart +
                        R"(, "tapes": [{"width_m": 0.02, "points": [[0.1, 0.1]]}]})",
                    "pelo menos dois pontos"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

TEST(FloorFile, MissingFileIsRefused) {
  QTemporaryDir dir;
  const FloorFile::Result r = FloorFile::load(dir.filePath(QStringLiteral("nada.json")));
  EXPECT_FALSE(r.floor);
  EXPECT_TRUE(r.problem.startsWith(QStringLiteral("Não foi possível abrir")))
      << r.problem.toStdString();
}

}  // namespace
}  // namespace kubrio::drive
