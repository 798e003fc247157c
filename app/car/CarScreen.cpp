/*
 * Builds four separate areas for the car activities (switch rows, pad, arm and claw sliders, motor
 * speed) and turns their input into controller modes and drive commands in the session. The
 * constructor builds the areas, connects their signals and installs a placeholder controller;
 * loadCar or loadLabMotor later replaces it and sets the rows for one activity. In manual mode the
 * command goes through carDriveManual, called by the controller or directly on a press or release.
 * Held keys, the last command and the motor lab's flags live in the session, so the methods here
 * share them through it.
 */
#include "car/CarScreen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <array>

#include "car/CarController.h"
#include "car/CarWidgets.h"
#include "link/FrameSender.h"
#include "link/KitSession.h"
#include "widgets/Switch.h"

namespace kubrio::car {

using link::KitSession;
using widgets::Switch;

namespace {

// The bytes after the leading FF are red F1, green 08 and blue 08; this QColor constructor ignores
// the alpha byte and gives an opaque colour.
const QColor kRed(0xFFF10808);
const QString kNoKit = QStringLiteral("Conecte-se em seu Kubrio primeiro!");

// MenuEntry items this screen enters.
constexpr int kExplorador = 0;
constexpr int kInteligente = 1;
constexpr int kSumo = 2;
constexpr int kInfrared = 3;
constexpr int kLdr = 4;

// KeyCarMove for the characters "1" to "6", keypad layout: 4 5 6 forward, 1 2 3 backward.
constexpr std::array<uint8_t, 6> kKeyMoves = {6, 2, 5, 4, 1, 3};

QSlider* makeSlider(const QString& name, const QString& label, int min, int max, int value,
                    QWidget* parent) {
  auto* s = new QSlider(Qt::Horizontal, parent);
  s->setObjectName(name);
  s->setAccessibleName(label);
  // The range comes before the value because a slider clamps its value to the current range, 0 to
  // 99 by default. In the opposite order a starting value of 100 would become 99.
  s->setRange(min, max);
  s->setValue(value);
  s->setMinimumHeight(36);  // a comfortable target for fingers
  return s;
}

QLabel* makeLabel(const QString& name, const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  return l;
}

// A slider's number, kept equal to what it holds.
QLabel* valueLabel(QSlider* slider, const QString& name, QWidget* parent) {
  auto* value = makeLabel(name, QString::number(slider->value()), parent);
  // valueChanged fires on later changes only, which is why the label is first filled from the
  // slider. The label is the connection's context, so the connection ends if the label is deleted.
  QObject::connect(slider, &QSlider::valueChanged, value,
                   [value](int v) { value->setText(QString::number(v)); });
  return value;
}

// A title at the left and the slider's number at the right.
QHBoxLayout* titleRow(QLabel* title, QLabel* value) {
  auto* row = new QHBoxLayout;
  // The stretch gives the title all spare width and pushes the number to the right edge. The row
  // has no parent until the caller adds it to a layout, which then owns it.
  row->addWidget(title, 1);
  row->addWidget(value);
  return row;
}

}  // namespace

// Most widget pointers here have no initial value. They are valid only after the build methods
// have run, so nothing may read them before that.
struct CarScreen::Impl {
  CarScreen* q;
  KitSession& session;
  link::Timing timing;
  CarShellHooks hooks;
  // Owned here, while the session holds a plain pointer to the same object; newCar and the
  // destructor keep the two in step.
  std::unique_ptr<CarController> car;

  // The four areas the shell places; guarded, since the shell's window may delete them first.
  QPointer<QWidget> page, pad, exp, motor;

  QWidget* LytMenuSwitch = nullptr;
  SwitchRow *LytCarStart, *LytTouch, *LytCarGarra, *LytInteliMode, *LytSenseEnable, *LytSenseMode,
      *LytSenseType, *LytLabMotSentido;
  Switch *SwCarStart, *SwTouch, *SwCarGarra, *SwInteliMode, *SwSenseEnable, *SwSenseMode,
      *SwSenseType, *SwLabMotSentido;

  QWidget* LytTouchMain = nullptr;
  PadButton *BtFreEsq, *BtFrente, *BtFreDir, *BtTrasEsq, *BtTras, *BtTrasDir;
  QWidget* GPLAcel = nullptr;
  std::array<MotionView*, 5> motionParts{};
  std::array<PadButton*, 6> padKeys{};  // by number key, "1" first
  QSlider *TrackBarCurve, *TrackBarSpeed;
  QSlider *TrackBarSD, *TrackBarAF;
  QSlider* TrackBarVel;
  QLabel* LabelVelMotor;
  QTimer* startReset = nullptr;  // turns SwCarStart back off after the no-kit message

  Impl(CarScreen* owner, KitSession& s, const link::Timing& t, CarShellHooks h)
      : q(owner), session(s), timing(t), hooks(std::move(h)) {}

