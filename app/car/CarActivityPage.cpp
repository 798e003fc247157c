// SPDX-License-Identifier: GPL-3.0-or-later
#include "car/CarActivityPage.h"

#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "car/ArmPanel.h"
#include "car/MotorPanel.h"
#include "car/PadPanel.h"
#include "car/SensorModes.h"
#include "car/SwitchRow.h"
#include "link/ControlLoop.h"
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
// kExplorador and kLdr are also the bounds that enterCarActivity checks, so an entry numbered
// above 4 is refused until that check is widened.
constexpr int kLdr = 4;

}  // namespace

CarActivityPage::CarActivityPage(KitSession& session, link::ControlLoop& loop,
                                 const link::Timing& timing, QWidget* parent)
    : QWidget(parent), session_(session), timing_(timing) {
  setObjectName(QStringLiteral("CarActivityPage"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  buildRows();    // first, so that the keyboard comes to the rows before the panels
  buildPanels();  // above the rows
  connectInputs();
  // The link coming up while the car is driven by hand makes the pad drive.
  connect(&loop, &link::ControlLoop::runningChanged, this, &CarActivityPage::showPadWhileItDrives);
  newCar(MCAR_TYPE_RESERVED);  // placeholder until the first activity; never ticked
  showTouchPad(true);
}

CarActivityPage::~CarActivityPage() {
  // The session would otherwise keep a pointer to the controller that car_ is about to free. A
  // controller published by someone else is left in place.
  if (session_.carTarget == car_.get()) session_.carTarget = nullptr;
}

void CarActivityPage::buildRows() {
  auto* main = new QWidget(this);
  main->setObjectName(QStringLiteral("LytMenuSwitchMain"));
  main->setMinimumHeight(200);
  layout()->addWidget(main);
  auto* outer = new QVBoxLayout(main);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* column = new QWidget(main);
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
  startRow_ = row("LytCarStart", "SwCarStart", "LbCarStart", tr("Desativado"));
  touchRow_ = row("LytTouch", "SwTouch", "LbTouch", tr("Movimento"));
  clawRow_ = row("LytCarGarra", "SwCarGarra", "LbCarGarra", tr("Garra"));
  intelligentRow_ = row("LytInteliMode", "SwInteliMode", "LbInteliMode", tr("Modo manual"));
  sensorRow_ =
      row("LytSenseEnable", "SwSenseEnable", "LbSenseEnable", SensorModes::enabledText(false));
  followRow_ = row("LytSenseMode", "SwSenseMode", "LbSenseMode",
                   SensorModes::followText(SENSE_CAR_IRD, true));
  dualRow_ = row("LytSenseType", "SwSenseType", "LbSenseType", SensorModes::singleText(true));
  directionRow_ =
      row("LytLabMotSentido", "SwLabMotSentido", "LbLabMotSentido", tr("Sentido horário"));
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

// Each panel starts hidden; a hidden one takes no room in the column, so showing one and hiding
// another never grows the window.
void CarActivityPage::buildPanels() {
  pad_ = new PadPanel(this);
  arm_ = new ArmPanel(this);
  motor_ = new MotorPanel(this);
  auto* column = static_cast<QVBoxLayout*>(layout());
  column->insertWidget(0, pad_);
  column->insertWidget(1, arm_);
  column->insertWidget(2, motor_);
}

// A car activity's pad takes 60% of the window's height; the claw's sliders as much at most, so
// that on a short screen they never grow the window past it.
void CarActivityPage::fitPanelsToWindow() {
  const int h = window()->height();
  if (h <= 0) return;
  pad_->setFixedHeight(static_cast<int>(h * 0.6));
  arm_->setFixedHeight(std::min(ArmPanel::kHeight, static_cast<int>(h * 0.6)));
}

std::array<SwitchRow*, 7> CarActivityPage::optionalRows() const {
  // The start row is absent on purpose: prepareForEntry hides this list, and the start switch has
  // to stay reachable in every activity.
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

  connect(pad_, &PadPanel::buttonsChanged, this, &CarActivityPage::pushInputs);
  connect(pad_, &PadPanel::speedTouched, this, [this] { session_.markDriveDue(); });
  connect(pad_, &PadPanel::curveChanged, this, [this] { session_.markDriveDue(); });
  // The packet takes the sliders' values from the session: pushed here, never read back.
  auto pushDrive = [this](int speed, int curve) {
    session_.setDriveSliders(static_cast<uint16_t>(speed), static_cast<uint16_t>(curve));
  };
  connect(pad_, &PadPanel::slidersChanged, this, pushDrive);
  pushDrive(pad_->speed(), pad_->curve());
  connect(pad_, &PadPanel::slidersChanged, this,
          [this](int speed, int curve) { recorder_->observeSliders(speed, curve); });
  session_.setMotorSpeed(static_cast<uint16_t>(motor_->speed()));
  connect(arm_, &ArmPanel::targetsChanged, this,
          [this](int claw, int arm) { car_->setServoTargets(claw, arm); });
  connect(motor_, &MotorPanel::speedChanged, this, [this](int speed) {
    session_.setMotorSpeed(static_cast<uint16_t>(speed));
    car_->motorSpeedChanged();
  });
}

void CarActivityPage::newCar(CarType type) {
  auto next = std::make_unique<CarController>(session_, type);
  next->setStarted(start_->isChecked());
  next->setHeld(pad_->heldButtons(), keys_.held());
  session_.carTarget = next.get();
  car_ = std::move(next);  // releases the one it replaces
  car_->setRecorder(recorder_.get());
}

void CarActivityPage::pushInputs() {
  car_->setHeld(pad_->heldButtons(), keys_.held());
  showPadWhileItDrives();
}

// The motion view never drives: while the pad drives the car, the pad is shown and the view
// switch stays on.
void CarActivityPage::showPadWhileItDrives() {
  if (!car_->padDrives()) return;
  touch_->setEnabled(false);
  touch_->setChecked(true);
}

void CarActivityPage::enter(int menuEntry) {
  touchRow_->show();
  showMenuAndPad(false, true);
  fitPanelsToWindow();
  emit barsRequested(true);
  newCar(MCAR_TYPE_2_WHEEL);
  touch_->setChecked(true);
  showTouchPad(true);
  start_->setChecked(false);
  updateStartDependentRows();
  switch (menuEntry) {
    case kExplorador:
      session_.activity = link::KBRIO_EXPLORADOR;
      arm_->useFineSteps();
      clawRow_->show();
      record_->show();
      car_->setServoTargets(arm_->claw(), arm_->arm());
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
  pad_->setEnabled(true);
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
  car_->setStarted(on);
  if (session_.linkUp()) {
    startReset_->stop();  // a pending no-kit reset must not undo a start made with the kit
    startRow_->setText(on ? tr("Ativado") : tr("Desativado"));
    motor_->setSpeedEnabled(on);
    car_->setMode(on ? MCAR_MODE_MANUAL : MCAR_MODE_STOP);
    session_.markDriveDue();
    // Re-arm the drive packet twice more; timers owned by this page die with it.
    for (int i = 1; i <= 2; ++i)
      QTimer::singleShot(timing_.startRearm * i, Qt::PreciseTimer, this,
                         [s = &session_] { s->markDriveDue(); });
    showPadWhileItDrives();
  } else if (on) {
    emit messageRequested(widgets::LinkIndicator::kNoLinkText);
    startReset_->start(timing_.startRearm);
  }
}

void CarActivityPage::onClawToggled(bool on) {
  if (on) {
    car_->setMode(MCAR_MODE_SERVO);
    showMenuAndPad(false, true);
    pad_->hide();
    arm_->show();
    touch_->setEnabled(false);
  } else {
    car_->setMode(MCAR_MODE_MANUAL);
    pad_->show();
    arm_->hide();
    touch_->setEnabled(true);
    showPadWhileItDrives();
  }
}

void CarActivityPage::onIntelligentToggled(bool on) {
  pad_->setEnabled(!on);
  if (on) {
    showMenuAndPad(false, true);
    pad_->setSpeed(100);
    car_->setMode(MCAR_MODE_INTELLIGENT);
    intelligentRow_->setText(tr("Modo inteligente"));
  } else {
    car_->setMode(MCAR_MODE_MANUAL);
    intelligentRow_->setText(tr("Modo manual"));
    showPadWhileItDrives();
  }
}

void CarActivityPage::onSensorToggled(bool on) {
  sensorRow_->setText(SensorModes::enabledText(on));
  car_->enableSensor(on);
  touchRow_->setEnabled(!on);  // no manual driving while the kit follows its sensors
  pad_->setEnabled(!on);
  showPadWhileItDrives();
}

void CarActivityPage::onFollowToggled(bool reject) {
  followRow_->setText(SensorModes::followText(sensorKind_, !reject));
  car_->setFollow(!reject);
  car_->enableSensor(sensor_->isChecked());
  showPadWhileItDrives();
}

void CarActivityPage::onDualToggled(bool dual) {
  dualRow_->setText(SensorModes::singleText(!dual));
  car_->setSingleSensor(!dual);
  car_->enableSensor(sensor_->isChecked());
  showPadWhileItDrives();
}

void CarActivityPage::onDirectionToggled(bool counterClockwise) {
  car_->setCounterClockwise(counterClockwise);
  directionRow_->setText(counterClockwise ? tr("Sentido anti-horário") : tr("Sentido horário"));
}

void CarActivityPage::prepareForEntry() {
  for (SwitchRow* r : optionalRows()) r->hide();
  endRecording();
  start_->setChecked(false);
  updateStartDependentRows();
}

void CarActivityPage::enterCarActivity(int menuEntry) {
  if (menuEntry < kExplorador || menuEntry > kLdr) return;
  sensorKind_ = menuEntry == kLdr ? SENSE_CAR_LDR : SENSE_CAR_IRD;
  enter(menuEntry);
}

void CarActivityPage::enterMotorLab() {
  motor_->show();
  session_.activity = link::KBRIO_LABMOTOR;
  directionRow_->show();
  showMenuAndPad(false, false);
  emit barsRequested(false);
  motor_->setSpeedEnabled(false);
  newCar(MCAR_TYPE_2_WHEEL);
  motor_->showSpeed();
  // Every visit starts clockwise, and the switch says so: left on, it would show
  // "Sentido anti-horário" while the motor turned clockwise.
  direction_->setChecked(false);
  car_->enterMotorLab();
  emit activityPageRequested();
}

void CarActivityPage::showMenuAndPad(bool menu, bool pad) {
  emit menuListVisibilityRequested(menu);
  pad_->setVisible(pad);
  pad_->resetMotionView();
}

void CarActivityPage::updateStartDependentRows() {
  const bool on = start_->isChecked();
  if (!on) {
    intelligent_->setChecked(false);
    sensor_->setChecked(false);
  }
  for (QWidget* w : std::array<QWidget*, 7>{sensorRow_, followRow_, dualRow_, clawRow_,
                                            intelligentRow_, pad_, arm_})
    w->setEnabled(on);
}

void CarActivityPage::onPageShown() { claw_->setChecked(false); }

void CarActivityPage::leaveActivity() {
  endRecording();
  pad_->setSpeedEnabled(true);
  // Also for a leave without Back (the window going inactive): no panel outlives its activity.
  arm_->hide();
  motor_->hide();
  showMenuAndPad(true, false);
  if (KitSession::isCarGroup(session_.activity)) car_->exit();
}

void CarActivityPage::newCarForLab() {
  newCar(MCAR_TYPE_2_WHEEL);
  car_->setMode(MCAR_MODE_MANUAL);
  showPadWhileItDrives();
}

bool CarActivityPage::keyPressed(const QKeyEvent* event) {
  const QString text = event->text();
  if (!KeyMoves::isCharacter(text)) return false;
  const bool drive = keys_.press(text.at(0));
  pad_->showHeldKey(keys_.held());
  pushInputs();
  return drive;
}

void CarActivityPage::keyReleased() {
  keys_.release();
  pad_->showHeldKey(keys_.held());
  pushInputs();
}

void CarActivityPage::releaseAllInputs() {
  keys_.release();
  pad_->showHeldKey(keys_.held());
  pad_->releaseButtons();
  pushInputs();
}

void CarActivityPage::showTouchPad(bool buttons) {
  pad_->showButtons(buttons);
  touchRow_->setText(buttons ? tr("Teclado") : tr("Movimento"));
}

void CarActivityPage::buildRecording(QWidget* column, QVBoxLayout* rows) {
  record_ = new QPushButton(tr("Gravar percurso"), column);
  record_->setObjectName(QStringLiteral("BtRecordDrive"));
  record_->setAccessibleDescription(tr("Grava o que você dirige como passos de um laboratório"));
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
}

void CarActivityPage::onRecordClicked() {
  if (!recorder_->recording()) {
    recorder_->start(car_->drivenMove(), pad_->speed(), pad_->curve());
    record_->setText(tr("Parar gravação"));
    return;
  }
  record_->setText(tr("Gravar percurso"));
  record_->setEnabled(start_->isChecked());
  const std::vector<drive::RecordedStep> steps = recorder_->stop();
  if (steps.empty()) {
    emit messageRequested(tr("Nada foi gravado: dirija o carro durante a gravação."));
    return;
  }
  emit driveRecorded(steps);
}

void CarActivityPage::endRecording() {
  if (!record_) return;
  recorder_->cancel();
  record_->setText(tr("Gravar percurso"));
  record_->hide();
}

}  // namespace kubrio::car
