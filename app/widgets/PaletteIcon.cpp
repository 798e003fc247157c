// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/PaletteIcon.h"

#include <QFile>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>
#include <map>
#include <tuple>

namespace kubrio::widgets {

namespace {

class PaletteIconEngine : public QIconEngine {
 public:
  explicit PaletteIconEngine(QByteArray svg) : svg_(std::move(svg)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
    drawn.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, drawn);
  }

  // Kept per size and colour (a mode differs only by its colour): every repaint of a list or a tool
  // bar asks again, and parsing and rendering the SVG each time cost more than the rest of the
  // paint.
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State /*state*/) override {
    const Key key{size.width(), size.height(), colour(mode)};
    if (const auto it = cache_.find(key); it != cache_.end()) return it->second;
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QSvgRenderer(coloured(mode)).render(&painter, QRectF(QPoint(0, 0), size));
    painter.end();
    if (cache_.size() >= kCacheSize) cache_.clear();  // the palette changed many times: start over
    cache_.emplace(key, pixmap);
    return pixmap;
  }

  QIconEngine* clone() const override { return new PaletteIconEngine(svg_); }

 private:
  using Key = std::tuple<int, int, QRgb>;
  static constexpr std::size_t kCacheSize = 16;

  static QRgb colour(QIcon::Mode mode) {
    return QGuiApplication::palette()
        .color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active,
               QPalette::ButtonText)
        .rgb();
  }

  QByteArray coloured(QIcon::Mode mode) const {
    QByteArray svg = svg_;
    return svg.replace("currentColor", QColor(colour(mode)).name(QColor::HexRgb).toLatin1());
  }

  QByteArray svg_;
  std::map<Key, QPixmap> cache_;
};

}  // namespace

QIcon paletteIcon(const QString& svgPath) {
  QFile file(svgPath);
  if (!file.open(QIODevice::ReadOnly)) return QIcon(svgPath);
  return QIcon(new PaletteIconEngine(file.readAll()));
}

}  // namespace kubrio::widgets