  // The rows an activity shows for itself; every other row stays.
  std::array<SwitchRow*, 7> optionalRows() const {
    // The start row is left out, so hiding this list before an activity still leaves the start
    // switch on screen.
    return {LytTouch,     LytCarGarra,  LytInteliMode,   LytSenseEnable,
            LytSenseMode, LytSenseType, LytLabMotSentido};
  }

  void buildPage();
  void buildPad();
  void buildExplorer();
  void buildMotor();
  void openConnection();

  void newCar(CarType tipo);
  void carModeChanged(CarTaskMode mode);
  void carDriveManual(bool mirror);
  void inputChanged();
  void showKeyOnPad();
  uint8_t readPadCommand() const;
  void enter(int tipo);
  void loadSense(int kind);

  void swCarStartSwitch(bool on);
  void swTouchSwitch(bool on) { q->setCarCtrlTouch(on); }
  void setClawMode(bool on);
  void setIntelligentMode(bool on);
  void swSenseEnableSwitch(bool on);
  void swSenseModeSwitch(bool on);
  void swSenseTypeSwitch(bool on);
  void swLabMotSentidoSwitch(bool on);
  void trackBarServoChange();
  void trackBarVelChange(int value);
  void setBars(bool carBars) {
    // Hooks may be empty, and then the request is skipped without any other effect.
    if (hooks.setActivityBars) hooks.setActivityBars(carBars);
  }
  void showActivityPage() {
    if (hooks.showActivityPage) hooks.showActivityPage();
  }
};

void CarScreen::Impl::buildPage() {
  // Created without a parent, like the other three areas: whoever places it takes ownership
  // through Qt's parent link, and the destructor deletes it if that never happened.
  page = new QWidget;
  page->setObjectName(QStringLiteral("LytMenuSwitchMain"));
  page->setMinimumHeight(200);
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  LytMenuSwitch = new QWidget(page);
  LytMenuSwitch->setObjectName(QStringLiteral("LytMenuSwitch"));
  outer->addWidget(LytMenuSwitch);
  auto* rows = new QVBoxLayout(LytMenuSwitch);
  rows->setContentsMargins(5, 0, 5, 0);
  rows->setSpacing(0);
  auto row = [&](const char* name, const char* sw, const char* lb, const char* text) {
    // The row's text is read as UTF-8 because of accented words such as "horário"; the object
    // names are plain ASCII, so Latin-1 is enough for them.
    auto* r = new SwitchRow(QString::fromLatin1(name), QString::fromLatin1(sw),
                            QString::fromLatin1(lb), QString::fromUtf8(text), LytMenuSwitch);
    rows->addWidget(r);  // a hidden row takes no room in the column
    return r;
  };
  LytCarStart = row("LytCarStart", "SwCarStart", "LbCarStart", "Desativado");
  LytTouch = row("LytTouch", "SwTouch", "LbTouch", "Movimento");
  LytCarGarra = row("LytCarGarra", "SwCarGarra", "LbCarGarra", "Garra");
  LytInteliMode = row("LytInteliMode", "SwInteliMode", "LbInteliMode", "Modo manual");
  LytSenseEnable = row("LytSenseEnable", "SwSenseEnable", "LbSenseEnable", "Sensor OFF");
  LytSenseMode = row("LytSenseMode", "SwSenseMode", "LbSenseMode", "Segue linha");
  LytSenseType = row("LytSenseType", "SwSenseType", "LbSenseType", "Simples");
  LytLabMotSentido =
      row("LytLabMotSentido", "SwLabMotSentido", "LbLabMotSentido", "Sentido horário");
  rows->addStretch(1);
  SwCarStart = LytCarStart->switchButton();
  SwTouch = LytTouch->switchButton();
  SwCarGarra = LytCarGarra->switchButton();
  SwInteliMode = LytInteliMode->switchButton();
  SwSenseEnable = LytSenseEnable->switchButton();
  SwSenseMode = LytSenseMode->switchButton();
  SwSenseType = LytSenseType->switchButton();
  SwLabMotSentido = LytLabMotSentido->switchButton();
  for (SwitchRow* r : optionalRows()) r->hide();
  // As a child of the switch the timer is deleted with it, so it can't fire for a switch that is
  // gone.
  startReset = new QTimer(SwCarStart);
  startReset->setSingleShot(true);
  startReset->setTimerType(Qt::PreciseTimer);  // a coarse timer may end the half second early
}

void CarScreen::Impl::buildPad() {
  pad = new QWidget;
  pad->setObjectName(QStringLiteral("LayoutAcel"));
  pad->hide();
  auto* col = new QVBoxLayout(pad);
  col->setContentsMargins(0, 0, 0, 0);

  // This widget and GPLAcel share the pad's space. setCarCtrlTouch shows one and hides the other,
  // so the column always lays out a single view.
  LytTouchMain = new QWidget(pad);
  LytTouchMain->setObjectName(QStringLiteral("LytTouchMain"));
  auto* grid = new QGridLayout(LytTouchMain);
  grid->setObjectName(QStringLiteral("GPLTouch"));
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  // "FE" alone tells a screen reader's user nothing: the name says the movement, the
  // description its number key.
  auto button = [&](const char* text, const char* name, int r, int c, const char* spoken,
                    char key) {
    auto* b = new PadButton(QString::fromLatin1(text), QString::fromLatin1(name), LytTouchMain);
    b->setAccessibleName(QString::fromUtf8(spoken));
    b->setAccessibleDescription(QStringLiteral("Tecla %1").arg(QLatin1Char(key)));
    b->setToolTip(b->accessibleName() + QStringLiteral(" (") + b->accessibleDescription() +
                  QLatin1Char(')'));
    b->setKeyHint(QString(QLatin1Char(key)));
    // The index follows the key's digit, so '4' fills slot 3. The key must lie between '1' and
    // '6', and each must be used once, or showKeyOnPad would meet a null button.
    padKeys[key - '1'] = b;
    grid->addWidget(b, r, c);
    // An empty alignment lets the button fill its grid cell instead of keeping its preferred size.
    grid->setAlignment(b, Qt::Alignment());
    return b;
  };
  grid->setContentsMargins(5, 5, 5, 5);
  grid->setSpacing(10);
  BtFreEsq = button("FE", "BtFreEsq", 0, 0, "Frente à esquerda", '4');
  BtFrente = button("F", "BtFrente", 0, 1, "Frente", '5');
  BtFreDir = button("FD", "BtFreDir", 0, 2, "Frente à direita", '6');
  BtTrasEsq = button("TE", "BtTrasEsq", 2, 0, "Trás à esquerda", '1');
  BtTras = button("T", "BtTras", 2, 1, "Trás", '2');
  BtTrasDir = button("TD", "BtTrasDir", 2, 2, "Trás à direita", '3');
  for (PadButton* b : {BtFreEsq, BtFrente, BtFreDir, BtTrasEsq, BtTras, BtTrasDir}) {
    // Both signals lead to the same method, which reads the buttons' current state; Qt has already
    // updated isDown() when it emits either one.
    QObject::connect(b, &QAbstractButton::pressed, q, [this] { inputChanged(); });
    QObject::connect(b, &QAbstractButton::released, q, [this] { inputChanged(); });
  }
  // Row 1 holds no button. Its stretch of 10 against 45 and 45 leaves a tenth of the spare height
  // as a gap between forward and backward.
  grid->setRowStretch(0, 45);
  grid->setRowStretch(1, 10);
  grid->setRowStretch(2, 45);
  for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);
  col->addWidget(LytTouchMain, 1);

