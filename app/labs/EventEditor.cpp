// SPDX-License-Identifier: GPL-3.0-or-later
#include "labs/EventEditor.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "labs/EventSummary.h"
#include "labs/LabDatabase.h"
#include "labs/LabPlayer.h"
#include "labs/LabWidgets.h"
#include "link/Frame.h"
#include "widgets/NamedComboBox.h"

namespace kubrio::labs {

namespace {
// Builds the settings controls of a lab event and carries each accepted change into the event kept
// in memory, from there to the store, and then out through a signal. Combo boxes and sliders go
// straight to the common write step, while spin boxes must first pass a check of the edit lock,
// the programmatic-change flag and the database. Loading and resetting set the flag while they
// fill the controls, and set the value labels themselves because the handlers stay silent then.
// The kind has to be set before a panel is shown or a summary is made, since both depend on it.
QSpinBox* spinBox(const char* name, int lo, int hi, int step, int value, const char* label) {
  auto* sb = named(new QSpinBox, name);
  sb->setRange(lo, hi);
  sb->setSingleStep(step);
  sb->setValue(value);
  sb->setAccessibleName(EventEditor::tr(label));
  return sb;
}

// Item order is part of the stored data: the position in the array is the value that goes into the
// event, so reordering the names would change what saved events mean.
template <std::size_t N>
QComboBox* combo(const char* name, const std::array<const char*, N>& items, const char* label) {
  auto* cb = named(new widgets::NamedComboBox, name);
  // The kit's names, as the chosen language says them; the index is what is stored.
  for (const char* s : items) cb->addItem(QCoreApplication::translate("KitVocabulary", s));
  cb->setAccessibleName(EventEditor::tr(label));
  return cb;
}

QSlider* slider(const char* name, int lo, int hi, int value, const char* label) {
  auto* s = named(new QSlider(Qt::Horizontal), name);
  // The range comes before the value because Qt clamps a value to the current range: a slider
  // starts at 0..99, so 100 set first would end as 99.
  s->setRange(lo, hi);
  s->setSingleStep(1);
  s->setValue(value);
  s->setAccessibleName(EventEditor::tr(label));
  return s;
}

// Hands back the panel and, through the reference, the empty form layout inside it for the caller
// to fill. The panel owns both layouts; a null title leaves out the heading.
QWidget* makePanel(const char* name, const char* title, QFormLayout*& form) {
  auto* panel = named(new QWidget, name);
  auto* col = new QVBoxLayout(panel);
  if (title) {
    auto* t = new QLabel(EventEditor::tr(title));
    t->setAlignment(Qt::AlignCenter);
    col->addWidget(t);
  }
  form = new QFormLayout;
  col->addLayout(form);
  return panel;
}

// A control with its value label at its right.
QWidget* withValue(QWidget* control, QLabel* value) {
  // Adding the control and its label to the row's layout makes the wrapper their parent, so they
  // live and die with it. The control takes the spare width.
  auto* w = new QWidget;
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(control, 1);
  value->setMinimumWidth(70);
  row->addWidget(value);
  return w;
}

// A stored index outside the list shows as the nearest item; nothing is written back.
int clampIndex(int v, int count) { return std::clamp(v, 0, count - 1); }
QString ms(int v) { return QString::number(v) + QStringLiteral("ms"); }
QString sec(int v) { return QString::number(v) + QStringLiteral("s"); }
}  // namespace

// The timer only ever ends the lock. As unlocked_ starts false and the timer is not started here,
// spin box changes are not written until a first load has started the lock and it has run out.
EventEditor::EventEditor(LabDatabase& database, const link::Timing& timing, QWidget* parent)
    : QWidget(parent), database_(database) {
  lock_.setObjectName(QStringLiteral("TimerLock"));
  lock_.setSingleShot(true);
  lock_.setInterval(timing.lock);
  lock_.setTimerType(Qt::PreciseTimer);
  connect(&lock_, &QTimer::timeout, this, [this] { unlocked_ = true; });
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  buzzerPanel_ = buildBuzzerPanel();
  ledPanel_ = buildLedPanel();
  carPanel_ = buildCarPanel();
  col->addWidget(buzzerPanel_);
  col->addWidget(ledPanel_);
  col->addWidget(carPanel_);
  buzzerPanel_->hide();
  ledPanel_->hide();
}

// The signals are connected after the starting values are set, so building the panel triggers no
// write. The note box uses activated, which Qt raises for a user's choice but not for
// setCurrentIndex. The label texts are placeholders until a load, a reset or a written change
// replaces them.
QWidget* EventEditor::buildBuzzerPanel() {
  QFormLayout* form = nullptr;
  QWidget* panel = makePanel("LytEvtBuzSettings", QT_TR_NOOP("Laboratório de Beep's"), form);
  buzzerTime_ = spinBox("SBBuzTime", 0, 3000, 100, 0, QT_TR_NOOP("Tempo"));
  buzzerTimeValue_ = named(new QLabel(tr("10 seg")), "LbBuzTimeVal");
  buzzerNote_ = combo("CBBuzFreq", kNoteNames, QT_TR_NOOP("Som"));
  buzzerNoteValue_ = named(new QLabel(QStringLiteral("100")), "LbBuzFreqVal");
  form->addRow(tr("Tempo"), withValue(buzzerTime_, buzzerTimeValue_));
  form->addRow(tr("Som"), withValue(buzzerNote_, buzzerNoteValue_));
  connect(buzzerTime_, &QSpinBox::valueChanged, this, &EventEditor::onBuzzerTimeChanged);
  connect(buzzerNote_, &QComboBox::activated, this, &EventEditor::onBuzzerNoteChosen);
  return panel;
}

QWidget* EventEditor::buildLedPanel() {
  QFormLayout* form = nullptr;
  QWidget* panel = makePanel("LytEvtLedSettings", QT_TR_NOOP("Laboratório de LEDS"), form);
  ledColor_ = combo("CBLedColor", kLedColorItems, QT_TR_NOOP("LED"));
  // Shows no color until a load or a reset picks one.
  ledColor_->setCurrentIndex(-1);
  ledTime_ = spinBox("SBLedTime", 500, 10000, 250, 500, QT_TR_NOOP("Tempo"));
  ledTimeValue_ = named(new QLabel(tr("10 seg")), "LbLedTimeVal");
  ledBlink_ = spinBox("SBLedFreq", 0, 16, 1, 0, QT_TR_NOOP("Pisca"));
  ledBlinkValue_ = named(new QLabel(QStringLiteral("100")), "LbLedFreqVal");
  form->addRow(tr("LED"), ledColor_);
  form->addRow(tr("Tempo"), withValue(ledTime_, ledTimeValue_));
  form->addRow(tr("Pisca"), withValue(ledBlink_, ledBlinkValue_));
  // No label is passed because the combo box itself shows the chosen item.
  connect(ledColor_, &QComboBox::activated, this,
          [this] { writeChange(&store::LabEvent::ledColor, ledColor_->currentIndex()); });
  connect(ledTime_, &QSpinBox::valueChanged, this, &EventEditor::onLedTimeChanged);
  connect(ledBlink_, &QSpinBox::valueChanged, this, &EventEditor::onLedBlinkChanged);
  return panel;
}

QWidget* EventEditor::buildCarPanel() {
  QFormLayout* form = nullptr;
  QWidget* panel = makePanel("LytEvtProGCarSettings", nullptr, form);
  carMove_ = combo("ComboBoxPgCarMovimento", kMoveNames, QT_TR_NOOP("Movimento"));
  carMove_->setCurrentIndex(-1);
  carTime_ = spinBox("SpinBoxPgCarTempo", 1, 120, 1, 1, QT_TR_NOOP("Tempo"));
  carTimeValue_ = named(new QLabel(tr("1 seg")), "LabelPgCarTempo");
  carCurve_ = slider("TrackBarLabProgCarCurve", 50, 200, 100, QT_TR_NOOP("Curva"));
  carSpeed_ = slider("TrackBarLabProgCarVel", 1, 100, 100, QT_TR_NOOP("Velocidade"));
  form->addRow(tr("Movimento"), carMove_);
  form->addRow(tr("Tempo"), withValue(carTime_, carTimeValue_));
  // The sliders show their number: the step is saved with it and the kit is driven by it.
  auto shown = [&](QSlider* slider, const char* name) {
    auto* value = named(new QLabel(QString::number(slider->value())), name);
    // Room for four digits keeps the slider from changing width when the number goes from 99 to
    // 100.
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("0000")));
    connect(slider, &QSlider::valueChanged, value,
            [value](int v) { value->setText(QString::number(v)); });
    return withValue(slider, value);
  };
  form->addRow(tr("Curva"), shown(carCurve_, "LbPgCarCurveVal"));
  form->addRow(tr("Velocidade"), shown(carSpeed_, "LbPgCarVelVal"));
  connect(carMove_, &QComboBox::activated, this,
          [this] { writeChange(&store::LabEvent::carMove, carMove_->currentIndex()); });
  connect(carTime_, &QSpinBox::valueChanged, this, &EventEditor::onCarTimeChanged);
  // editingFinished comes on Enter or loss of focus and writes the current value even if it did
  // not change. A time typed while the lock was on, and so skipped by valueChanged, is saved this
  // way once the lock has ended.
  connect(carTime_, &QSpinBox::editingFinished, this, &EventEditor::onCarTimeChanged);
  // A slider "click": a release after dragging, or a step by keyboard or page click.
  const std::pair<QSlider*, int store::LabEvent::*> sliders[] = {
      {carCurve_, &store::LabEvent::carCurve}, {carSpeed_, &store::LabEvent::carSpeed}};
  for (const auto& [slider, member] : sliders) {
    // The lambdas outlive this function, so they hold copies of the slider pointer and the member
    // pointer, not references to the loop's bindings.
    QSlider* s = slider;
    auto save = [this, s, field = member] { writeChange(field, s->value()); };
    connect(s, &QSlider::sliderReleased, this, save);
    // While the handle is held down, changes are not saved, so a drag from 100 to 140 gives one
    // write, of 140, at the release. Keyboard and page steps do not hold the handle and save here.
    // The flag is what keeps load and reset from writing, as sliders do not look at the edit lock.
    connect(s, &QSlider::valueChanged, this, [this, s, save] {
      if (!settingControls_ && !s->isSliderDown()) save();
    });
  }
  return panel;
}

