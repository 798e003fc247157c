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

#include "car/CarWidgets.h"
#include "car/UCar.h"
#include "link/FrameSender.h"
#include "link/KitSession.h"
#include "widgets/Switch.h"

namespace kubrio::car {

using link::KitSession;
using widgets::TSwitch;

namespace {

const QColor kRed(0xFFF10808);
const QString kNoKit = QStringLiteral("Conecte-se em seu Kubrio primeiro!");

// enListBoxMenu items this screen enters.
constexpr int kExplorador = 0;
constexpr int kInteligente = 1;
constexpr int kSumo = 2;
constexpr int kInfrared = 3;
constexpr int kLdr = 4;

// KeyCarMove for the characters "1" to "6", keypad layout: 4 5 6 forward, 1 2 3 backward.
constexpr std::array<uint8_t, 6> kKeyMoves = {6, 2, 5, 4, 1, 3};

QSlider* MakeSlider(const QString& name, const QString& label, int min, int max, int value,
                    QWidget* parent) {
  auto* s = new QSlider(Qt::Horizontal, parent);
  s->setObjectName(name);
  s->setAccessibleName(label);
  s->setRange(min, max);
  s->setValue(value);
  s->setMinimumHeight(36);  // a comfortable target for fingers
  return s;
}

QLabel* MakeLabel(const QString& name, const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  return l;
}

// A slider's number, kept equal to what it holds.
QLabel* ValueLabel(QSlider* slider, const QString& name, QWidget* parent) {
  auto* value = MakeLabel(name, QString::number(slider->value()), parent);
  QObject::connect(slider, &QSlider::valueChanged, value,
                   [value](int v) { value->setText(QString::number(v)); });
  return value;
}

// A title at the left and the slider's number at the right.
QHBoxLayout* TitleRow(QLabel* title, QLabel* value) {
  auto* row = new QHBoxLayout;
  row->addWidget(title, 1);
  row->addWidget(value);
  return row;
}

}  // namespace

struct CarScreen::Impl {
  CarScreen* q;
  KitSession& session;
  link::Timing timing;
  CarShellHooks hooks;
  std::unique_ptr<TCar> car;

  // The four areas the shell places; guarded, since the shell's window may delete them first.
  QPointer<QWidget> page, pad, exp, motor;

  QWidget* LytMenuSwitch = nullptr;
  TSwitchRow *LytCarStart, *LytTouch, *LytCarGarra, *LytInteliMode, *LytSenseEnable,
      *LytSenseMode, *LytSenseType, *LytLabMotSentido;
  TSwitch *SwCarStart, *SwTouch, *SwCarGarra, *SwInteliMode, *SwSenseEnable, *SwSenseMode,
      *SwSenseType, *SwLabMotSentido;

  QWidget* LytTouchMain = nullptr;
  TPadButton *BtFreEsq, *BtFrente, *BtFreDir, *BtTrasEsq, *BtTras, *BtTrasDir;
  QWidget* GPLAcel = nullptr;
  std::array<TMotionShape*, 5> motionParts{};
  std::array<TPadButton*, 6> padKeys{};  // by number key, "1" first
  QSlider *TrackBarCurve, *TrackBarSpeed;
  QSlider *TrackBarSD, *TrackBarAF;
  QSlider* TrackBarVel;
  QLabel* LabelVelMotor;
  QTimer* startReset = nullptr;  // turns SwCarStart back off after the no-kit message

  Impl(CarScreen* owner, KitSession& s, const link::Timing& t, CarShellHooks h)
      : q(owner), session(s), timing(t), hooks(std::move(h)) {}

  // The rows an activity shows for itself; every other row stays.
  std::array<TSwitchRow*, 7> OptionalRows() const {
    return {LytTouch,     LytCarGarra,  LytInteliMode,   LytSenseEnable,
            LytSenseMode, LytSenseType, LytLabMotSentido};
  }

  void BuildPage();
  void BuildPad();
  void BuildExplorer();
  void BuildMotor();
  void Connect();