  GPLAcel = new QWidget(pad);
  GPLAcel->setObjectName(QStringLiteral("GPLAcel"));
  auto* motion = new QGridLayout(GPLAcel);
  motionParts = {new MotionView(MotionView::Circle, QStringLiteral("CircleCentro"), GPLAcel),
                 new MotionView(MotionView::PieRight, QStringLiteral("PieFrente"), GPLAcel),
                 new MotionView(MotionView::PieLeft, QStringLiteral("PieTras"), GPLAcel),
                 new MotionView(MotionView::PieUp, QStringLiteral("PieEsquerda"), GPLAcel),
                 new MotionView(MotionView::PieDown, QStringLiteral("PieDireita"), GPLAcel)};
  // The array order fixes the places: centre, right, left, top, bottom. Reordering the list above
  // without these lines would move the shapes.
  motion->addWidget(motionParts[0], 1, 1);
  motion->addWidget(motionParts[1], 1, 2);
  motion->addWidget(motionParts[2], 1, 0);
  motion->addWidget(motionParts[3], 0, 1);
  motion->addWidget(motionParts[4], 2, 1);
  GPLAcel->hide();
  col->addWidget(GPLAcel, 1);

  auto* rect = new QWidget(pad);
  rect->setObjectName(QStringLiteral("RectSpeed"));
  rect->setFixedHeight(120);
  auto* speed = new QVBoxLayout(rect);
  auto* lbCurve = makeLabel(QStringLiteral("LabelCurva"), QStringLiteral("Curva"), rect);
  TrackBarCurve =
      makeSlider(QStringLiteral("TrackBarCurve"), QStringLiteral("Curva"), 50, 200, 100, rect);
  lbCurve->setBuddy(TrackBarCurve);
  auto* lbSpeed = makeLabel(QStringLiteral("LabelVelocidade"), QStringLiteral("Velocidade"), rect);
  TrackBarSpeed =
      makeSlider(QStringLiteral("TrackBarSpeed"), QStringLiteral("Velocidade"), 1, 100, 100, rect);
  lbSpeed->setBuddy(TrackBarSpeed);
  // Each slider's number at the right of its label: what the next drive packet carries.
  auto titled = [&](QLabel* title, QSlider* slider, const QString& name) {
    speed->addLayout(titleRow(title, valueLabel(slider, name, rect)));
    speed->addWidget(slider);
  };
  titled(lbCurve, TrackBarCurve, QStringLiteral("LbCurveVal"));
  titled(lbSpeed, TrackBarSpeed, QStringLiteral("LbSpeedVal"));
  col->addWidget(rect);
}