QWidget* EventEditor::panel() const {
  switch (kind_) {
    case link::KBRIO_LABBUZZER:
      return buzzerPanel_;
    case link::KBRIO_LABLED:
      return ledPanel_;
    case link::KBRIO_LABPROG:
      return carPanel_;
    default:
      return nullptr;
  }
}

// Shows the current kind's panel and hides the others; a kind without a panel hides all three.
void EventEditor::showPanel() {
  QWidget* shown = panel();
  for (QWidget* p : {buzzerPanel_, ledPanel_, carPanel_})
    if (p) p->setVisible(p == shown);
}

void EventEditor::hidePanels() {
  for (QWidget* p : {buzzerPanel_, ledPanel_, carPanel_}) p->hide();
}

// Acts on the current kind's panel only; the other panels keep their enabled state when the kind
// changes later.
void EventEditor::setPanelEnabled(bool enabled) {
  if (QWidget* p = panel()) p->setEnabled(enabled);
}

// Starting a running QTimer restarts it, so loads in quick succession extend the lock until the
// full interval has passed after the last one.
void EventEditor::startEditLock() {
  unlocked_ = false;
  lock_.start();
}

// Holds the LED controls only; the buzzer's time and note stay as they are.
void EventEditor::setPlaying(bool playing) {
  for (QWidget* w : std::initializer_list<QWidget*>{ledColor_, ledBlink_, ledTime_})
    w->setEnabled(!playing);
}