  void NewCar(TCarType tipo);
  void CarModeChanged(TCarTaskMode mode);
  void CarDriveManual(bool mirror);
  void InputChanged();
  void ShowKeyOnPad();
  uint8_t ReadPadCommand() const;
  void Enter(int tipo);
  void LoadSense(int kind);

  void SwCarStartSwitch(bool on);
  void SwTouchSwitch(bool on) { q->SetCarCtrlTouch(on); }
  void SetClawMode(bool on);
  void SetIntelligentMode(bool on);
  void SwSenseEnableSwitch(bool on);
  void SwSenseModeSwitch(bool on);
  void SwSenseTypeSwitch(bool on);
  void SwLabMotSentidoSwitch(bool on);
  void TrackBarServoChange();
  void TrackBarVelChange(int value);
  void SetBars(bool carBars) {
    if (hooks.SetActivityBars) hooks.SetActivityBars(carBars);
  }
  void ShowActivityPage() {
    if (hooks.ShowActivityPage) hooks.ShowActivityPage();
  }
};

void CarScreen::Impl::BuildPage() {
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
    auto* r = new TSwitchRow(QString::fromLatin1(name), QString::fromLatin1(sw),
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
  SwCarStart = LytCarStart->Switch();
  SwTouch = LytTouch->Switch();
  SwCarGarra = LytCarGarra->Switch();
  SwInteliMode = LytInteliMode->Switch();
  SwSenseEnable = LytSenseEnable->Switch();
  SwSenseMode = LytSenseMode->Switch();
  SwSenseType = LytSenseType->Switch();
  SwLabMotSentido = LytLabMotSentido->Switch();
  for (TSwitchRow* r : OptionalRows()) r->hide();
  startReset = new QTimer(SwCarStart);
  startReset->setSingleShot(true);
}

void CarScreen::Impl::BuildPad() {
  pad = new QWidget;
  pad->setObjectName(QStringLiteral("LayoutAcel"));
  pad->hide();
  auto* col = new QVBoxLayout(pad);
  col->setContentsMargins(0, 0, 0, 0);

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
    auto* b = new TPadButton(QString::fromLatin1(text), QString::fromLatin1(name), LytTouchMain);
    b->setAccessibleName(QString::fromUtf8(spoken));
    b->setAccessibleDescription(QStringLiteral("Tecla %1").arg(QLatin1Char(key)));
    b->setToolTip(b->accessibleName() + QStringLiteral(" (") + b->accessibleDescription() +
                  QLatin1Char(')'));
    b->SetKeyHint(QString(QLatin1Char(key)));
    padKeys[key - '1'] = b;
    grid->addWidget(b, r, c);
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
  for (TPadButton* b : {BtFreEsq, BtFrente, BtFreDir, BtTrasEsq, BtTras, BtTrasDir}) {
    QObject::connect(b, &QAbstractButton::pressed, q, [this] { InputChanged(); });
    QObject::connect(b, &QAbstractButton::released, q, [this] { InputChanged(); });
  }
  grid->setRowStretch(0, 45);
  grid->setRowStretch(1, 10);
  grid->setRowStretch(2, 45);
  for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);
  col->addWidget(LytTouchMain, 1);

  GPLAcel = new QWidget(pad);
  GPLAcel->setObjectName(QStringLiteral("GPLAcel"));
  auto* motion = new QGridLayout(GPLAcel);
  motionParts = {new TMotionShape(TMotionShape::Circle, QStringLiteral("CircleCentro"), GPLAcel),
                 new TMotionShape(TMotionShape::PieRight, QStringLiteral("PieFrente"), GPLAcel),
                 new TMotionShape(TMotionShape::PieLeft, QStringLiteral("PieTras"), GPLAcel),
                 new TMotionShape(TMotionShape::PieUp, QStringLiteral("PieEsquerda"), GPLAcel),
                 new TMotionShape(TMotionShape::PieDown, QStringLiteral("PieDireita"), GPLAcel)};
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
  auto* lbCurve = MakeLabel(QStringLiteral("LabelCurva"), QStringLiteral("Curva"), rect);
  TrackBarCurve = MakeSlider(QStringLiteral("TrackBarCurve"), QStringLiteral("Curva"), 50, 200,
                             100, rect);
  lbCurve->setBuddy(TrackBarCurve);
  auto* lbSpeed =
      MakeLabel(QStringLiteral("LabelVelocidade"), QStringLiteral("Velocidade"), rect);
  TrackBarSpeed = MakeSlider(QStringLiteral("TrackBarSpeed"), QStringLiteral("Velocidade"), 1,
                             100, 100, rect);
  lbSpeed->setBuddy(TrackBarSpeed);
  // Each slider's number at the right of its label: what the next drive packet carries.
  auto titled = [&](QLabel* title, QSlider* slider, const QString& name) {
    speed->addLayout(TitleRow(title, ValueLabel(slider, name, rect)));
    speed->addWidget(slider);
  };
  titled(lbCurve, TrackBarCurve, QStringLiteral("LbCurveVal"));
  titled(lbSpeed, TrackBarSpeed, QStringLiteral("LbSpeedVal"));
  col->addWidget(rect);
}

void CarScreen::Impl::BuildExplorer() {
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
  auto* lbArm = MakeLabel(QStringLiteral("LabelBraco"), QStringLiteral("Controle do Braço"), exp);
  TrackBarSD = MakeSlider(QStringLiteral("TrackBarSD"), lbArm->text(), 15, 90, 90, exp);
  lbArm->setBuddy(TrackBarSD);
  auto* lbClaw = MakeLabel(QStringLiteral("LabelAF"), QStringLiteral("Controle da Garra"), exp);
  TrackBarAF = MakeSlider(QStringLiteral("TrackBarAF"), lbClaw->text(), 85, 140, 90, exp);
  lbClaw->setBuddy(TrackBarAF);
  arm->addLayout(TitleRow(lbArm, ValueLabel(TrackBarSD, QStringLiteral("LbArmVal"), exp)));
  arm->addWidget(TrackBarSD);
  claw->addLayout(TitleRow(lbClaw, ValueLabel(TrackBarAF, QStringLiteral("LbClawVal"), exp)));
  claw->addWidget(TrackBarAF);
  grid->addWidget(cellArm, 0, 0);
  grid->addWidget(cellClaw, 1, 0);
}

void CarScreen::Impl::BuildMotor() {
  motor = new QWidget;
  motor->setObjectName(QStringLiteral("LytLabMotorVel"));
  motor->setFixedHeight(217);
  motor->hide();
  auto* col = new QVBoxLayout(motor);
  auto* lb = MakeLabel(QStringLiteral("LabelTrackBarVel"), QStringLiteral("Velocidade do Motor"),
                       motor);
  TrackBarVel = MakeSlider(QStringLiteral("TrackBarVel"), lb->text(), 5, 100, 50, motor);
  TrackBarVel->setSingleStep(5);
  TrackBarVel->setPageStep(5);
  TrackBarVel->setTickInterval(5);
  TrackBarVel->setTickPosition(QSlider::TicksBelow);
  lb->setBuddy(TrackBarVel);
  LabelVelMotor = MakeLabel(QStringLiteral("LabelVelMotor"), QString(), motor);
  LabelVelMotor->setAlignment(Qt::AlignCenter);
  col->addWidget(lb);
  col->addWidget(TrackBarVel);
  col->addWidget(LabelVelMotor);
}

void CarScreen::Impl::Connect() {
  auto on = [this](TSwitch* sw, void (Impl::*handler)(bool)) {
    QObject::connect(sw, &QAbstractButton::toggled, q, [this, handler](bool v) {
      (this->*handler)(v);
    });
  };
  on(SwCarStart, &Impl::SwCarStartSwitch);
  on(SwTouch, &Impl::SwTouchSwitch);
  on(SwCarGarra, &Impl::SetClawMode);
  on(SwInteliMode, &Impl::SetIntelligentMode);
  on(SwSenseEnable, &Impl::SwSenseEnableSwitch);
  on(SwSenseMode, &Impl::SwSenseModeSwitch);
  on(SwSenseType, &Impl::SwSenseTypeSwitch);
  on(SwLabMotSentido, &Impl::SwLabMotSentidoSwitch);

  QPointer<TSwitch> start = SwCarStart;
  QObject::connect(startReset, &QTimer::timeout, SwCarStart, [start] {
    if (start) start->setChecked(false);
  });

  // TrackBarSpeedClick: any user action on the slider (click, drag, wheel, keys), not a value
  // set by the program.
  auto speedClick = [this] { session.UpdateCar = true; };
  QObject::connect(TrackBarSpeed, &QSlider::actionTriggered, q, speedClick);
  QObject::connect(TrackBarSpeed, &QSlider::sliderReleased, q, speedClick);
  QObject::connect(TrackBarCurve, &QSlider::valueChanged, q,
                   [this] { session.UpdateCar = true; });  // TrackBarCurveChange
  // The packet takes the sliders' values from the session: pushed here, never read back.
  auto pushDrive = [this] {
    session.SetDriveSliders(static_cast<uint16_t>(TrackBarSpeed->value()),
                            static_cast<uint16_t>(TrackBarCurve->value()));
  };
  QObject::connect(TrackBarSpeed, &QSlider::valueChanged, q, pushDrive);
  QObject::connect(TrackBarCurve, &QSlider::valueChanged, q, pushDrive);
  pushDrive();
  session.SetMotorSpeed(static_cast<uint16_t>(TrackBarVel->value()));
  QObject::connect(TrackBarAF, &QSlider::valueChanged, q, [this] { TrackBarServoChange(); });
  QObject::connect(TrackBarSD, &QSlider::valueChanged, q, [this] { TrackBarServoChange(); });
  QObject::connect(TrackBarVel, &QSlider::valueChanged, q,
                   [this](int v) { TrackBarVelChange(v); });
}

void CarScreen::Impl::NewCar(TCarType tipo) {
  auto next = std::make_unique<TCar>(
      session.UiSender(), tipo,
      tipo == MCAR_TYPE_RESERVED ? TFnCallbackModeChange{}
                                 : [this](TCarTaskMode m) { CarModeChanged(m); },
      tipo == MCAR_TYPE_RESERVED ? TFnCallbackDrive{} : [this](bool m) { CarDriveManual(m); });
  session.Car = next.get();
  car = std::move(next);  // releases the one it replaces
}

void CarScreen::Impl::CarModeChanged(TCarTaskMode mode) {
  if (!session.SendCmd) return;
  if (mode == MCAR_MODE_STOP)
    link::SendFrameByte(session.UiSender(), link::CMD_CAR, link::CAR_SUB_STOP, 1);
  else
    link::SendFrameByte(session.UiSender(), link::CMD_CAR, link::CAR_SUB_MODE, mode);
}

uint8_t CarScreen::Impl::ReadPadCommand() const {
  if (!SwCarStart->isChecked()) return PARADO;
  const uint8_t k = session.KeyCarMove;
  if (BtFrente->isDown() || k == 1) return FRENTE;
  if (BtFreEsq->isDown() || k == 4) return FRENTE_ESQUERDA;
  if (BtFreDir->isDown() || k == 3) return FRENTE_DIREITA;
  if (BtTras->isDown() || k == 2) return TRAS;
  if (BtTrasEsq->isDown() || k == 6) return TRAS_ESQUERDA;
  if (BtTrasDir->isDown() || k == 5) return TRAS_DIREITA;
  return PARADO;
}

void CarScreen::Impl::CarDriveManual(bool) {
  if (session.moduloAtivo == link::KBRIO_LABMOTOR) {
    if (session.LabMotUpdate) {
      session.command = session.LabMotSentido ? TRAS : FRENTE;
      session.last_command = 255;
      session.LabMotUpdate = false;
    }
  } else {
    // The motion view never drives: a manual tick brings the pad back.
    SwTouch->setEnabled(false);
    SwTouch->setChecked(true);
    session.command = ReadPadCommand();
  }
  const bool prog = session.moduloAtivo == link::KBRIO_LABPROG;
  if (prog && session.FlagPlayAll) return;  // the programmed run alone writes the packet
  if (session.command == session.last_command && session.command != PARADO) return;
  session.SetPktCarCommand(session.command);
  if (!prog) session.UpdateCar = true;
  session.last_command = session.command;
}

// A press or release is applied at once instead of at the next manual tick, so the packet
// that the loop sends next already carries it: the pacing alone bounds the delay.
// The button the held number key drives looks pressed, whether or not the car moves.
void CarScreen::Impl::ShowKeyOnPad() {
  for (size_t i = 0; i < padKeys.size(); ++i)
    padKeys[i]->SetKeyHeld(session.KeyCarMove != 0 && session.KeyCarMove == kKeyMoves[i]);
}

void CarScreen::Impl::InputChanged() {
  if (!session.ThESPCtlRun || !car || car->FMode != MCAR_MODE_MANUAL) return;
  if (!KitSession::IsCarGroup(session.moduloAtivo) || session.moduloAtivo == link::KBRIO_LABMOTOR)
    return;
  CarDriveManual(true);
}

void CarScreen::Impl::Enter(int tipo) {
  LytTouch->show();
  q->ShowMenuPad(false, true);
  SetBars(true);
  NewCar(MCAR_TYPE_2_WHEEL);
  SwTouch->setChecked(true);
  q->SetCarCtrlTouch(true);
  SwCarStart->setChecked(false);
  q->UpdateCarStartRows();
  if (hooks.MainLayoutHeight) {
    const int h = hooks.MainLayoutHeight();
    if (h > 0) pad->setFixedHeight(static_cast<int>(h * 0.6));
  }
  switch (tipo) {
    case kExplorador:
      session.moduloAtivo = link::KBRIO_EXPLORADOR;
      TrackBarAF->setSingleStep(1);
      TrackBarSD->setSingleStep(1);
      LytCarGarra->show();
      car->UpdateServo(TrackBarAF->value(), TrackBarSD->value());
      ShowActivityPage();
      break;
    case kInteligente:
    case kSumo:
      session.moduloAtivo = link::KBRIO_INTELIGENTE;
      ShowActivityPage();
      LytInteliMode->setVisible(tipo == kInteligente);
      break;
    case kInfrared:
    case kLdr:
      LoadSense(tipo);
      break;
    default:
      break;
  }
}

void CarScreen::Impl::LoadSense(int kind) {
  session.moduloAtivo = link::KBRIO_SENSECAR;
  SwSenseEnable->setChecked(false);
  SwSenseMode->setChecked(!car->IsSegueLinha());
  SwSenseType->setChecked(!car->IsLDRSingle());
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
    LytSenseMode->SetText(QStringLiteral("Segue luz"));
    car->SenseInit(SENSE_CAR_LDR);
  } else {
    LytSenseMode->SetText(QStringLiteral("Segue linha"));
    car->SenseInit(SENSE_CAR_IRD);
  }
  ShowActivityPage();
}