void CarScreen::Impl::buildExplorer() {
  exp = new QWidget;
  exp->setObjectName(QStringLiteral("LytCarExp"));
  exp->setFixedHeight(330);  // 300 plus the 30-unit top margin
  exp->hide();
  auto* grid = new QGridLayout(exp);
  grid->setContentsMargins(0, 30, 0, 0);
  auto* cellArm = new QWidget(exp);
  auto* cellClaw = new QWidget(exp);
  auto* arm = new QVBoxLayout(cellArm);
  auto* claw = new QVBoxLayout(cellClaw);
  auto* lbArm = makeLabel(QStringLiteral("LabelBraco"), QStringLiteral("Controle do Braço"), exp);
  // The arm starts at the top of its range of 15 to 90, and the claw below starts at 90 within 85
  // to 140. enter hands these positions to the controller, as no signal is connected yet.
  TrackBarSD = makeSlider(QStringLiteral("TrackBarSD"), lbArm->text(), 15, 90, 90, exp);
  lbArm->setBuddy(TrackBarSD);
  auto* lbClaw = makeLabel(QStringLiteral("LabelAF"), QStringLiteral("Controle da Garra"), exp);
  TrackBarAF = makeSlider(QStringLiteral("TrackBarAF"), lbClaw->text(), 85, 140, 90, exp);
  lbClaw->setBuddy(TrackBarAF);
  arm->addLayout(titleRow(lbArm, valueLabel(TrackBarSD, QStringLiteral("LbArmVal"), exp)));
  arm->addWidget(TrackBarSD);
  claw->addLayout(titleRow(lbClaw, valueLabel(TrackBarAF, QStringLiteral("LbClawVal"), exp)));
  claw->addWidget(TrackBarAF);
  grid->addWidget(cellArm, 0, 0);
  grid->addWidget(cellClaw, 1, 0);
}

void CarScreen::Impl::buildMotor() {
  motor = new QWidget;
  motor->setObjectName(QStringLiteral("LytLabMotorVel"));
  motor->setFixedHeight(217);
  motor->hide();
  auto* col = new QVBoxLayout(motor);
  auto* lb =
      makeLabel(QStringLiteral("LabelTrackBarVel"), QStringLiteral("Velocidade do Motor"), motor);
  TrackBarVel = makeSlider(QStringLiteral("TrackBarVel"), lb->text(), 5, 100, 50, motor);
  // Keys and clicks on the groove move by 5, but a drag can still stop between steps;
  // trackBarVelChange rounds those values.
  TrackBarVel->setSingleStep(5);
  TrackBarVel->setPageStep(5);
  TrackBarVel->setTickInterval(5);
  TrackBarVel->setTickPosition(QSlider::TicksBelow);
  lb->setBuddy(TrackBarVel);
  // Stays empty until loadLabMotor writes the slider's value, since setting the starting value of
  // 50 happens before the change handler is connected.
  LabelVelMotor = makeLabel(QStringLiteral("LabelVelMotor"), QString(), motor);
  LabelVelMotor->setAlignment(Qt::AlignCenter);
  col->addWidget(lb);
  col->addWidget(TrackBarVel);
  col->addWidget(LabelVelMotor);
}

void CarScreen::Impl::openConnection() {
  auto on = [this](Switch* sw, void (Impl::*handler)(bool)) {
    // toggled also fires when code calls setChecked, but only on a real change. The handlers
    // therefore run during the resets in enter and loadSense, and not at all for a switch that is
    // already in the wanted state.
    QObject::connect(sw, &QAbstractButton::toggled, q,
                     [this, handler](bool v) { (this->*handler)(v); });
  };
  on(SwCarStart, &Impl::swCarStartSwitch);
  on(SwTouch, &Impl::swTouchSwitch);
  on(SwCarGarra, &Impl::setClawMode);
  on(SwInteliMode, &Impl::setIntelligentMode);
  on(SwSenseEnable, &Impl::swSenseEnableSwitch);
  on(SwSenseMode, &Impl::swSenseModeSwitch);
  on(SwSenseType, &Impl::swSenseTypeSwitch);
  on(SwLabMotSentido, &Impl::swLabMotSentidoSwitch);

  QPointer<Switch> start = SwCarStart;
  QObject::connect(startReset, &QTimer::timeout, SwCarStart, [start] {
    if (start) start->setChecked(false);
  });

  // TrackBarSpeedClick: any user action on the slider (click, drag, wheel, keys), not a value
  // set by the program.
  auto speedClick = [this] { session.UpdateCar = true; };
  // actionTriggered covers clicks, drags, wheel and keys. sliderReleased adds one more mark at the
  // end of a drag, after its last move.
  QObject::connect(TrackBarSpeed, &QSlider::actionTriggered, q, speedClick);
  QObject::connect(TrackBarSpeed, &QSlider::sliderReleased, q, speedClick);
  QObject::connect(TrackBarCurve, &QSlider::valueChanged, q,
                   [this] { session.UpdateCar = true; });  // TrackBarCurveChange
  // The packet takes the sliders' values from the session: pushed here, never read back.
  auto pushDrive = [this] {
    session.setDriveSliders(static_cast<uint16_t>(TrackBarSpeed->value()),
                            static_cast<uint16_t>(TrackBarCurve->value()));
  };
  // valueChanged, unlike the signals above, also covers values set by code, so the 100 set by
  // setIntelligentMode reaches the session as well.
  QObject::connect(TrackBarSpeed, &QSlider::valueChanged, q, pushDrive);
  QObject::connect(TrackBarCurve, &QSlider::valueChanged, q, pushDrive);
  // Seeds the session with the starting values, curve 100 and speed 100, since no change signal
  // will report them. The motor speed of 50 is seeded next.
  pushDrive();
  session.setMotorSpeed(static_cast<uint16_t>(TrackBarVel->value()));
  QObject::connect(TrackBarAF, &QSlider::valueChanged, q, [this] { trackBarServoChange(); });
  QObject::connect(TrackBarSD, &QSlider::valueChanged, q, [this] { trackBarServoChange(); });
  QObject::connect(TrackBarVel, &QSlider::valueChanged, q, [this](int v) { trackBarVelChange(v); });
}

