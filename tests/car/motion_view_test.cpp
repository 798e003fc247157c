// SPDX-License-Identifier: GPL-3.0-or-later
// The motion view ("Movimento") as it is painted: the view rendered offscreen at two sizes, and
// the painted extent of each of its four arrows measured in the picture.
#include <gtest/gtest.h>

#include <QImage>

#include "car/CarRig.h"
#include "car/MotionView.h"

using kubrio::car::MotionView;
using kubrio::test::CarRig;

namespace {

// The box around the pixels of `part` that show the indicator's red in the view's picture.
QRect paintedExtent(const QImage& view, const QWidget* part) {
  QRect box;
  const QRect area = part->geometry();
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = view.pixelColor(x, y);
      if (c.red() > 180 && c.green() < 90 && c.blue() < 90) box |= QRect(x, y, 1, 1);
    }
  return box;
}

TEST(MotionView, FourArrowsOfOneSizeAtAnySize) {
  CarRig r;
  r.menu(0);
  r.sw("SwTouch")->click();  // the motion view
  QWidget* view = r.W("GPLAcel");
  ASSERT_TRUE(view->isVisible());
  const struct {
    int width;
    int padHeight;
  } sizes[] = {{480, 300}, {900, 560}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(s.width);
    r.window.resize(s.width, 900);
    r.W("LayoutAcel")->setFixedHeight(s.padHeight);
    QCoreApplication::processEvents();
    const QImage picture = view->grab().toImage();
    ASSERT_EQ(picture.size(), view->size());

    auto extent = [&](const char* name) { return paintedExtent(picture, r.W(name)); };
    const QRect right = extent("PieFrente"), left = extent("PieTras");
    const QRect up = extent("PieEsquerda"), down = extent("PieDireita");
    const QWidget* cell = r.W("PieEsquerda");
    const int room = std::min(cell->width(), cell->height());
    // A side arrow is no speck: it takes a good part of its cell.
    EXPECT_GE(std::max(right.width(), right.height()), room / 3) << "room " << room;
    EXPECT_EQ(left.size(), right.size());
    // Up and down are the side arrows turned a quarter: the same size, across and along.
    for (const QRect& turned : {up, down}) {
      EXPECT_NEAR(turned.width(), right.height(), 2);
      EXPECT_NEAR(turned.height(), right.width(), 2);
    }
  }
}

}  // namespace
