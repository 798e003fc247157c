// SPDX-License-Identifier: GPL-3.0-or-later
#include "car/PadPanel.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "car/MotionView.h"
#include "car/PadButton.h"
#include "car/PanelSliders.h"

namespace kubrio::car {

namespace {
// Lays out six pad buttons and a five-part motion view that take turns in one space, with two
// sliders below. Button and slider events leave as signals, and the owner then reads the current
// state back through heldButtons(), speed() and curve(). The buttons are stored in the order of
// the KeyMoves table, which lets one index serve both a button and its move. The panel starts
// hidden, with the buttons as the chosen area.
const QColor kRed(0xFFF10808);
}  // namespace

PadPanel::PadPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("LayoutAcel"));
  hide();
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);

  buttonArea_ = new QWidget(this);
  buttonArea_->setObjectName(QStringLiteral("LytTouchMain"));
  auto* grid = new QGridLayout(buttonArea_);
  grid->setObjectName(QStringLiteral("GPLTouch"));
  grid->setContentsMargins(5, 5, 5, 5);
  grid->setSpacing(10);
  // Built row by row, so the keyboard's focus goes as the eye reads. "FE" alone tells a screen
  // reader's user nothing: the name says the movement, the description its number key.
  for (const char key : {'4', '5', '6', '1', '2', '3'}) {
    // Dereferenced without a check because all six keys of this list are in the table; a key added
    // here needs a row there.
    const KeyMoves::Entry& e = *KeyMoves::forKey(QLatin1Char(key));
    auto* b = new PadButton(QCoreApplication::translate("KeyMoves", e.text),
                            QString::fromLatin1(e.button), buttonArea_);
    b->setAccessibleName(QCoreApplication::translate("KeyMoves", e.spoken));
    b->setAccessibleDescription(tr("Tecla %1").arg(QLatin1Char(key)));
    b->setToolTip(b->accessibleName() + QStringLiteral(" (") + b->accessibleDescription() +
                  QLatin1Char(')'));
    b->setKeyHint(QString(QLatin1Char(key)));
    // The row's offset in the table is the index, not the loop's position: '4' is built first but
    // goes to slot 1, behind FRENTE.
    buttons_[&e - KeyMoves::entries().data()] = b;
    // Keys from '4' up take the top row and the rest the bottom one. The column repeats every
    // three keys: '6' gives 5 % 3 = 2, '2' gives 1 % 3 = 1.
    grid->addWidget(b, key >= '4' ? 0 : 2, (key - '1') % 3);
    grid->setAlignment(b, Qt::Alignment());
    // These also fire when a held pointer leaves or re-enters the button, so sliding off it counts
    // as letting go.
    connect(b, &QAbstractButton::pressed, this, &PadPanel::buttonsChanged);
    connect(b, &QAbstractButton::released, this, &PadPanel::buttonsChanged);
  }
  grid->setRowStretch(0, 45);
  // The middle row holds no button; its share only keeps forward and backward apart.
  grid->setRowStretch(1, 10);
  grid->setRowStretch(2, 45);
  for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);
  col->addWidget(buttonArea_, 1);

  motionArea_ = new QWidget(this);
  motionArea_->setObjectName(QStringLiteral("GPLAcel"));
  auto* motion = new QGridLayout(motionArea_);
  motionParts_ = {new MotionView(MotionView::Circle, QStringLiteral("CircleCentro"), motionArea_),
                  new MotionView(MotionView::PieRight, QStringLiteral("PieFrente"), motionArea_),
                  new MotionView(MotionView::PieLeft, QStringLiteral("PieTras"), motionArea_),
                  new MotionView(MotionView::PieUp, QStringLiteral("PieEsquerda"), motionArea_),
                  new MotionView(MotionView::PieDown, QStringLiteral("PieDireita"), motionArea_)};
  // Forward points right in this view, so left is up and right is down around the circle.
  motion->addWidget(motionParts_[0], 1, 1);
  motion->addWidget(motionParts_[1], 1, 2);
  motion->addWidget(motionParts_[2], 1, 0);
  motion->addWidget(motionParts_[3], 0, 1);
  motion->addWidget(motionParts_[4], 2, 1);
  motionArea_->hide();
  // Same stretch as the button area: a hidden widget takes no room, so swapping the two leaves the
  // sliders in place.
  col->addWidget(motionArea_, 1);

  auto* rect = new QWidget(this);
  rect->setObjectName(QStringLiteral("RectSpeed"));
  rect->setFixedHeight(120);
  auto* sliders = new QVBoxLayout(rect);
  auto* lbCurve = makeLabel(QStringLiteral("LabelCurva"), tr("Curva"), rect);
  curve_ = makeSlider(QStringLiteral("TrackBarCurve"), tr("Curva"), 50, 200, 100, rect);
  lbCurve->setBuddy(curve_);
  auto* lbSpeed = makeLabel(QStringLiteral("LabelVelocidade"), tr("Velocidade"), rect);
  speed_ = makeSlider(QStringLiteral("TrackBarSpeed"), tr("Velocidade"), 1, 100, 100, rect);
  lbSpeed->setBuddy(speed_);
  // Each slider's number at the right of its label: what the next drive packet carries.
  auto titled = [&](QLabel* title, QSlider* slider, const QString& name) {
    sliders->addLayout(titleRow(title, valueLabel(slider, name, rect)));
    sliders->addWidget(slider);
  };
  titled(lbCurve, curve_, QStringLiteral("LbCurveVal"));
  titled(lbSpeed, speed_, QStringLiteral("LbSpeedVal"));
  col->addWidget(rect);

  // Qt emits this before the slider's value is updated, so a slot that calls speed() here still
  // reads the old one; the new value follows with slidersChanged.
  connect(speed_, &QSlider::actionTriggered, this, &PadPanel::speedTouched);
  connect(speed_, &QSlider::sliderReleased, this, &PadPanel::speedTouched);
  // Connected before sliderMoved, so a curve change emits curveChanged first and slidersChanged
  // second.
  connect(curve_, &QSlider::valueChanged, this, &PadPanel::curveChanged);
  auto sliderMoved = [this] { emit slidersChanged(speed_->value(), curve_->value()); };
  connect(speed_, &QSlider::valueChanged, this, sliderMoved);
  connect(curve_, &QSlider::valueChanged, this, sliderMoved);
}