void EventEditor::setCarControlsEnabled(bool enabled) {
  for (QWidget* w : std::initializer_list<QWidget*>{carMove_, carTime_, carCurve_, carSpeed_})
    w->setEnabled(enabled);
}

// Combo boxes and sliders go to fixed defaults, but the spin boxes are not touched: a new event
// takes over the times and blink value last shown, for example 1500 ms if that was the previous
// LED time. The result is not stored and does not become the target; that is up to the caller.
store::LabEvent EventEditor::resetForNewEvent() {
  settingControls_ = true;
  ledColor_->setCurrentIndex(1);
  buzzerNote_->setCurrentIndex(0);
  carMove_->setCurrentIndex(0);
  carSpeed_->setValue(100);
  carCurve_->setValue(100);
  // The flag can drop here because the lines below only set labels and read controls, which raises
  // no change signals.
  settingControls_ = false;
  ledBlinkValue_->setText(LabPlayer::blinkText(ledBlink_->value()));
  ledTimeValue_->setText(ms(ledTime_->value()));
  buzzerTimeValue_->setText(ms(buzzerTime_->value()));
  buzzerNoteValue_->setText(LabPlayer::noteText(0));
  carTimeValue_->setText(sec(carTime_->value()));
  store::LabEvent e;
  e.ledColor = ledColor_->currentIndex();
  e.ledBlink = ledBlink_->value();
  e.ledTimeMs = ledTime_->value();
  e.buzzerNote = buzzerNote_->currentIndex();
  e.buzzerTimeMs = buzzerTime_->value();
  e.carTime = carTime_->value();
  e.carMove = carMove_->currentIndex();
  e.carSpeed = carSpeed_->value();
  e.carCurve = carCurve_->value();
  // Comes last because the summary is made from the values filled in above.
  e.detail = summarizeEvent(kind_, e);
  return e;
}