void CarScreen::Impl::SwCarStartSwitch(bool on) {
  q->UpdateCarStartRows();
  if (session.SendCmd) {
    startReset->stop();  // a pending no-kit reset must not undo a start made with the kit
    LytCarStart->SetText(on ? QStringLiteral("Ativado") : QStringLiteral("Desativado"));
    TrackBarVel->setEnabled(on);
    car->FMode = on ? MCAR_MODE_MANUAL : MCAR_MODE_STOP;
    session.UpdateCar = true;
    // Re-arm the drive packet twice more; timers owned by this screen die with it.
    for (int i = 1; i <= 2; ++i)
      QTimer::singleShot(timing.startRearm * i, Qt::PreciseTimer, q,
                         [s = &session] { s->UpdateCar = true; });
  } else if (on) {
    if (hooks.ShowMessage) hooks.ShowMessage(kNoKit);
    startReset->start(timing.startRearm);
  }
}

void CarScreen::Impl::SetClawMode(bool on) {
  if (on) {
    car->FMode = MCAR_MODE_SERVO;
    q->ShowMenuPad(false, true);
    pad->hide();
    exp->show();
    SwTouch->setEnabled(false);
  } else {
    car->FMode = MCAR_MODE_MANUAL;
    pad->show();
    exp->hide();
    SwTouch->setEnabled(true);
  }
}

