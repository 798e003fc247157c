// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the program's SVG icon to a square PNG for icon themes that want pixels.
// Usage: kubrio_render_icon IN.svg SIZE OUT.png
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

// No application object: painting an image needs no display, and the icon has no text.
int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::fputs("Uso: kubrio_render_icon ENTRADA.svg TAMANHO SAIDA.png\n", stderr);
    return 2;
  }
  QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
  const int size = QByteArray(argv[2]).toInt();
  if (!renderer.isValid() || size <= 0) {
    std::fprintf(stderr, "kubrio_render_icon: não foi possível ler %s\n", argv[1]);
    return 1;
  }
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  painter.end();
  // No text chunks: the same SVG always gives the same bytes.
  if (!image.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
    std::fprintf(stderr, "kubrio_render_icon: não foi possível gravar %s\n", argv[3]);
    return 1;
  }
  return 0;
}
