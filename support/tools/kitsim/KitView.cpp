// SPDX-License-Identifier: GPL-3.0-or-later
#include "KitView.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "KitModel.h"
#include "drive/FloorPainter.h"
#include "link/Frame.h"
#include "link/FrameDecoder.h"

namespace kubrio::kitsim {
namespace {

// Paints the simulated kit from what the model holds: the floor with its trail, the lamp and the
// car on the left, a text panel on the right. A resize works out the two rectangles and the pixels
// per metre, which the drawing and the mouse handling then share. The floor picture and the trail
// layer built on it are kept between paints, so a repaint adds just the trail points that are new.
// Mouse and arrow keys move the lamp in the model and ask for a repaint, while other changes show
// when the owner repaints.
const QColor kCarBody(0x1E, 0x5F, 0xD0);  // the tests find the car by this colour
const QColor kWheel(0x22, 0x22, 0x22);
const QColor kTrail(0x8F, 0xB0, 0xF0);  // opaque: pieces drawn at different times overlap
const QColor kLamp(0xFF, 0xD4, 0x00);
const QColor kSensorBlack(0xE5, 0x39, 0x35);
const QColor kCaption = drive::kFloorCaption;
const QColor kPanel(0xFA, 0xFA, 0xFA);
const QColor kTitle(0x17, 0x4E, 0xA6);

// These sizes are in metres, so the body is 0.16 long and 0.10 wide; drawCar() scales the painter
// and uses them directly.
constexpr double kCarHalfLengthM = 0.08;
constexpr double kCarHalfWidthM = 0.05;
constexpr double kWheelHalfM = 0.035;
constexpr double kWheelWidthM = 0.02;
constexpr double kLampRadiusM = 0.03;
constexpr double kGlowRadiusM = 0.2;
constexpr double kLightStepM = 0.05;  // one arrow key

const QLocale& portuguese() {
  static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
  return locale;
}

QString number(double value, int decimals) { return portuguese().toString(value, 'f', decimals); }

QColor ledColour(int device) {
  switch (device) {
    case link::kDeviceLedRed:
      return {0xF1, 0x08, 0x08};
    case link::kDeviceLedYellow:
      return {0xFF, 0xC4, 0x00};
    case link::kDeviceLedGreen:
      return {0x79, 0xF5, 0x42};
    default:
      return {0xB0, 0xB0, 0xB0};
  }
}

// What each car task mode means, for the panel.
QString modeText(int mode) {
  // The mode number is the index here, so the order of the entries matters. The macro only marks
  // the texts for translation; the lookup happens at the return below.
  static const std::array<const char*, 10> texts = {
      QT_TRANSLATE_NOOP("kubrio::kitsim::KitView", "garra e braço"),
      QT_TRANSLATE_NOOP("kubrio::kitsim::KitView", "carro desligado"),
      QT_TRANSLATE_NOOP("kubrio::kitsim::KitView", "direção manual"),
      QT_TRANSLATE_NOOP("kubrio::kitsim::KitView", "segue a linha (simulado)"),
      QT_TRANSLATE_NOOP("kubrio::kitsim::KitView", "evita a linha (simulado)"),
      QT_TRANSLATE_NOOP("kubrio::kitsim::KitView", "segue a luz, 1 sensor (simulado)"),
      QT_TRANSLATE_NOOP("kubrio::kitsim::KitView", "foge da luz, 1 sensor (simulado)"),
      QT_TRANSLATE_NOOP("kubrio::kitsim::KitView", "segue a luz, 2 sensores (simulado)"),
      QT_TRANSLATE_NOOP("kubrio::kitsim::KitView", "foge da luz, 2 sensores (simulado)"),
      QT_TRANSLATE_NOOP("kubrio::kitsim::KitView", "modo inteligente (não simulado)"),
  };
  // Tested before the range check, so that "no mode yet" gets its own wording instead of the one
  // for an unknown mode.
  if (mode == KitModel::kNoCarMode) return KitView::tr("nenhum modo recebido");
  if (mode < 0 || mode >= static_cast<int>(texts.size())) return KitView::tr("desconhecido");
  return KitView::tr(texts[static_cast<std::size_t>(mode)]);
}

// How far the claw is open, 0..1, over the claw slider's range.
double clawOpening(int claw) {
  // The clamp pins angles outside the slider's range to fully closed or fully open. The divisor is
  // a double, so halfway gives 0.5 and not 0.
  return std::clamp(claw - link::kClawMin, 0, link::kClawMax - link::kClawMin) /
         double(link::kClawMax - link::kClawMin);
}

// The trail is 8 mm wide but at least 2 pixels: a scale of 400 gives 3.2, a scale of 200 would
// give 1.6 and is raised to 2. The stored trail and the live stretch share this pen, so they join
// without a step.
QPen trailPen(double scale) {
  return QPen(kTrail, std::max(2.0, scale * 0.008), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QString orDash(const QString& text) { return text.isEmpty() ? QStringLiteral("—") : text; }

// Writes panel lines top to bottom.
class PanelWriter {
 public:
  // Keeps a reference to the painter and a running y_, the top of the next line. Callers may draw
  // with the same painter between lines, since line() sets its font size, weight and pen anew.
  PanelWriter(QPainter& p, const QRectF& rect, double fontPx)
      : p_(p), rect_(rect), y_(rect.top()), fontPx_(fontPx) {}

  void caption(const QString& text) {
    line(text, fontPx_ * 0.75, false, kCaption);
    y_ += fontPx_ * 0.05;
  }
  void value(const QString& text, bool bold = true, QColor colour = Qt::black) {
    line(text, fontPx_, bold, colour);
  }
  void small(const QString& text, QColor colour = kCaption) {
    line(text, fontPx_ * 0.8, false, colour);
  }
  void gap() { y_ += fontPx_ * 0.6; }
  // Reserves a box `height` high, returning it.
  QRectF box(double height) {
    // The box is taken at the current position before y_ moves past it, so the next line starts
    // just below.
    const QRectF box(rect_.left(), y_, rect_.width(), height);
    y_ += height;
    return box;
  }
  double fontPx() const { return fontPx_; }

 private:
  void line(const QString& text, double px, bool bold, const QColor& colour) {
    QFont f = p_.font();
    f.setPixelSize(std::max(8, static_cast<int>(px)));
    f.setBold(bold);
    p_.setFont(f);
    p_.setPen(colour);
    const QFontMetricsF m(f);
    // Text too wide for the panel ends in an ellipsis instead of running past its edge.
    const QString shown = m.elidedText(text, Qt::ElideRight, rect_.width());
    // drawText() takes the baseline, so the ascent is added to have the line's top at y_.
    p_.drawText(QPointF(rect_.left(), y_ + m.ascent()), shown);
    y_ += m.height();
  }

  QPainter& p_;
  QRectF rect_;
  double y_;
  double fontPx_;
};

}  // namespace

KitView::KitView(KitModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setObjectName(QStringLiteral("KitFloor"));
  setAccessibleName(tr("Chão simulado com o carro"));
  setAccessibleDescription(tr("Arraste a luz com o mouse ou mova-a com as setas do teclado."));
  // Lets the view take the focus by click and by Tab; without it the arrow keys would not reach
  // keyPressEvent().
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(480, 300);
  // Tells Qt not to clear the background first, so paintEvent() has to cover the whole widget
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void KitView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layout();
}

void KitView::layout() {
  const double w = width();
  const double h = height();
  // About a third of the width, within limits: 960 pixels give 307.2, while 640 would give 204.8
  // and get 220.
  const double panelWidth = std::clamp(w * 0.32, 220.0, 520.0);
  const QRectF area = QRectF(0, 0, w - panelWidth, h).adjusted(10, 10, -10, -10);
  const Floor& floor = model_.floorPlan();
  // The smaller ratio lets the whole floor fit without distortion. In a 960 by 560 view the area
  // is 632.8 by 540, so a floor of 2 by 1.5 m allows 316.4 or 360 and gets 316.4. The lower bound
  // of 1 keeps viewToFloor() from dividing by zero or a negative scale.
  scale_ = std::max(1.0, std::min(area.width() / floor.width(), area.height() / floor.height()));
  const QSizeF floorSize(floor.width() * scale_, floor.height() * scale_);
  floorRect_ = QRectF(area.left() + (area.width() - floorSize.width()) / 2,
                      area.top() + (area.height() - floorSize.height()) / 2, floorSize.width(),
                      floorSize.height());
  panelRect_ = QRectF(w - panelWidth, 0, panelWidth, h).adjusted(12, 12, -12, -12);
  // Must follow the new scale_, which the pixmap is drawn with.
  drawFloorBackground();
  // The trail layer holds pixels of the old size, so the next paint starts it again from the new
  // floor pixmap.
  trailLayerValid_ = false;
}

QPointF KitView::floorToView(QPointF metres) const {
  // Floor y grows upwards from the bottom edge and view y downwards, hence the subtraction from
  // bottom(). viewToFloor() is the exact inverse, and the two have to change together.
  return {floorRect_.left() + metres.x() * scale_, floorRect_.bottom() - metres.y() * scale_};
}

QPointF KitView::viewToFloor(QPointF pixels) const {
  return {(pixels.x() - floorRect_.left()) / scale_, (floorRect_.bottom() - pixels.y()) / scale_};
}

// The table and its tape change only with the size: drawn once into a pixmap.
void KitView::drawFloorBackground() {
  floorPixmap_ = floorPixmap(model_.floorPlan(), scale_, devicePixelRatioF());
}

void KitView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), kPanel);
  p.setRenderHint(QPainter::Antialiasing);
  // Goes first because it also lays down the floor picture, which would cover anything drawn
  // earlier. The car comes after the lamp and so stays visible on top of it.
  drawTrail(p);
  drawLight(p);
  drawCar(p);
  if (paused_) {
    QFont f = p.font();
    f.setPixelSize(std::max(14, static_cast<int>(scale_ * 0.09)));
    f.setBold(true);
    p.setFont(f);
    // The band is two font heights tall and centred on the floor: at a scale of 316 the font is 28
    // pixels and the band 56.
    const QRectF band(floorRect_.left(), floorRect_.center().y() - f.pixelSize(),
                      floorRect_.width(), f.pixelSize() * 2);
    p.fillRect(band, QColor(0, 0, 0, 110));
    p.setPen(Qt::white);
    p.drawText(band, Qt::AlignCenter, tr("PAUSADO"));
  }
  drawPanel(p);
}

