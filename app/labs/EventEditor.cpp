// The event editor: three settings panels whose every change is written at once into the
// loaded event's row.

#include <QFormLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "labs/LabScreenImpl.h"
#include "store/Schema.h"
#include "store/TableHelpers.h"

namespace kubrio::labs {

namespace sc = store::schema;

namespace {
QSpinBox* spinBox(const char* name, int lo, int hi, int step, int value, const char* label) {
  auto* sb = named(new QSpinBox, name);
  sb->setRange(lo, hi);
  sb->setSingleStep(step);
  sb->setValue(value);
  sb->setAccessibleName(QString::fromUtf8(label));
  return sb;
}

template <std::size_t N>
QComboBox* combo(const char* name, const std::array<const char*, N>& items, const char* label) {
  auto* cb = named(new QComboBox, name);
  for (const char* s : items) cb->addItem(QString::fromUtf8(s));
  cb->setAccessibleName(QString::fromUtf8(label));
  return cb;
}

QSlider* slider(const char* name, int lo, int hi, int value, const char* label) {
  auto* s = named(new QSlider(Qt::Horizontal), name);
  s->setRange(lo, hi);
  s->setSingleStep(1);
  s->setValue(value);
  s->setAccessibleName(QString::fromUtf8(label));
  return s;
}

QWidget* makePanel(const char* name, const char* title, QFormLayout*& form) {
  auto* panel = named(new QWidget, name);
  auto* col = new QVBoxLayout(panel);
  if (title) {
    auto* t = new QLabel(QString::fromUtf8(title));
    t->setAlignment(Qt::AlignCenter);
    col->addWidget(t);
  }
  form = new QFormLayout;
  col->addLayout(form);
  return panel;
}

// A control with its value label at its right.
QWidget* withValue(QWidget* control, QLabel* value) {
  auto* w = new QWidget;
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(control, 1);
  value->setMinimumWidth(70);
  row->addWidget(value);
  return w;
}

// A stored index outside the list shows as the nearest item; nothing is written back.
int clampIndex(std::int64_t v, int count) {
  return static_cast<int>(std::clamp<std::int64_t>(v, 0, count - 1));
}
int clampInt(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}
QString ms(int v) { return QString::number(v) + QStringLiteral("ms"); }
QString sec(int v) { return QString::number(v) + QStringLiteral("s"); }
}  // namespace

QWidget* LabScreen::Impl::buildBuzPanel() {
  QFormLayout* form = nullptr;
  QWidget* panel = makePanel("LytEvtBuzSettings", "Laboratório de Beep's", form);
  SBBuzTime = spinBox("SBBuzTime", 0, 3000, 100, 0, "Tempo");
  LbBuzTimeVal = named(new QLabel(QStringLiteral("10 seg")), "LbBuzTimeVal");
  CBBuzFreq = combo("CBBuzFreq", kNoteNames, "Som");
  LbBuzFreqVal = named(new QLabel(QStringLiteral("100")), "LbBuzFreqVal");
  form->addRow(QStringLiteral("Tempo"), withValue(SBBuzTime, LbBuzTimeVal));
  form->addRow(QStringLiteral("Som"), withValue(CBBuzFreq, LbBuzFreqVal));
  QObject::connect(SBBuzTime, &QSpinBox::valueChanged, q, [this] { saveBuzTime(); });
  QObject::connect(CBBuzFreq, &QComboBox::activated, q, [this] { cbBuzFreqClosePopup(); });
  return panel;
}

QWidget* LabScreen::Impl::buildLedPanel() {
  QFormLayout* form = nullptr;
  QWidget* panel = makePanel("LytEvtLedSettings", "Laboratório de LEDS", form);
  CBLedColor = combo("CBLedColor", kLedColorItems, "LED");
  CBLedColor->setCurrentIndex(-1);
  SBLedTime = spinBox("SBLedTime", 500, 10000, 250, 500, "Tempo");
  LbLedTimeVal = named(new QLabel(QStringLiteral("10 seg")), "LbLedTimeVal");
  SBLedFreq = spinBox("SBLedFreq", 0, 16, 1, 0, "Pisca");
  LbLedFreqVal = named(new QLabel(QStringLiteral("100")), "LbLedFreqVal");
  form->addRow(QStringLiteral("LED"), CBLedColor);
  form->addRow(QStringLiteral("Tempo"), withValue(SBLedTime, LbLedTimeVal));
  form->addRow(QStringLiteral("Pisca"), withValue(SBLedFreq, LbLedFreqVal));
  QObject::connect(CBLedColor, &QComboBox::activated, q, [this] { cbLedColorClosePopup(); });
  QObject::connect(SBLedTime, &QSpinBox::valueChanged, q, [this] { saveLedTime(); });
  QObject::connect(SBLedFreq, &QSpinBox::valueChanged, q, [this] { saveLedFreq(); });
  return panel;
}

QWidget* LabScreen::Impl::buildProgCarPanel() {
  QFormLayout* form = nullptr;
  QWidget* panel = makePanel("LytEvtProGCarSettings", nullptr, form);
  ComboBoxPgCarMovimento = combo("ComboBoxPgCarMovimento", kMoveNames, "Movimento");
  ComboBoxPgCarMovimento->setCurrentIndex(-1);
  SpinBoxPgCarTempo = spinBox("SpinBoxPgCarTempo", 1, 120, 1, 1, "Tempo");
  LabelPgCarTempo = named(new QLabel(QStringLiteral("1 seg")), "LabelPgCarTempo");
  TrackBarLabProgCarCurve = slider("TrackBarLabProgCarCurve", 50, 200, 100, "Curva");
  TrackBarLabProgCarVel = slider("TrackBarLabProgCarVel", 1, 100, 100, "Velocidade");
  form->addRow(QStringLiteral("Movimento"), ComboBoxPgCarMovimento);
  form->addRow(QStringLiteral("Tempo"), withValue(SpinBoxPgCarTempo, LabelPgCarTempo));
  // The sliders show their number: the step is saved with it and the kit is driven by it.
  auto shown = [&](QSlider* slider, const char* name) {
    auto* value = named(new QLabel(QString::number(slider->value())), name);
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("0000")));
    QObject::connect(slider, &QSlider::valueChanged, value,
                     [value](int v) { value->setText(QString::number(v)); });
    return withValue(slider, value);
  };
  form->addRow(QStringLiteral("Curva"), shown(TrackBarLabProgCarCurve, "LbPgCarCurveVal"));
  form->addRow(QStringLiteral("Velocidade"), shown(TrackBarLabProgCarVel, "LbPgCarVelVal"));
  QObject::connect(ComboBoxPgCarMovimento, &QComboBox::activated, q,
                   [this] { comboBoxPgCarMovimentoClosePopup(); });
  QObject::connect(SpinBoxPgCarTempo, &QSpinBox::valueChanged, q, [this] { saveProgCarTime(); });
  QObject::connect(SpinBoxPgCarTempo, &QSpinBox::editingFinished, q, [this] { saveProgCarTime(); });
  // A slider "click": a release after dragging, or a step by keyboard or page click.
  for (QSlider* s : {TrackBarLabProgCarCurve, TrackBarLabProgCarVel}) {
    auto save = [this, s] {
      if (s == TrackBarLabProgCarCurve)
        trackBarLabProgCarCurveClick();
      else
        trackBarLabProgCarVelClick();
    };
    QObject::connect(s, &QSlider::sliderReleased, q, save);
    QObject::connect(s, &QSlider::valueChanged, q, [this, s, save] {
      if (!settingControls && !s->isSliderDown()) save();
    });
  }
  return panel;
}