void CarScreen::Impl::newCar(CarType tipo) {
  auto next = std::make_unique<CarController>(
      session.uiSender(), tipo,
      tipo == MCAR_TYPE_RESERVED ? FnCallbackModeChange{}
                                 : [this](CarTaskMode m) { carModeChanged(m); },
      tipo == MCAR_TYPE_RESERVED ? FnCallbackDrive{} : [this](bool m) { carDriveManual(m); });
  // The session gets the new pointer while the old controller still exists. Freeing the old one
  // first would leave the session pointing at a deleted object for a moment.
  session.car = next.get();
  car = std::move(next);  // releases the one it replaces
}

void CarScreen::Impl::carModeChanged(CarTaskMode mode) {
  // Without a link the report is dropped here and not stored for later.
  if (!session.linkUp()) return;
  // A stop has its own subcommand with the fixed byte 1; the other modes share one subcommand that
  // carries the mode as its value.
  if (mode == MCAR_MODE_STOP)
    link::sendFrameByte(session.uiSender(), link::CMD_CAR, link::CAR_SUB_STOP, 1);
  else
    link::sendFrameByte(session.uiSender(), link::CMD_CAR, link::CAR_SUB_MODE, mode);
}

uint8_t CarScreen::Impl::readPadCommand() const {
  // Checked before the inputs, so buttons and keys can be held with the start off and still give a
  // stop.
  if (!SwCarStart->isChecked()) return PARADO;
  const uint8_t k = session.KeyCarMove;
  // The first match wins, so one movement results even if several inputs are held. With BtFrente
  // down and key '1' held (k is 6), the answer is FRENTE; with key '4' alone (k is 4), it is
  // FRENTE_ESQUERDA.
  if (BtFrente->isDown() || k == 1) return FRENTE;
  if (BtFreEsq->isDown() || k == 4) return FRENTE_ESQUERDA;
  if (BtFreDir->isDown() || k == 3) return FRENTE_DIREITA;
  if (BtTras->isDown() || k == 2) return TRAS;
  if (BtTrasEsq->isDown() || k == 6) return TRAS_ESQUERDA;
  if (BtTrasDir->isDown() || k == 5) return TRAS_DIREITA;
  return PARADO;
}

void CarScreen::Impl::carDriveManual(bool) {
  if (session.moduloAtivo == link::KBRIO_LABMOTOR) {
    // The flag is set when direction or speed changes and on entry to the lab. It is cleared
    // below, so one change leads to one new command.
    if (session.LabMotUpdate) {
      session.command = session.LabMotSentido ? TRAS : FRENTE;
      // Makes the repeat check below see a difference. Otherwise a new speed in the same direction
      // would be dropped as a repeated command.
      session.last_command = 255;
      session.LabMotUpdate = false;
    }
  } else {
    // The motion view never drives: a manual tick brings the pad back.
    SwTouch->setEnabled(false);
    // Runs setCarCtrlTouch only if the motion view was showing; on later ticks the switch is
    // already on and nothing happens.
    SwTouch->setChecked(true);
    session.command = readPadCommand();
  }
  const bool prog = session.moduloAtivo == link::KBRIO_LABPROG;
  if (prog && session.FlagPlayAll) return;  // the programmed run alone writes the packet
  // A movement is written once and not repeated while it is held, but PARADO passes on every tick:
  // FRENTE, FRENTE, PARADO, PARADO gives three writes.
  if (session.command == session.last_command && session.command != PARADO) return;
  session.setPktCarCommand(session.command);
  // In the programmed lab the command is stored without being marked for sending here.
  if (!prog) session.UpdateCar = true;
  session.last_command = session.command;
}

// A press or release is applied at once instead of at the next manual tick, so the packet
// that the loop sends next already carries it: the pacing alone bounds the delay.
// The button the held number key drives looks pressed, whether or not the car moves.
void CarScreen::Impl::showKeyOnPad() {
  // Slot i belongs to key i + 1. With '4' held the session stores 4, which equals kKeyMoves[3], so
  // BtFreEsq is marked; 0 means that no driving key is held and clears all six.
  for (size_t i = 0; i < padKeys.size(); ++i)
    padKeys[i]->setKeyHeld(session.KeyCarMove != 0 && session.KeyCarMove == kKeyMoves[i]);
}