void KitView::extendTrailLayer() {
  const std::vector<QPointF>& trail = model_.trail();
  // Starts over after a resize, when the model's trail generation differs, or when the trail is
  // shorter than what was drawn. The count alone would miss a trail that was replaced and has
  // already grown past the old length.
  if (!trailLayerValid_ || trailGeneration_ != model_.trailGeneration() ||
      trailDrawn_ > trail.size()) {
    // Pixmaps share their data until one is painted on, so this copy is cheap and drawing the
    // trail leaves floorPixmap_ unmarked.
    trailLayer_ = floorPixmap_;
    trailDrawn_ = 0;
    trailGeneration_ = model_.trailGeneration();
    trailLayerValid_ = true;
  }
  if (trailDrawn_ == trail.size()) return;
  // Points are taken relative to the floor's corner, because the layer has its own origin there.
  // With 10 points drawn and 12 in the trail, the loop takes indexes 9, 10 and 11.
  QPolygonF piece;
  // From the last point already drawn, so the new piece joins the old.
  for (std::size_t i = trailDrawn_ == 0 ? 0 : trailDrawn_ - 1; i < trail.size(); ++i)
    piece << floorToView(trail[i]) - floorRect_.topLeft();
  trailDrawn_ = trail.size();
  // A single point makes no line. It already counts as drawn, yet the next call starts from it
  // again, so the first segment is not lost.
  if (piece.size() < 2) return;
  QPainter p(&trailLayer_);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(trailPen(scale_));
  p.drawPolyline(piece);
}