// Reads isDown() and not shownPressed(), so a button lit by its number key is not counted as held.
KeyMoves::Held PadPanel::heldButtons() const {
  KeyMoves::Held held;
  for (size_t i = 0; i < buttons_.size(); ++i)
    if (buttons_[i]->isDown()) held.set(KeyMoves::entries()[i].move);
  return held;
}

void PadPanel::showHeldKey(CarMove key) {
  // Every button is set on each call, so the one lit before goes dark when the key changes.
  for (size_t i = 0; i < buttons_.size(); ++i)
    buttons_[i]->setKeyHeld(key != PARADO && key == KeyMoves::entries()[i].move);
}

// setDown() emits neither pressed nor released, so buttonsChanged stays silent and the caller has
// to act on the release itself.
void PadPanel::releaseButtons() {
  for (PadButton* b : buttons_) b->setDown(false);
}

void PadPanel::showButtons(bool buttons) {
  motionArea_->setVisible(!buttons);
  buttonArea_->setVisible(buttons);
}

void PadPanel::resetMotionView() {
  // Until the first call the parts keep the grey they were created with.
  for (MotionView* part : motionParts_) part->setColour(kRed);
}

int PadPanel::speed() const { return speed_->value(); }
int PadPanel::curve() const { return curve_->value(); }
// Emits slidersChanged if the value changes, but not speedTouched.
void PadPanel::setSpeed(int speed) { speed_->setValue(speed); }
void PadPanel::setSpeedEnabled(bool enabled) { speed_->setEnabled(enabled); }

}  // namespace kubrio::car