QWidget* LabScreen::Impl::panelOf(int labType) const {
  switch (labType) {
    case link::KBRIO_LABBUZZER:
      return LytEvtBuzSettings;
    case link::KBRIO_LABLED:
      return LytEvtLedSettings;
    case link::KBRIO_LABPROG:
      return LytEvtProGCarSettings;
    default:
      return nullptr;
  }
}

void LabScreen::Impl::showPanelOf(int labType) {
  QWidget* shown = panelOf(labType);
  for (QWidget* p : {LytEvtBuzSettings, LytEvtLedSettings, LytEvtProGCarSettings})
    p->setVisible(p == shown);
}

void LabScreen::Impl::startEditLock() {
  if (hooks.startEditLock) {
    hooks.startEditLock();
    return;
  }
  session.UnlockChanges = false;
  ownLock.start();
}

void LabScreen::Impl::btEvtAddClick() {
  if (!needDatabase()) return;
  bool created = false;
  guarded([&] {
    QueryCloser c{*dQry_};
    store::selectWhere(*dQry_, sc::kTabEventos, sc::kIDArquivo, std::to_string(session.vIDLabFile));
    const int n = dQry_->recordCount();
    dQry_->close();
    session.vIDEvent = store::insertRow(*dQry_, sc::kTabEventos, sc::kIDArquivo,
                                        std::to_string(session.vIDLabFile));
    if (session.vIDEvent <= 0) {
      showLabMessage(hooks, QString::fromUtf8(kCannotCreateText));
      if (hooks.changeTabMenu) hooks.changeTabMenu();
      return;
    }
    resetEventEditor();
    dQry_->setField(sc::kEvtOrder, std::int64_t{n + 1});
    dQry_->setField(sc::kLedColor, std::int64_t{CBLedColor->currentIndex()});
    dQry_->setField(sc::kLedFreq, std::int64_t{SBLedFreq->value()});
    dQry_->setField(sc::kLedTime, std::int64_t{SBLedTime->value()});
    dQry_->setField(sc::kBuzFreq, std::int64_t{CBBuzFreq->currentIndex()});
    dQry_->setField(sc::kBuzTime, std::int64_t{SBBuzTime->value()});
    dQry_->setField(sc::kDetail, buildEventDetail().toStdString());
    dQry_->setField(sc::kPgCarTime, std::int64_t{SpinBoxPgCarTempo->value()});
    dQry_->setField(sc::kPgCarMov, std::int64_t{ComboBoxPgCarMovimento->currentIndex()});
    dQry_->setField(sc::kPgCarVel, std::int64_t{TrackBarLabProgCarVel->value()});
    dQry_->setField(sc::kPgCarCurve, std::int64_t{TrackBarLabProgCarCurve->value()});
    dQry_->post();
    created = true;
  });
  if (!created) return;
  fillEventsList();
  showPanelOf(session.LabType);
  if (QWidget* p = panelOf(session.LabType)) p->setEnabled(false);
}