void KitView::drawTrail(QPainter& p) {
  extendTrailLayer();
  p.drawPixmap(floorRect_.topLeft(), trailLayer_);
  // The stretch since the last trail point follows the car live.
  p.setPen(trailPen(scale_));
  // Drawn on the widget and not into the layer, since this stretch changes with every move of the
  // car. back() requires a trail with at least one point.
  p.drawLine(floorToView(model_.trail().back()), floorToView(model_.carPose().point()));
}

void KitView::drawLight(QPainter& p) const {
  const QPointF c = floorToView(model_.floorPlan().light());
  // The glow fades to full transparency exactly at the ellipse's radius, so no edge shows.
  QRadialGradient glow(c, kGlowRadiusM * scale_);
  glow.setColorAt(0, QColor(255, 220, 0, 150));
  glow.setColorAt(1, QColor(255, 220, 0, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawEllipse(c, kGlowRadiusM * scale_, kGlowRadiusM * scale_);
  p.setBrush(kLamp);
  p.setPen(QPen(QColor(0x80, 0x60, 0x00), 2));
  p.drawEllipse(c, kLampRadiusM * scale_, kLampRadiusM * scale_);
}

// The car from above, in its own frame: x ahead, y to its right (the view's y runs downwards).
void KitView::drawCar(QPainter& p) const {
  const Pose& pose = model_.carPose();
  const int mode = model_.carMode();
  p.save();
  // The calls apply to the car's coordinates in reverse: metres are scaled to pixels, then turned,
  // then moved to the car's place. Another order would swing the car around the view's corner or
  // scale its position.
  p.translate(floorToView(pose.point()));
  // The heading is in radians and grows counter-clockwise on the floor, while a positive painter
  // angle turns clockwise. A heading of pi/2 becomes -90 degrees and points the car up the screen.
  p.rotate(-pose.heading * 180 / std::numbers::pi);
  // From here to restore() lengths are in metres, pen widths included: a pen of 0.008 is 8 mm
  // wide.
  p.scale(scale_, scale_);
  p.setPen(Qt::NoPen);

  p.setBrush(kWheel);
  // Each wheel lies flush against the outside of the body: its centre is 0.06 from the axis, so it
  // spans 0.05 to 0.07 on the right and the mirror image on the left.
  for (double side : {-1.0, 1.0}) {
    p.drawRect(QRectF(-kWheelHalfM, side * (kCarHalfWidthM + kWheelWidthM / 2) - kWheelWidthM / 2,
                      2 * kWheelHalfM, kWheelWidthM));
  }
  p.setBrush(kCarBody);
  p.drawRoundedRect(
      QRectF(-kCarHalfLengthM, -kCarHalfWidthM, 2 * kCarHalfLengthM, 2 * kCarHalfWidthM), 0.015,
      0.015);
  p.setBrush(Qt::white);
  // The tip points along positive x, showing which end is the front.
  p.drawPolygon(QPolygonF{QPointF(0.06, 0), QPointF(0.025, -0.022), QPointF(0.025, 0.022)});

  // The claw's two jaws at the front, opened by the claw servo's angle.
  const double open = clawOpening(model_.claw());
  QPen jaw(QColor(0x55, 0x55, 0x55), 0.008, Qt::SolidLine, Qt::RoundCap);
  p.setPen(jaw);
  for (double side : {-1.0, 1.0}) {
    // Each jaw leans outwards by 0.15 rad when closed and 0.75 rad when fully open, mirrored by
    // the sign of side.
    const double angle = side * (0.15 + 0.6 * open);
    const QPointF base(kCarHalfLengthM, side * 0.015);
    p.drawLine(base, base + QPointF(0.045 * std::cos(angle), 0.045 * std::sin(angle)));
  }

  p.setPen(QPen(Qt::black, 0.003));
  // Sensor dots appear only in the modes that belong to them. A negative y is the car's left,
  // which is why the left reading pairs with the negative offset.
  if (isLineMode(mode)) {
    const SensorReadings s = model_.sensors();
    const std::array<std::pair<double, bool>, 2> irs = {
        {{-kIrApartM / 2, s.irLeft}, {kIrApartM / 2, s.irRight}}};
    for (const auto& [y, black] : irs) {
      p.setBrush(black ? kSensorBlack : QColor(Qt::white));
      p.drawEllipse(QPointF(kIrAheadM, y), 0.009, 0.009);
    }
  } else if (isFollowerMode(mode)) {
    const SensorReadings s = model_.sensors();
    const std::array<std::pair<QPointF, double>, 3> ldrs = {{
        {QPointF(kLdrAheadM, -kLdrApartM / 2), s.ldrLeft},
        {QPointF(kLdrAheadM, kLdrApartM / 2), s.ldrRight},
        {QPointF(kLdrAheadM, 0), s.ldrFront},
    }};
    for (const auto& [at, reading] : ldrs) {
      // The reading is used as saturation: 0 shows white, 1 full yellow. It is clamped because
      // fromHsvF() accepts only 0 to 1.
      p.setBrush(QColor::fromHsvF(0.15, std::clamp(reading, 0.0, 1.0), 1.0));
      p.drawEllipse(at, 0.008, 0.008);
    }
  }
  p.restore();
}

void KitView::drawPanel(QPainter& p) const {
  // The text grows with the panel, limited by whichever of height and width is tighter. At 960 by
  // 560 the height gives 15.1 and the width 17.7, so 15.1 is used.
  const double fontPx =
      std::clamp(std::min(height() / 37.0, panelRect_.width() / 16.0), 10.0, 34.0);
  PanelWriter w(p, panelRect_, fontPx);
  w.value(tr("SIMULAÇÃO"), true, kTitle);
  w.small(tr("comportamento aproximado,"));
  w.small(tr("não é o firmware do kit"));
  w.gap();

  w.caption(tr("Atividade"));
  w.value(orDash(link::activityName(model_.activity())));
  w.caption(tr("Modo do carro"));
  const int mode = model_.carMode();
  w.value(mode == KitModel::kNoCarMode ? QStringLiteral("—") : orDash(link::carModeName(mode)));
  w.small(modeText(mode));
  if (model_.behaviourNotSimulated()) w.small(tr("o carro fica parado aqui"));
  w.gap();

  // In the motor activity this block takes the place of the drive command and wheel speeds, with
  // driveSpeed() shown as the motor's speed.
  if (model_.activity() == link::KBRIO_LABMOTOR) {
    w.caption(tr("Motor"));
    const int direction = model_.motorDirection();
    w.value(direction == 0  ? tr("parado")
            : direction > 0 ? tr("sentido horário · %1").arg(model_.driveSpeed())
                            : tr("sentido anti-horário · %1").arg(model_.driveSpeed()));
    const QRectF box = w.box(fontPx * 3);
    const QPointF c(box.left() + fontPx * 1.4, box.center().y());
    const double r = fontPx * 1.2;
    p.setPen(QPen(kWheel, 3));
    p.setBrush(QColor(0xDD, 0xDD, 0xDD));
    p.drawEllipse(c, r, r);
    for (int i = 0; i < 3; ++i) {
      // Clockwise seen from the front: the spokes turn clockwise on screen.
      const double a = model_.motorAngle() + i * 2 * std::numbers::pi / 3;
      p.drawLine(c, c + QPointF(r * std::cos(a), r * std::sin(a)));
    }
  } else {
    w.caption(tr("Comando de direção"));
    w.value(orDash(link::moveName(model_.driveMove())));
    w.small(tr("velocidade %1 · curva %2").arg(model_.driveSpeed()).arg(model_.driveCurve()));
    const WheelSpeeds wheels = model_.wheels();
    w.small(tr("rodas: %1 e %2 m/s").arg(number(wheels.left, 2), number(wheels.right, 2)));
  }
  if (isLineMode(mode)) {
    const SensorReadings s = model_.sensors();
    const auto word = [](bool black) { return black ? tr("preto") : tr("branco"); };
    w.small(tr("IR esq. %1 · dir. %2").arg(word(s.irLeft), word(s.irRight)));
  } else if (isFollowerMode(mode)) {
    const SensorReadings s = model_.sensors();
    w.small(tr("luz esq. %1 · dir. %2").arg(number(s.ldrLeft, 2), number(s.ldrRight, 2)));
    w.small(tr("luz à frente %1").arg(number(s.ldrFront, 2)));
  }
  w.gap();

  // Arm and claw seen from the side: the arm rises by its servo angle, the claw opens.
  w.caption(tr("Braço e garra"));
  w.value(tr("braço %1 · garra %2").arg(model_.arm()).arg(model_.claw()), false);
  {
    const QRectF box = w.box(fontPx * 4);
    const QPointF base(box.left() + fontPx, box.bottom() - fontPx * 0.4);
    const double len = fontPx * 2.4;
    // Only the drawing is limited to half a turn; the text above shows the model's value as it is.
    const double armRad = std::clamp(model_.arm(), 0, 180) * std::numbers::pi / 180;
    // The sine is negated because view y runs downwards: 0 degrees lies to the right, 90 points
    // straight up.
    const QPointF tip = base + QPointF(len * std::cos(armRad), -len * std::sin(armRad));
    p.setPen(QPen(kWheel, std::max(3.0, fontPx * 0.3), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(base + QPointF(-fontPx * 0.6, 0), base + QPointF(fontPx * 0.6, 0));
    p.drawLine(base, tip);
    const double open = clawOpening(model_.claw());
    p.setPen(
        QPen(QColor(0x55, 0x55, 0x55), std::max(2.0, fontPx * 0.2), Qt::SolidLine, Qt::RoundCap));
    for (double side : {-1.0, 1.0}) {
      // The jaws spread evenly around the arm's own direction, with the same opening angles as in
      // drawCar().
      const double a = -armRad + side * (0.15 + 0.6 * open);
      p.drawLine(tip, tip + QPointF(fontPx * 0.9 * std::cos(a), fontPx * 0.9 * std::sin(a)));
    }
  }
  w.gap();

  const KitModel::LedState led = model_.ledState();
  w.caption(tr("LED"));
  {
    const QRectF box = w.box(fontPx * 2.6);
    const double r = fontPx * 1.1;
    const QPointF c(box.left() + r + 2, box.center().y());
    QColor colour = ledColour(led.device);
    // An unlit lamp keeps a dark shade of its colour, at a third of the brightness, so one can
    // still tell which LED it is. Without a device it is plain grey.
    if (!led.lit) colour = led.device > 0 ? colour.darker(300) : QColor(0x55, 0x55, 0x55);
    if (led.lit) {
      QRadialGradient halo(c, r * 2);
      halo.setColorAt(0, QColor(colour.red(), colour.green(), colour.blue(), 170));
      halo.setColorAt(1, QColor(colour.red(), colour.green(), colour.blue(), 0));
      p.setPen(Qt::NoPen);
      p.setBrush(halo);
      p.drawEllipse(c, r * 2, r * 2);
    }
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(colour);
    p.drawEllipse(c, r, r);
    QFont f = p.font();
    f.setPixelSize(static_cast<int>(fontPx));
    f.setBold(false);
    p.setFont(f);
    p.setPen(Qt::black);
    QString text = tr("apagado");
    // The text depends on the device and its rate, not on whether the lamp is lit at this instant,
    // so it holds steady while the lamp blinks.
    if (led.device > 0) {
      // The kit names its devices in Portuguese; the panel says them in the chosen language.
      text = QCoreApplication::translate("KitVocabulary",
                                         link::deviceName(led.device).toUtf8().constData()) +
             (led.hz > 0 ? QStringLiteral(" · %1 Hz").arg(number(led.hz, 1)) : tr(" · aceso"));
    }
    const QRectF textBox = box.adjusted(2 * r + fontPx * 0.8, 0, 0, 0);
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(f).elidedText(text, Qt::ElideRight, textBox.width()));
  }

  w.caption(tr("Buzzer"));
  const std::optional<PlayingEvent> playing = model_.playing();
  // The event being played may belong to another device or be a pause without a frequency; both
  // count as silence here.
  if (playing && playing->event.device == link::kDeviceBuzzer && playing->event.frequency > 0) {
    w.value(
        QStringLiteral("♪ %1 Hz · %2 ms").arg(playing->event.frequency).arg(playing->event.timeMs));
  } else {
    w.value(tr("em silêncio"), false);
  }
  if (!soundNote_.isEmpty()) w.small(soundNote_);
  w.gap();

  w.caption(tr("Lab"));
  const int events = static_cast<int>(model_.labEvents().size());
  w.value(orDash(link::labModeName(model_.labMode())), false);
  if (playing) {
    // The index counts from zero, so index 0 of 3 events reads as event 1 of 3.
    w.small(tr("evento %1 de %2").arg(playing->index + 1).arg(events));
  } else if (events > 0) {
    w.small(events == 1 ? tr("1 evento carregado") : tr("%1 eventos carregados").arg(events));
  }
}

void KitView::mousePressEvent(QMouseEvent* event) {
  const QPointF light = floorToView(model_.floorPlan().light());
  // The lamp can be grabbed within half its glow, 0.1 m, but never less than 16 pixels: a scale of
  // 100 would give 10 and gets 16.
  const double grab = std::max(kGlowRadiusM * scale_ * 0.5, 16.0);
  if (event->button() == Qt::LeftButton &&
      std::hypot(event->position().x() - light.x(), event->position().y() - light.y()) <= grab) {
    dragging_ = true;
    setCursor(Qt::ClosedHandCursor);
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void KitView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return QWidget::mouseMoveEvent(event);
  // The lamp's centre goes to the pointer itself; the offset at which it was grabbed is not kept.
  model_.moveLight(viewToFloor(event->position()));
  update();
}

void KitView::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_) return QWidget::mouseReleaseEvent(event);
  dragging_ = false;
  unsetCursor();
}

void KitView::keyPressEvent(QKeyEvent* event) {
  QPointF step;
  switch (event->key()) {
    case Qt::Key_Left:
      step = {-kLightStepM, 0};
      break;
    case Qt::Key_Right:
      step = {kLightStepM, 0};
      break;
    case Qt::Key_Up:
      step = {0, kLightStepM};
      break;
    case Qt::Key_Down:
      step = {0, -kLightStepM};
      break;
    default:
      // Other keys go to the base class, which leaves them for the parent widget to handle.
      return QWidget::keyPressEvent(event);
  }
  // The step is in floor metres, so Up adds to y, and one press covers the same distance at any
  // window size.
  model_.moveLight(model_.floorPlan().light() + step);
  update();
}

}  // namespace kubrio::kitsim
