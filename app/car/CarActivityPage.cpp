#include "car/CarActivityPage.h"

#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <array>

#include "car/ArmPanel.h"
#include "car/MotorPanel.h"
#include "car/PadPanel.h"
#include "car/SensorModes.h"
#include "car/SwitchRow.h"
#include "link/FrameSender.h"
#include "link/KitSession.h"
#include "widgets/LinkIndicator.h"
#include "widgets/Switch.h"

namespace kubrio::car {

using link::KitSession;

namespace {

// MenuEntry items this page enters.
constexpr int kExplorador = 0;
constexpr int kInteligente = 1;
constexpr int kSumo = 2;
constexpr int kInfrared = 3;
constexpr int kLdr = 4;

}  // namespace

CarActivityPage::CarActivityPage(KitSession& session, const link::Timing& timing, PadPanel& pad,
                                 ArmPanel& arm, MotorPanel& motor, QWidget* parent)
    : QWidget(parent), session_(session), timing_(timing), pad_(pad), arm_(arm), motor_(motor) {
  buildRows();
  connectInputs();
  newCar(MCAR_TYPE_RESERVED);  // placeholder until the first activity; never ticked
  showTouchPad(true);
}

CarActivityPage::~CarActivityPage() {
  if (session_.carTarget == car_.get()) session_.carTarget = nullptr;
}

void CarActivityPage::buildRows() {
  setObjectName(QStringLiteral("LytMenuSwitchMain"));
  setMinimumHeight(200);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* column = new QWidget(this);
  column->setObjectName(QStringLiteral("LytMenuSwitch"));
  outer->addWidget(column);
  auto* rows = new QVBoxLayout(column);
  rows->setContentsMargins(5, 0, 5, 0);
  rows->setSpacing(0);
  auto row = [&](const char* name, const char* sw, const char* lb, const QString& text) {
    auto* r = new SwitchRow(QString::fromLatin1(name), QString::fromLatin1(sw),
                            QString::fromLatin1(lb), text, column);
    rows->addWidget(r);  // a hidden row takes no room in the column
    return r;
  };
  startRow_ = row("LytCarStart", "SwCarStart", "LbCarStart", QStringLiteral("Desativado"));
  touchRow_ = row("LytTouch", "SwTouch", "LbTouch", QStringLiteral("Movimento"));
  clawRow_ = row("LytCarGarra", "SwCarGarra", "LbCarGarra", QStringLiteral("Garra"));
  intelligentRow_ =
      row("LytInteliMode", "SwInteliMode", "LbInteliMode", QStringLiteral("Modo manual"));
  sensorRow_ =
      row("LytSenseEnable", "SwSenseEnable", "LbSenseEnable", SensorModes::enabledText(false));
  followRow_ = row("LytSenseMode", "SwSenseMode", "LbSenseMode",
                   SensorModes::followText(SENSE_CAR_IRD, true));
  dualRow_ = row("LytSenseType", "SwSenseType", "LbSenseType", SensorModes::singleText(true));
  directionRow_ = row("LytLabMotSentido", "SwLabMotSentido", "LbLabMotSentido",
                      QStringLiteral("Sentido horário"));
  rows->addStretch(1);
  start_ = startRow_->switchButton();
  touch_ = touchRow_->switchButton();
  claw_ = clawRow_->switchButton();
  intelligent_ = intelligentRow_->switchButton();
  sensor_ = sensorRow_->switchButton();
  follow_ = followRow_->switchButton();
  dual_ = dualRow_->switchButton();
  direction_ = directionRow_->switchButton();
  for (SwitchRow* r : optionalRows()) r->hide();
  buildRecording(column, rows);
  startReset_ = new QTimer(start_);
  startReset_->setSingleShot(true);
  startReset_->setTimerType(Qt::PreciseTimer);  // a coarse timer may end the half second early
}

std::array<SwitchRow*, 7> CarActivityPage::optionalRows() const {
  return {touchRow_, clawRow_, intelligentRow_, sensorRow_, followRow_, dualRow_, directionRow_};
}

void CarActivityPage::connectInputs() {
  auto on = [this](widgets::Switch* sw, void (CarActivityPage::*handler)(bool)) {
    connect(sw, &QAbstractButton::toggled, this, handler);
  };
  on(start_, &CarActivityPage::onStartToggled);
  on(touch_, &CarActivityPage::showTouchPad);
  on(claw_, &CarActivityPage::onClawToggled);
  on(intelligent_, &CarActivityPage::onIntelligentToggled);
  on(sensor_, &CarActivityPage::onSensorToggled);
  on(follow_, &CarActivityPage::onFollowToggled);
  on(dual_, &CarActivityPage::onDualToggled);
  on(direction_, &CarActivityPage::onDirectionToggled);

  QPointer<widgets::Switch> start = start_;
  connect(startReset_, &QTimer::timeout, start_, [start] {
    if (start) start->setChecked(false);
  });

  connect(&pad_, &PadPanel::buttonsChanged, this, &CarActivityPage::applyInputs);
  connect(&pad_, &PadPanel::speedTouched, this, [this] { session_.markDriveDue(); });
  connect(&pad_, &PadPanel::curveChanged, this, [this] { session_.markDriveDue(); });
  // The packet takes the sliders' values from the session: pushed here, never read back.
  auto pushDrive = [this](int speed, int curve) {
    session_.setDriveSliders(static_cast<uint16_t>(speed), static_cast<uint16_t>(curve));
  };
  connect(&pad_, &PadPanel::slidersChanged, this, pushDrive);
  pushDrive(pad_.speed(), pad_.curve());
  session_.setMotorSpeed(static_cast<uint16_t>(motor_.speed()));
  connect(&arm_, &ArmPanel::targetsChanged, this,
          [this](int claw, int arm) { car_->setServoTargets(claw, arm); });
  connect(&motor_, &MotorPanel::speedChanged, this, [this](int speed) {
    session_.setMotorSpeed(static_cast<uint16_t>(speed));
    command_.motorSpeedChanged();
  });
}

void CarActivityPage::newCar(CarType type) {
  auto next = std::make_unique<CarController>(session_.uiSender(), type);
  if (type != MCAR_TYPE_RESERVED) {
    next->setOnModeChange([this](CarTaskMode mode) { sendModeChange(mode); });
    next->setOnManualTick([this] { writeDriveCommand(); });
  }
  session_.carTarget = next.get();
  car_ = std::move(next);  // releases the one it replaces
}

void CarActivityPage::sendModeChange(CarTaskMode mode) {
  if (!session_.linkUp()) return;
  if (mode == MCAR_MODE_STOP)
    link::sendFrameByte(session_.uiSender(), link::CMD_CAR, link::CAR_SUB_STOP, 1);
  else
    link::sendFrameByte(session_.uiSender(), link::CMD_CAR, link::CAR_SUB_MODE, mode);
}

CarMove CarActivityPage::padMove() const {
  if (!start_->isChecked()) return PARADO;
  return KeyMoves::move(pad_.heldButtons(), keys_.held());
}

// A manual tick: the pad's or the motor lab's movement into the drive packet.
void CarActivityPage::writeDriveCommand() {
  const link::KitContext activity = session_.activity;
  PadCommand::Source source = PadCommand::Source::Pad;
  if (activity == link::KBRIO_LABMOTOR) {
    source = PadCommand::Source::MotorLab;
  } else {
    if (activity == link::KBRIO_LABPROG) source = PadCommand::Source::ProgrammedLab;
    // The motion view never drives: a manual tick brings the pad back.
    touch_->setEnabled(false);
    touch_->setChecked(true);
  }
  const auto write = command_.tick(source, padMove(), session_.progCarRunning);
  if (!write) return;
  session_.setDriveCommand(*write);
  if (PadCommand::marksDue(source)) session_.markDriveDue();
  recorder_->observe(*write, pad_.speed(), pad_.curve());
}

// A press or release is applied at once instead of at the next manual tick, so the packet
// that the loop sends next already carries it: the pacing alone bounds the delay.
void CarActivityPage::applyInputs() {
  if (!session_.loopRuns() || !car_ || car_->mode() != MCAR_MODE_MANUAL) return;
  if (!KitSession::isCarGroup(session_.activity) || session_.activity == link::KBRIO_LABMOTOR)
    return;
  writeDriveCommand();
}

void CarActivityPage::enter(int menuEntry) {
  touchRow_->show();
  showMenuAndPad(false, true);
  emit barsRequested(true);
  newCar(MCAR_TYPE_2_WHEEL);
  touch_->setChecked(true);
  showTouchPad(true);
  start_->setChecked(false);
  updateStartDependentRows();
  switch (menuEntry) {
    case kExplorador:
      session_.activity = link::KBRIO_EXPLORADOR;
      arm_.useFineSteps();
      clawRow_->show();
      record_->show();
      car_->setServoTargets(arm_.claw(), arm_.arm());
      emit activityPageRequested();
      break;
    case kInteligente:
    case kSumo:
      session_.activity = link::KBRIO_INTELIGENTE;
      emit activityPageRequested();
      intelligentRow_->setVisible(menuEntry == kInteligente);
      break;
    case kInfrared:
    case kLdr:
      enterFollower(menuEntry);
      break;
    default:
      break;
  }
}

void CarActivityPage::enterFollower(int menuEntry) {
  session_.activity = link::KBRIO_SENSECAR;
  // Each change of these switches selects manual driving again; the controller's follower
  // options are set afresh below.
  sensor_->setChecked(false);
  follow_->setChecked(!car_->follows());
  dual_->setChecked(!car_->singleSensor());
  sensorRow_->show();
  followRow_->show();
  sensor_->setChecked(false);
  follow_->setChecked(false);
  dual_->setChecked(false);
  // The pad is usable before the start; it yields stop until then.
  touchRow_->setEnabled(true);
  pad_.setEnabled(true);
  if (menuEntry == kLdr) {
    dualRow_->show();
    followRow_->setText(SensorModes::followText(SENSE_CAR_LDR, true));
    car_->initSensor(SENSE_CAR_LDR);
  } else {
    followRow_->setText(SensorModes::followText(SENSE_CAR_IRD, true));
    car_->initSensor(SENSE_CAR_IRD);
  }
  emit activityPageRequested();
}

void CarActivityPage::onStartToggled(bool on) {
  updateStartDependentRows();
  if (session_.linkUp()) {
    startReset_->stop();  // a pending no-kit reset must not undo a start made with the kit
    startRow_->setText(on ? QStringLiteral("Ativado") : QStringLiteral("Desativado"));
    motor_.setSpeedEnabled(on);
    car_->setMode(on ? MCAR_MODE_MANUAL : MCAR_MODE_STOP);
    session_.markDriveDue();
    // Re-arm the drive packet twice more; timers owned by this page die with it.
    for (int i = 1; i <= 2; ++i)
      QTimer::singleShot(timing_.startRearm * i, Qt::PreciseTimer, this,
                         [s = &session_] { s->markDriveDue(); });
  } else if (on) {
    emit messageRequested(widgets::LinkIndicator::kNoLinkText);
    startReset_->start(timing_.startRearm);
  }
}

void CarActivityPage::onClawToggled(bool on) {
  if (on) {
    car_->setMode(MCAR_MODE_SERVO);
    showMenuAndPad(false, true);
    pad_.hide();
    arm_.show();
    touch_->setEnabled(false);
  } else {
    car_->setMode(MCAR_MODE_MANUAL);
    pad_.show();
    arm_.hide();
    touch_->setEnabled(true);
  }
}

void CarActivityPage::onIntelligentToggled(bool on) {
  pad_.setEnabled(!on);
  if (on) {
    showMenuAndPad(false, true);
    pad_.setSpeed(100);
    car_->setMode(MCAR_MODE_INTELLIGENT);
    intelligentRow_->setText(QStringLiteral("Modo inteligente"));
  } else {
    car_->setMode(MCAR_MODE_MANUAL);
    intelligentRow_->setText(QStringLiteral("Modo manual"));
  }
}

void CarActivityPage::onSensorToggled(bool on) {
  sensorRow_->setText(SensorModes::enabledText(on));
  car_->enableSensor(on);
  touchRow_->setEnabled(!on);  // no manual driving while the kit follows its sensors
  pad_.setEnabled(!on);
}

void CarActivityPage::onFollowToggled(bool reject) {
  followRow_->setText(SensorModes::followText(sensorKind_, !reject));
  car_->setFollow(!reject);
  car_->enableSensor(sensor_->isChecked());
}

void CarActivityPage::onDualToggled(bool dual) {
  dualRow_->setText(SensorModes::singleText(!dual));
  car_->setSingleSensor(!dual);
  car_->enableSensor(sensor_->isChecked());
}

void CarActivityPage::onDirectionToggled(bool counterClockwise) {
  command_.setCounterClockwise(counterClockwise);
  directionRow_->setText(counterClockwise ? QStringLiteral("Sentido anti-horário")
                                          : QStringLiteral("Sentido horário"));
}

void CarActivityPage::prepareForEntry() {
  for (SwitchRow* r : optionalRows()) r->hide();
  endRecording();
  start_->setChecked(false);
  updateStartDependentRows();
}

void CarActivityPage::enterCarActivity(int menuEntry) {
  if (menuEntry < kExplorador || menuEntry > kLdr) return;
  if (QThread::currentThread() != thread()) {
    QMetaObject::invokeMethod(
        this, [this, menuEntry] { enterCarActivity(menuEntry); }, Qt::QueuedConnection);
    return;
  }
  sensorKind_ = menuEntry == kLdr ? SENSE_CAR_LDR : SENSE_CAR_IRD;
  enter(menuEntry);
}

void CarActivityPage::enterMotorLab() {
  motor_.show();
  session_.activity = link::KBRIO_LABMOTOR;
  directionRow_->show();
  showMenuAndPad(false, false);
  emit barsRequested(false);
  motor_.setSpeedEnabled(false);
  newCar(MCAR_TYPE_2_WHEEL);
  motor_.showSpeed();
  // Every visit starts clockwise, and the switch says so: left on, it would show
  // "Sentido anti-horário" while the motor turned clockwise.
  direction_->setChecked(false);
  command_.enterMotorLab();
  emit activityPageRequested();
}

void CarActivityPage::showMenuAndPad(bool menu, bool pad) {
  emit menuListVisibilityRequested(menu);
  pad_.setVisible(pad);
  pad_.resetMotionView();
}

void CarActivityPage::updateStartDependentRows() {
  const bool on = start_->isChecked();
  if (!on) {
    intelligent_->setChecked(false);
    sensor_->setChecked(false);
  }
  for (QWidget* w : std::array<QWidget*, 7>{sensorRow_, followRow_, dualRow_, clawRow_,
                                            intelligentRow_, &pad_, &arm_})
    w->setEnabled(on);
}

void CarActivityPage::onPageShown() { claw_->setChecked(false); }

void CarActivityPage::restoreAfterLeave() {
  endRecording();
  pad_.setSpeedEnabled(true);
  // Also for a leave without goBack (the window going inactive): no area outlives its activity.
  arm_.hide();
  motor_.hide();
}

void CarActivityPage::newCarForLab() {
  newCar(MCAR_TYPE_2_WHEEL);
  car_->setMode(MCAR_MODE_MANUAL);
}

void CarActivityPage::exitCar() { car_->exit(); }

bool CarActivityPage::keyPressed(const QKeyEvent* event) {
  const QString text = event->text();
  if (!KeyMoves::isCharacter(text)) return false;
  const bool drive = keys_.press(text.at(0));
  pad_.showHeldKey(keys_.held());
  applyInputs();
  return drive;
}

void CarActivityPage::keyReleased() {
  keys_.release();
  pad_.showHeldKey(keys_.held());
  applyInputs();
}

void CarActivityPage::releaseAllInputs() {
  keys_.release();
  pad_.showHeldKey(keys_.held());
  pad_.releaseButtons();
  applyInputs();
}

void CarActivityPage::showTouchPad(bool buttons) {
  if (QThread::currentThread() != thread()) {
    QMetaObject::invokeMethod(
        this, [this, buttons] { showTouchPad(buttons); }, Qt::QueuedConnection);
    return;
  }
  pad_.showButtons(buttons);
  touchRow_->setText(buttons ? QStringLiteral("Teclado") : QStringLiteral("Movimento"));
}

void CarActivityPage::buildRecording(QWidget* column, QVBoxLayout* rows) {
  record_ = new QPushButton(QStringLiteral("Gravar percurso"), column);
  record_->setObjectName(QStringLiteral("BtRecordDrive"));
  record_->setAccessibleDescription(
      QStringLiteral("Grava o que você dirige como passos de um laboratório"));
  record_->setEnabled(false);
  record_->hide();
  rows->insertWidget(rows->count() - 1, record_);  // above the column's stretch
  recordClock_.start();
  recorder_ = std::make_unique<drive::DriveRecorder>(
      [this] { return drive::DriveRecorder::ms(recordClock_.elapsed()); }, timing_.progCarUnit);
  connect(record_, &QPushButton::clicked, this, &CarActivityPage::onRecordClicked);
  // Recorded only with the car started; a change of the sliders ends the stretch driven.
  // A recording going on can always be stopped.
  connect(start_, &QAbstractButton::toggled, record_,
          [this](bool on) { record_->setEnabled(on || recorder_->recording()); });
  connect(&pad_, &PadPanel::slidersChanged, this, [this](int speed, int curve) {
    const int move = command_.command() == PadCommand::kNone ? PARADO : command_.command();
    recorder_->observe(move, speed, curve);
  });
}

void CarActivityPage::onRecordClicked() {
  if (!recorder_->recording()) {
    const int move = command_.command() == PadCommand::kNone ? PARADO : command_.command();
    recorder_->start(move, pad_.speed(), pad_.curve());
    record_->setText(QStringLiteral("Parar gravação"));
    return;
  }
  record_->setText(QStringLiteral("Gravar percurso"));
  record_->setEnabled(start_->isChecked());
  const std::vector<drive::RecordedStep> steps = recorder_->stop();
  if (steps.empty()) {
    emit messageRequested(QStringLiteral("Nada foi gravado: dirija o carro durante a gravação."));
    return;
  }
  emit driveRecorded(steps);
}

void CarActivityPage::endRecording() {
  if (!record_) return;
  recorder_->cancel();
  record_->setText(QStringLiteral("Gravar percurso"));
  record_->hide();
}

}  // namespace kubrio::car