void CarScreen::Impl::SetIntelligentMode(bool on) {
  pad->setEnabled(!on);
  if (on) {
    q->ShowMenuPad(false, true);
    TrackBarSpeed->setValue(100);
    car->FMode = MCAR_MODE_INTELLIGENT;
    LytInteliMode->SetText(QStringLiteral("Modo inteligente"));
  } else {
    car->FMode = MCAR_MODE_MANUAL;
    LytInteliMode->SetText(QStringLiteral("Modo manual"));
  }
}

void CarScreen::Impl::SwSenseEnableSwitch(bool on) {
  LytSenseEnable->SetText(on ? QStringLiteral("Sensor ON") : QStringLiteral("Sensor OFF"));
  car->EnableSenseMode(on);
  LytTouch->setEnabled(!on);  // no manual driving while the kit follows its sensors
  pad->setEnabled(!on);
}

void CarScreen::Impl::SwSenseModeSwitch(bool on) {
  const bool light = session.CarType == kLdr;
  if (on)
    LytSenseMode->SetText(light ? QStringLiteral("Rejeita luz") : QStringLiteral("Rejeita linha"));
  else
    LytSenseMode->SetText(light ? QStringLiteral("Segue luz") : QStringLiteral("Segue linha"));
  car->SetSenseModeSegue(!on);
  car->EnableSenseMode(SwSenseEnable->isChecked());
}