void CarScreen::Impl::inputChanged() {
  // The press handlers are connected before the first controller exists, hence the test of car. In
  // other modes a press must not write a command over what the car is doing.
  if (!session.loopRuns() || !car || car->mode_ != MCAR_MODE_MANUAL) return;
  if (!KitSession::isCarGroup(session.moduloAtivo) || session.moduloAtivo == link::KBRIO_LABMOTOR)
    return;
  carDriveManual(true);
}

void CarScreen::Impl::enter(int tipo) {
  LytTouch->show();
  q->showMenuPad(false, true);
  setBars(true);
  // Has to precede the switch resets: turning SwCarStart off runs its handler, which writes the
  // mode into the current controller, and that must be the new one.
  newCar(MCAR_TYPE_2_WHEEL);
  SwTouch->setChecked(true);
  q->setCarCtrlTouch(true);
  SwCarStart->setChecked(false);
  // Called even though the start handler does the same, because no handler runs if the switch was
  // already off.
  q->updateCarStartRows();
  if (hooks.MainLayoutHeight) {
    const int h = hooks.MainLayoutHeight();
    // The pad takes 60 percent of the layout's height, cut to a whole number: 801 gives 480. A
    // height of zero or less leaves the pad's size unchanged.
    if (h > 0) pad->setFixedHeight(static_cast<int>(h * 0.6));
  }
  switch (tipo) {
    case kExplorador:
      session.moduloAtivo = link::KBRIO_EXPLORADOR;
      TrackBarAF->setSingleStep(1);
      TrackBarSD->setSingleStep(1);
      LytCarGarra->show();
      // The slider handlers report moves only, so the new controller is given the current
      // positions here.
      car->updateServo(TrackBarAF->value(), TrackBarSD->value());
      showActivityPage();
      break;
    case kInteligente:
    case kSumo:
      session.moduloAtivo = link::KBRIO_INTELIGENTE;
      showActivityPage();
      // kSumo shares this activity but has no choice between manual and intelligent mode, so its
      // row is hidden.
      LytInteliMode->setVisible(tipo == kInteligente);
      break;
    case kInfrared:
    case kLdr:
      loadSense(tipo);
      break;
    default:
      break;
  }
}

void CarScreen::Impl::loadSense(int kind) {
  session.moduloAtivo = link::KBRIO_SENSECAR;
  SwSenseEnable->setChecked(false);
  // The switches are first matched to the controller and then turned off below. Each real change
  // runs a handler that alters the controller's options, so senseInit has to come after the last
  // of them.
  SwSenseMode->setChecked(!car->isSegueLinha());
  SwSenseType->setChecked(!car->isLDRSingle());
  LytSenseEnable->show();
  LytSenseMode->show();
  SwSenseEnable->setChecked(false);
  SwSenseMode->setChecked(false);
  SwSenseType->setChecked(false);
  // The pad is usable before the start; it yields stop until then.
  LytTouch->setEnabled(true);
  pad->setEnabled(true);
  if (kind == kLdr) {
    LytSenseType->show();
    LytSenseMode->setText(QStringLiteral("Segue luz"));
    car->senseInit(SENSE_CAR_LDR);
  } else {
    LytSenseMode->setText(QStringLiteral("Segue linha"));
    car->senseInit(SENSE_CAR_IRD);
  }
  showActivityPage();
}

void CarScreen::Impl::swCarStartSwitch(bool on) {
  // Comes first because turning off the dependent switches selects manual mode through their
  // handlers; the mode written below must be the last one, or a stop would be lost.
  q->updateCarStartRows();
  if (session.linkUp()) {
    startReset->stop();  // a pending no-kit reset must not undo a start made with the kit
    LytCarStart->setText(on ? QStringLiteral("Ativado") : QStringLiteral("Desativado"));
    TrackBarVel->setEnabled(on);
    // Only the field is written here; the kit hears of it when the controller reports the change
    // through carModeChanged.
    car->mode_ = on ? MCAR_MODE_MANUAL : MCAR_MODE_STOP;
    session.UpdateCar = true;
    // Re-arm the drive packet twice more; timers owned by this screen die with it.
    for (int i = 1; i <= 2; ++i)
      QTimer::singleShot(timing.startRearm * i, Qt::PreciseTimer, q,
                         [s = &session] { s->UpdateCar = true; });
  } else if (on) {
    if (hooks.showMessage) hooks.showMessage(kNoKit);
    // The switch shows on until this fires, then goes off through its normal handler, which
    // disables the dependent rows again.
    startReset->start(timing.startRearm);
  }
}