void LabScreen::Impl::resetEventEditor() {
  settingControls = true;
  CBLedColor->setCurrentIndex(1);
  CBBuzFreq->setCurrentIndex(0);
  ComboBoxPgCarMovimento->setCurrentIndex(0);
  TrackBarLabProgCarVel->setValue(100);
  TrackBarLabProgCarCurve->setValue(100);
  settingControls = false;
  LbLedFreqVal->setText(LabPlayer::updateLbLedFreq(SBLedFreq->value()));
  LbLedTimeVal->setText(ms(SBLedTime->value()));
  LbBuzTimeVal->setText(ms(SBBuzTime->value()));
  LbBuzFreqVal->setText(LabPlayer::updateLbBuzFreq(0));
  LabelPgCarTempo->setText(sec(SpinBoxPgCarTempo->value()));
}

void LabScreen::Impl::loadEventEditor(int p) {
  if (!needDatabase()) return;
  startEditLock();
  guarded([&] {
    QueryCloser c{*dQry_};
    store::selectWhere(*dQry_, sc::kTabEventos, sc::kIDArquivo, std::to_string(session.vIDLabFile));
    if (dQry_->recordCount() < 1) return;
    session.EvtItemIndex = p;
    if (!dQry_->moveTo(p + 1)) return;
    session.vIDEvent = static_cast<int>(dQry_->asInteger(sc::kID));
    // Values outside the controls' ranges show clamped; the lock keeps them from being
    // written back by the change events that the loading raises.
    settingControls = true;
    CBLedColor->setCurrentIndex(clampIndex(dQry_->asInteger(sc::kLedColor), kLedColorCount));
    SBLedTime->setValue(clampInt(dQry_->asInteger(sc::kLedTime)));
    LbLedTimeVal->setText(ms(SBLedTime->value()));
    SBLedFreq->setValue(clampInt(dQry_->asInteger(sc::kLedFreq)));
    LbLedFreqVal->setText(LabPlayer::updateLbLedFreq(SBLedFreq->value()));
    SBBuzTime->setValue(clampInt(dQry_->asInteger(sc::kBuzTime)));
    LbBuzTimeVal->setText(ms(SBBuzTime->value()));
    CBBuzFreq->setCurrentIndex(clampIndex(dQry_->asInteger(sc::kBuzFreq), kNoteCount));
    LbBuzFreqVal->setText(LabPlayer::updateLbBuzFreq(CBBuzFreq->currentIndex()));
    ComboBoxPgCarMovimento->setCurrentIndex(
        clampIndex(dQry_->asInteger(sc::kPgCarMov), kMoveCount));
    SpinBoxPgCarTempo->setValue(clampInt(dQry_->asInteger(sc::kPgCarTime)));
    LabelPgCarTempo->setText(sec(SpinBoxPgCarTempo->value()));
    TrackBarLabProgCarVel->setValue(clampInt(dQry_->asInteger(sc::kPgCarVel)));
    TrackBarLabProgCarCurve->setValue(clampInt(dQry_->asInteger(sc::kPgCarCurve)));
    settingControls = false;
  });
  settingControls = false;
}