void CarScreen::Impl::SwSenseTypeSwitch(bool on) {
  LytSenseType->SetText(on ? QStringLiteral("Duplo") : QStringLiteral("Simples"));
  car->SetSenseTypeSingle(!on);
  car->EnableSenseMode(SwSenseEnable->isChecked());
}

void CarScreen::Impl::SwLabMotSentidoSwitch(bool on) {
  session.LabMotSentido = on;
  session.LabMotUpdate = true;
  LytLabMotSentido->SetText(on ? QStringLiteral("Sentido anti-horário")
                               : QStringLiteral("Sentido horário"));
}

void CarScreen::Impl::TrackBarServoChange() {
  car->UpdateServo(TrackBarAF->value(), TrackBarSD->value());
}

void CarScreen::Impl::TrackBarVelChange(int value) {
  if (value % 5 != 0) {  // the motor speed moves in steps of 5
    TrackBarVel->setValue((value + 2) / 5 * 5);
    return;
  }
  session.SetMotorSpeed(static_cast<uint16_t>(value));
  LabelVelMotor->setText(QString::number(value));
  session.LabMotUpdate = true;
}

CarScreen::CarScreen(link::KitSession& session, link::KitEndpoint&, const link::Timing& timing,
                     CarShellHooks hooks, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(this, session, timing, std::move(hooks))) {
  d->BuildPage();
  d->BuildPad();
  d->BuildExplorer();
  d->BuildMotor();
  d->Connect();
  d->NewCar(MCAR_TYPE_RESERVED);  // placeholder until the first activity; never ticked
  SetCarCtrlTouch(true);
}