void CarScreen::Impl::setClawMode(bool on) {
  if (on) {
    car->mode_ = MCAR_MODE_SERVO;
    q->showMenuPad(false, true);
    // showMenuPad has just shown the pad, so it is hidden afterwards; swapped, the pad and the arm
    // sliders would both be visible.
    pad->hide();
    exp->show();
    SwTouch->setEnabled(false);
  } else {
    car->mode_ = MCAR_MODE_MANUAL;
    pad->show();
    exp->hide();
    SwTouch->setEnabled(true);
  }
}

void CarScreen::Impl::setIntelligentMode(bool on) {
  // The pad is locked while the car drives itself and freed again on the return to manual mode.
  pad->setEnabled(!on);
  if (on) {
    q->showMenuPad(false, true);
    TrackBarSpeed->setValue(100);
    car->mode_ = MCAR_MODE_INTELLIGENT;
    LytInteliMode->setText(QStringLiteral("Modo inteligente"));
  } else {
    car->mode_ = MCAR_MODE_MANUAL;
    LytInteliMode->setText(QStringLiteral("Modo manual"));
  }
}

void CarScreen::Impl::swSenseEnableSwitch(bool on) {
  LytSenseEnable->setText(on ? QStringLiteral("Sensor ON") : QStringLiteral("Sensor OFF"));
  // Called with the new switch state, so turning the sensor off selects manual driving at once and
  // the pad is enabled below to match.
  car->enableSenseMode(on);
  LytTouch->setEnabled(!on);  // no manual driving while the kit follows its sensors
  pad->setEnabled(!on);
}

void CarScreen::Impl::swSenseModeSwitch(bool on) {
  // carType holds the last menu entry, which tells the light follower from the line follower;
  // loadCar sets it before these switches are reset.
  const bool light = session.carType == kLdr;
  if (on)
    LytSenseMode->setText(light ? QStringLiteral("Rejeita luz") : QStringLiteral("Rejeita linha"));
  else
    LytSenseMode->setText(light ? QStringLiteral("Segue luz") : QStringLiteral("Segue linha"));
  // The switch is on for reject, so the value is inverted. The option is stored first and
  // enableSenseMode then applies it, or keeps manual driving if the sensor switch is off.
  car->setSenseModeSegue(!on);
  car->enableSenseMode(SwSenseEnable->isChecked());
}

void CarScreen::Impl::swSenseTypeSwitch(bool on) {
  LytSenseType->setText(on ? QStringLiteral("Duplo") : QStringLiteral("Simples"));
  car->setSenseTypeSingle(!on);
  car->enableSenseMode(SwSenseEnable->isChecked());
}

void CarScreen::Impl::swLabMotSentidoSwitch(bool on) {
  session.LabMotSentido = on;
  // Requests a new command from the next manual tick; without it carDriveManual would keep the old
  // direction.
  session.LabMotUpdate = true;
  LytLabMotSentido->setText(on ? QStringLiteral("Sentido anti-horário")
                               : QStringLiteral("Sentido horário"));
}

void CarScreen::Impl::trackBarServoChange() {
  // Both positions are sent whichever slider moved, claw first, so the pair stays consistent.
  car->updateServo(TrackBarAF->value(), TrackBarSD->value());
}

void CarScreen::Impl::trackBarVelChange(int value) {
  if (value % 5 != 0) {  // the motor speed moves in steps of 5
    // Rounds to the nearest 5: 52 gives 54 / 5 * 5 = 50 and 53 gives 55. setValue calls this
    // method again with the rounded value, and that inner call does the update, so the outer one
    // returns.
    TrackBarVel->setValue((value + 2) / 5 * 5);
    return;
  }
  session.setMotorSpeed(static_cast<uint16_t>(value));
  LabelVelMotor->setText(QString::number(value));
  session.LabMotUpdate = true;
}

CarScreen::CarScreen(link::KitSession& session, link::KitEndpoint&, const link::Timing& timing,
                     CarShellHooks hooks, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(this, session, timing, std::move(hooks))) {
  // openConnection reads sliders and switches from all four areas, so the build methods must have
  // finished by then. setCarCtrlTouch at the end puts the pad and its row in the button view.
  d->buildPage();
  d->buildPad();
  d->buildExplorer();
  d->buildMotor();
  d->openConnection();
  d->newCar(MCAR_TYPE_RESERVED);  // placeholder until the first activity; never ticked
  setCarCtrlTouch(true);
}

CarScreen::~CarScreen() {
  // Clears the session's pointer only if it still refers to this screen's controller, which is
  // freed along with d.
  if (d->session.car == d->car.get()) d->session.car = nullptr;
  // Areas the shell never placed are still ours.
  for (QWidget* w : {d->page.data(), d->pad.data(), d->exp.data(), d->motor.data()})
    if (w && !w->parent()) delete w;
}

QWidget* CarScreen::activityPage() { return d->page; }
QWidget* CarScreen::padArea() { return d->pad; }
QWidget* CarScreen::explorerArea() { return d->exp; }
QWidget* CarScreen::motorSpeedArea() { return d->motor; }

void CarScreen::prepareForEntry() {
  for (SwitchRow* r : d->optionalRows()) r->hide();
  d->SwCarStart->setChecked(false);
  updateCarStartRows();
}