// The lock starts even without an event, and then the earlier target and the shown values stay.
// Clamping touches the controls only: a stored LED time of 200 ms shows as 500, but event_ still
// holds 200, and a later change of the blink value writes that 200 back unchanged.
void EventEditor::load(const std::optional<store::LabEvent>& event) {
  startEditLock();
  if (!event) return;
  event_ = event;
  const store::LabEvent& e = *event;
  // Values outside the controls' ranges show clamped; the lock keeps them from being written
  // back by the change events that the loading raises.
  settingControls_ = true;
  ledColor_->setCurrentIndex(clampIndex(e.ledColor, kLedColorCount));
  ledTime_->setValue(e.ledTimeMs);
  // The label is taken from the control, not the event, so it agrees with the clamped value. It is
  // set here because the change handler does nothing during a load.
  ledTimeValue_->setText(ms(ledTime_->value()));
  ledBlink_->setValue(e.ledBlink);
  ledBlinkValue_->setText(LabPlayer::blinkText(ledBlink_->value()));
  buzzerTime_->setValue(e.buzzerTimeMs);
  buzzerTimeValue_->setText(ms(buzzerTime_->value()));
  buzzerNote_->setCurrentIndex(clampIndex(e.buzzerNote, kNoteCount));
  buzzerNoteValue_->setText(LabPlayer::noteText(buzzerNote_->currentIndex()));
  carMove_->setCurrentIndex(clampIndex(e.carMove, kMoveCount));
  carTime_->setValue(e.carTime);
  carTimeValue_->setText(sec(carTime_->value()));
  carSpeed_->setValue(e.carSpeed);
  carCurve_->setValue(e.carCurve);
  settingControls_ = false;
}

// The common end of every user change. If the database is not ready, neither the label nor the
// event changes. Otherwise the field is set in event_ first, the summary is made from the new
// value, and the whole event is stored, so its other fields go along as loaded. The signal comes
// after the store call, so listeners hear of the change once it is written.
void EventEditor::writeChange(int store::LabEvent::*field, int value, QLabel* label,
                              const QString& text) {
  if (!database_.ensureReady()) return;
  database_.guarded([&] {
    if (label) label->setText(text);
    // A row deleted meanwhile takes no write; the label still refreshes.
    if (!event_) return;
    (*event_).*field = value;
    event_->detail = summarizeEvent(kind_, *event_);
    database_.store().updateEvent(*event_);
    emit eventEdited(*event_);
  });
}

// Gate for the spin boxes, whose valueChanged does not tell a user's change from a program's. When
// it says no, the handler drops the change and leaves the value label as it was. An unattached
// database stops here, before writeChange asks for it to be ready.
bool EventEditor::spinWritable() const {
  return unlocked_ && !settingControls_ && database_.attached();
}

// Needs no spinWritable check, as activated comes from the user alone; a choice made during the
// edit lock is therefore written.
void EventEditor::onBuzzerNoteChosen() {
  const int idx = buzzerNote_->currentIndex();
  writeChange(&store::LabEvent::buzzerNote, idx, buzzerNoteValue_, LabPlayer::noteText(idx));
}

void EventEditor::onBuzzerTimeChanged() {
  if (spinWritable())
    writeChange(&store::LabEvent::buzzerTimeMs, buzzerTime_->value(), buzzerTimeValue_,
                ms(buzzerTime_->value()));
}

void EventEditor::onLedBlinkChanged() {
  if (spinWritable())
    writeChange(&store::LabEvent::ledBlink, ledBlink_->value(), ledBlinkValue_,
                LabPlayer::blinkText(ledBlink_->value()));
}

void EventEditor::onLedTimeChanged() {
  if (spinWritable())
    writeChange(&store::LabEvent::ledTimeMs, ledTime_->value(), ledTimeValue_,
                ms(ledTime_->value()));
}

// Serves both valueChanged and editingFinished, so it reads the value from the control instead of
// taking it as an argument.
void EventEditor::onCarTimeChanged() {
  if (spinWritable())
    writeChange(&store::LabEvent::carTime, carTime_->value(), carTimeValue_,
                sec(carTime_->value()));
}

}  // namespace kubrio::labs