CarScreen::~CarScreen() {
  if (d->session.Car == d->car.get()) d->session.Car = nullptr;
  // Areas the shell never placed are still ours.
  for (QWidget* w : {d->page.data(), d->pad.data(), d->exp.data(), d->motor.data()})
    if (w && !w->parent()) delete w;
}

QWidget* CarScreen::ActivityPage() { return d->page; }
QWidget* CarScreen::PadArea() { return d->pad; }
QWidget* CarScreen::ExplorerArea() { return d->exp; }
QWidget* CarScreen::MotorSpeedArea() { return d->motor; }

void CarScreen::PrepareForEntry() {
  for (TSwitchRow* r : d->OptionalRows()) r->hide();
  d->SwCarStart->setChecked(false);
  UpdateCarStartRows();
}

void CarScreen::LoadCar(int tipo) {
  if (tipo < kExplorador || tipo > kLdr) return;
  if (QThread::currentThread() != thread()) {
    QMetaObject::invokeMethod(this, [this, tipo] { LoadCar(tipo); }, Qt::QueuedConnection);
    return;
  }
  d->session.CarType = tipo;
  d->Enter(tipo);
}

void CarScreen::LoadLabMotor() {
  d->motor->show();
  d->session.moduloAtivo = link::KBRIO_LABMOTOR;
  d->LytLabMotSentido->show();
  ShowMenuPad(false, false);
  d->SetBars(false);
  d->TrackBarVel->setEnabled(false);
  d->NewCar(MCAR_TYPE_2_WHEEL);
  d->LabelVelMotor->setText(QString::number(d->TrackBarVel->value()));
  d->session.LabMotSentido = false;
  d->session.LabMotUpdate = true;
  d->ShowActivityPage();
}