void CarScreen::loadCar(int tipo) {
  if (tipo < kExplorador || tipo > kLdr) return;
  // Widgets may be used only on the GUI thread, so a call from elsewhere is queued and returns
  // before the activity is entered.
  if (QThread::currentThread() != thread()) {
    QMetaObject::invokeMethod(
        this, [this, tipo] { loadCar(tipo); }, Qt::QueuedConnection);
    return;
  }
  // Stored before enter, because the follower switch takes its wording from it while it is being
  // reset.
  d->session.carType = tipo;
  d->enter(tipo);
}

void CarScreen::loadLabMotor() {
  d->motor->show();
  d->session.moduloAtivo = link::KBRIO_LABMOTOR;
  d->LytLabMotSentido->show();
  showMenuPad(false, false);
  d->setBars(false);
  // The speed stays locked until the start switch goes on, and the controller created next is idle
  // until then too.
  d->TrackBarVel->setEnabled(false);
  d->newCar(MCAR_TYPE_2_WHEEL);
  d->LabelVelMotor->setText(QString::number(d->TrackBarVel->value()));
  d->session.LabMotSentido = false;
  // Forces a command on the first manual tick even if neither direction nor speed has been changed
  // since the last visit.
  d->session.LabMotUpdate = true;
  d->showActivityPage();
}

void CarScreen::showMenuPad(bool menu, bool pad) {
  if (d->hooks.SetMenuListVisible) d->hooks.SetMenuListVisible(menu);
  d->pad->setVisible(pad);
  for (MotionView* part : d->motionParts) part->setColour(kRed);
}

void CarScreen::updateCarStartRows() {
  const bool on = d->SwCarStart->isChecked();
  if (!on) {
    // Their handlers enable the pad again, so both switches go off before the loop below disables
    // it. The start, view and direction rows are not in that loop and keep their state.
    d->SwInteliMode->setChecked(false);
    d->SwSenseEnable->setChecked(false);
  }
  for (QWidget* w :
       {static_cast<QWidget*>(d->LytSenseEnable), static_cast<QWidget*>(d->LytSenseMode),
        static_cast<QWidget*>(d->LytSenseType), static_cast<QWidget*>(d->LytCarGarra),
        static_cast<QWidget*>(d->LytInteliMode), d->pad.data(), d->exp.data()})
    w->setEnabled(on);
}

// If the claw switch was on, its handler returns to manual mode and swaps the arm sliders for the
// pad.
void CarScreen::activityPageShown() { d->SwCarGarra->setChecked(false); }

void CarScreen::restoreAfterLeave() {
  d->TrackBarSpeed->setEnabled(true);
  // Also for a leave without goBack (the window going inactive): no area outlives its activity.
  d->exp->hide();
  d->motor->hide();
}

void CarScreen::newCarForLab() {
  d->newCar(MCAR_TYPE_2_WHEEL);
  // This lab selects manual mode directly, without waiting for the start switch as the other
  // activities do.
  d->car->mode_ = MCAR_MODE_MANUAL;
}

void CarScreen::exitCar() { d->car->exit(); }

CarController* CarScreen::car() const { return d->car.get(); }

bool CarScreen::formKeyDown(QKeyEvent* event) {
  const QString text = event->text();
  // Only keys that produce a character count; arrows, function and modifier keys change nothing.
  if (text.isEmpty() || !text.at(0).isPrint()) return false;
  const QChar c = text.at(0);
  const bool drive = c >= QLatin1Char('1') && c <= QLatin1Char('6');
  // '4' gives index 3 and so the value 4. A printable key outside '1' to '6' stores 0, which ends
  // the driving of a key held before.
  d->session.KeyCarMove = drive ? kKeyMoves[c.unicode() - '1'] : 0;
  d->showKeyOnPad();
  d->inputChanged();
  return drive;
}

void CarScreen::keyReleased() {
  d->session.KeyCarMove = 0;
  d->showKeyOnPad();
  d->inputChanged();
}

void CarScreen::releaseAllInputs() {
  d->session.KeyCarMove = 0;
  d->showKeyOnPad();
  for (PadButton* b :
       {d->BtFreEsq, d->BtFrente, d->BtFreDir, d->BtTrasEsq, d->BtTras, d->BtTrasDir})
    b->setDown(false);
  // setDown(false) emits no released signal, so the change has to be applied here or the last
  // movement would stand until the next manual tick.
  d->inputChanged();
}

void CarScreen::setCarCtrlTouch(bool en) {
  if (QThread::currentThread() != thread()) {
    QMetaObject::invokeMethod(
        this, [this, en] { setCarCtrlTouch(en); }, Qt::QueuedConnection);
    return;
  }
  d->session.CarCtrlTouch = en;
  // The two views are set from the same flag, so exactly one of them is selected.
  d->GPLAcel->setVisible(!en);
  d->LytTouchMain->setVisible(en);
  d->LytTouch->setText(en ? QStringLiteral("Teclado") : QStringLiteral("Movimento"));
}

}  // namespace kubrio::car
