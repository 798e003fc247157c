// SPDX-License-Identifier: GPL-3.0-or-later
// Line icons take the palette's text colour when they are drawn, also after the desktop turned
// dark while they were kept drawn, and at the pixel ratio of the screen they are drawn on; the
// icons the program ships stay inside their square.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include "widgets/PaletteIcon.h"

namespace kubrio::widgets {
namespace {

class PaletteIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QFile svg(dir_.filePath(QStringLiteral("square.svg")));
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">)"
              R"(<rect width="10" height="10" fill="currentColor"/></svg>)");
    svg.close();
    icon_ = paletteIcon(svg.fileName());
    saved_ = QApplication::palette();
  }
  void TearDown() override { QApplication::setPalette(saved_); }

  static void setText(const QColor& active, const QColor& disabled) {
    QPalette p = QApplication::palette();
    p.setColor(QPalette::Active, QPalette::ButtonText, active);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    QApplication::setPalette(p);
  }

  // The icon painted over a 16-pixel square of an image at the given ratio; its centre pixel.
  QColor painted(QIcon::Mode mode, qreal ratio = 1.0) const {
    QImage image(QSize(16, 16) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    icon_.paint(&painter, QRect(0, 0, 16, 16), Qt::AlignCenter, mode);
    painter.end();
    return image.pixelColor(image.width() / 2, image.height() / 2);
  }

  QTemporaryDir dir_;
  QIcon icon_;
  QPalette saved_;
};

TEST_F(PaletteIconTest, FollowsThePaletteAcrossRepaints) {
  setText(Qt::black, Qt::gray);
  EXPECT_EQ(painted(QIcon::Normal), QColor(Qt::black));
  EXPECT_EQ(painted(QIcon::Normal), QColor(Qt::black));  // the kept drawing
  EXPECT_EQ(painted(QIcon::Disabled), QColor(Qt::gray));
  setText(QColor(0xEC, 0xEC, 0xEC), QColor(0x80, 0x80, 0x80));  // the desktop turned dark
  EXPECT_EQ(painted(QIcon::Normal), QColor(0xEC, 0xEC, 0xEC));
  EXPECT_EQ(painted(QIcon::Disabled), QColor(0x80, 0x80, 0x80));
  setText(Qt::black, Qt::gray);  // and back
  EXPECT_EQ(painted(QIcon::Normal), QColor(Qt::black));
}

TEST_F(PaletteIconTest, FillsItsSquareAtEveryPixelRatio) {
  setText(Qt::black, Qt::gray);
  for (const qreal ratio : {1.0, 2.0}) {
    QImage image(QSize(16, 16) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    icon_.paint(&painter, QRect(0, 0, 16, 16));
    painter.end();
    // Drawn at the device's pixels, not a 16-pixel drawing stretched: the corners are black too.
    for (const QPoint corner : {QPoint(0, 0), QPoint(image.width() - 1, image.height() - 1)})
      EXPECT_EQ(image.pixelColor(corner), QColor(Qt::black)) << "ratio " << ratio;
    EXPECT_EQ(icon_.pixmap(QSize(16, 16), ratio).size(), QSize(16, 16) * ratio);
  }
}

// Icons are drawn into their own square (a kept drawing, a tool button's pixmap): a shipped icon
// whose lines leave its box would come out cut.
TEST(ShippedIcons, StayInsideTheirBox) {
  const QDir icons(QStringLiteral(KUBRIO_ICON_DIR));
  const QStringList files = icons.entryList({QStringLiteral("*.svg")});
  ASSERT_FALSE(files.isEmpty());
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    QSvgRenderer renderer(icons.filePath(file));
    ASSERT_TRUE(renderer.isValid());
    // The box in the middle of an image twice its size; nothing may be drawn around it.
    constexpr int kBox = 64;
    QImage image(2 * kBox, 2 * kBox, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(kBox / 2, kBox / 2, kBox, kBox));
    painter.end();
    int outside = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const bool inBox =
            x >= kBox / 2 && x < kBox / 2 + kBox && y >= kBox / 2 && y < kBox / 2 + kBox;
        if (!inBox && qAlpha(image.pixel(x, y)) != 0) ++outside;
      }
    EXPECT_EQ(outside, 0) << "pixels drawn outside the icon's box";
  }
}

}  // namespace
}  // namespace kubrio::widgets