void CarScreen::ShowMenuPad(bool menu, bool pad) {
  if (d->hooks.SetMenuListVisible) d->hooks.SetMenuListVisible(menu);
  d->pad->setVisible(pad);
  for (TMotionShape* part : d->motionParts) part->SetColour(kRed);
}

void CarScreen::UpdateCarStartRows() {
  const bool on = d->SwCarStart->isChecked();
  if (!on) {
    d->SwInteliMode->setChecked(false);
    d->SwSenseEnable->setChecked(false);
  }
  for (QWidget* w :
       {static_cast<QWidget*>(d->LytSenseEnable), static_cast<QWidget*>(d->LytSenseMode),
        static_cast<QWidget*>(d->LytSenseType), static_cast<QWidget*>(d->LytCarGarra),
        static_cast<QWidget*>(d->LytInteliMode), d->pad.data(), d->exp.data()})
    w->setEnabled(on);
}

void CarScreen::ActivityPageShown() { d->SwCarGarra->setChecked(false); }

void CarScreen::RestoreAfterLeave() {
  d->TrackBarSpeed->setEnabled(true);
  // Also for a leave without GoBack (the window going inactive): no area outlives its activity.
  d->exp->hide();
  d->motor->hide();
}

void CarScreen::NewCarForLab() {
  d->NewCar(MCAR_TYPE_2_WHEEL);
  d->car->FMode = MCAR_MODE_MANUAL;
}

void CarScreen::ExitCar() { d->car->Exit(); }

TCar* CarScreen::Car() const { return d->car.get(); }

bool CarScreen::FormKeyDown(QKeyEvent* event) {
  const QString text = event->text();
  // Only keys that produce a character count; arrows, function and modifier keys change nothing.
  if (text.isEmpty() || !text.at(0).isPrint()) return false;
  const QChar c = text.at(0);
  const bool drive = c >= QLatin1Char('1') && c <= QLatin1Char('6');
  d->session.KeyCarMove = drive ? kKeyMoves[c.unicode() - '1'] : 0;
  d->ShowKeyOnPad();
  d->InputChanged();
  return drive;
}

void CarScreen::KeyReleased() {
  d->session.KeyCarMove = 0;
  d->ShowKeyOnPad();
  d->InputChanged();
}

void CarScreen::ReleaseAllInputs() {
  d->session.KeyCarMove = 0;
  d->ShowKeyOnPad();
  for (TPadButton* b : {d->BtFreEsq, d->BtFrente, d->BtFreDir, d->BtTrasEsq, d->BtTras,
                        d->BtTrasDir})
    b->setDown(false);
  d->InputChanged();
}

void CarScreen::SetCarCtrlTouch(bool en) {
  if (QThread::currentThread() != thread()) {
    QMetaObject::invokeMethod(this, [this, en] { SetCarCtrlTouch(en); }, Qt::QueuedConnection);
    return;
  }
  d->session.CarCtrlTouch = en;
  d->GPLAcel->setVisible(!en);
  d->LytTouchMain->setVisible(en);
  d->LytTouch->SetText(en ? QStringLiteral("Teclado") : QStringLiteral("Movimento"));
}

}  // namespace kubrio::car