void LabScreen::Impl::writeChange(std::string_view column, int value, QLabel* label,
                                  const QString& text) {
  if (!needDatabase()) return;
  guarded([&] {
    // A row deleted meanwhile takes no write; the label and the summary still refresh.
    store::updateFieldByID(*dQryAux_, sc::kTabEventos, session.vIDEvent, column,
                           std::int64_t{value});
    if (label) label->setText(text);
    saveEventDetail();
  });
  refreshRunningTime();
}

bool LabScreen::Impl::spinWritable() const {
  return session.UnlockChanges && !settingControls && db;
}

void LabScreen::Impl::cbBuzFreqClosePopup() {
  const int idx = CBBuzFreq->currentIndex();
  writeChange(sc::kBuzFreq, idx, LbBuzFreqVal, LabPlayer::updateLbBuzFreq(idx));
}

void LabScreen::Impl::cbLedColorClosePopup() {
  writeChange(sc::kLedColor, CBLedColor->currentIndex());
}

void LabScreen::Impl::comboBoxPgCarMovimentoClosePopup() {
  writeChange(sc::kPgCarMov, ComboBoxPgCarMovimento->currentIndex());
}

void LabScreen::Impl::trackBarLabProgCarCurveClick() {
  writeChange(sc::kPgCarCurve, TrackBarLabProgCarCurve->value());
}

void LabScreen::Impl::trackBarLabProgCarVelClick() {
  writeChange(sc::kPgCarVel, TrackBarLabProgCarVel->value());
}

void LabScreen::Impl::saveBuzTime() {
  if (spinWritable())
    writeChange(sc::kBuzTime, SBBuzTime->value(), LbBuzTimeVal, ms(SBBuzTime->value()));
}

void LabScreen::Impl::saveLedFreq() {
  if (spinWritable())
    writeChange(sc::kLedFreq, SBLedFreq->value(), LbLedFreqVal,
                LabPlayer::updateLbLedFreq(SBLedFreq->value()));
}

void LabScreen::Impl::saveLedTime() {
  if (spinWritable())
    writeChange(sc::kLedTime, SBLedTime->value(), LbLedTimeVal, ms(SBLedTime->value()));
}

void LabScreen::Impl::saveProgCarTime() {
  if (spinWritable())
    writeChange(sc::kPgCarTime, SpinBoxPgCarTempo->value(), LabelPgCarTempo,
                sec(SpinBoxPgCarTempo->value()));
}

void LabScreen::Impl::saveEventDetail() {
  const QString detail = buildEventDetail();
  if (QListWidgetItem* item = LVEvents->item(session.EvtItemIndex)) {
    item->setData(Qt::AccessibleDescriptionRole, detail);
    if (auto* row = qobject_cast<EventRow*>(LVEvents->itemWidget(item))) row->setDetail(detail);
  }
  store::updateFieldByID(*dQryAux_, sc::kTabEventos, session.vIDEvent, sc::kDetail,
                         detail.toStdString());
}

QString LabScreen::Impl::buildEventDetail() const {
  switch (session.LabType) {
    case link::KBRIO_LABBUZZER:
      return QStringLiteral("Beep (") + LbBuzTimeVal->text() + QStringLiteral(", ") +
             LbBuzFreqVal->text() + QStringLiteral(")");
    case link::KBRIO_LABLED: {
      const int i = CBLedColor->currentIndex();
      const QString name =
          i >= 0 && i < kLedColorCount ? QString::fromUtf8(kLedColorNames[i]) : QString();
      return name + QStringLiteral(" (") + LbLedTimeVal->text() + QStringLiteral(", ") +
             LbLedFreqVal->text() + QStringLiteral(")");
    }
    case link::KBRIO_LABPROG: {
      const int i = ComboBoxPgCarMovimento->currentIndex();
      const QString name = i >= 0 && i < kMoveCount ? QString::fromUtf8(kMoveNames[i]) : QString();
      return name + QStringLiteral(" (") + LabelPgCarTempo->text() + QStringLiteral(")");
    }
    default:
      return {};
  }
}

}  // namespace kubrio::labs
