// The event editor: three settings panels whose every change is written at once into the
// loaded event's row.

#include <QFormLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "labs/LabScreenImpl.h"
#include "store/Schema.h"
#include "store/UKubDataBase.h"

namespace kubrio::labs {

namespace sc = store::schema;

namespace {
QSpinBox* SpinBox(const char* name, int lo, int hi, int step, int value, const char* label) {
  auto* sb = Named(new QSpinBox, name);
  sb->setRange(lo, hi);
  sb->setSingleStep(step);
  sb->setValue(value);
  sb->setAccessibleName(QString::fromUtf8(label));
  return sb;
}

template <std::size_t N>
QComboBox* Combo(const char* name, const std::array<const char*, N>& items, const char* label) {
  auto* cb = Named(new QComboBox, name);
  for (const char* s : items) cb->addItem(QString::fromUtf8(s));
  cb->setAccessibleName(QString::fromUtf8(label));
  return cb;
}

QSlider* Slider(const char* name, int lo, int hi, int value, const char* label) {
  auto* s = Named(new QSlider(Qt::Horizontal), name);
  s->setRange(lo, hi);
  s->setSingleStep(1);
  s->setValue(value);
  s->setAccessibleName(QString::fromUtf8(label));
  return s;
}

QWidget* Panel(const char* name, const char* title, QFormLayout*& form) {
  auto* panel = Named(new QWidget, name);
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
QWidget* WithValue(QWidget* control, QLabel* value) {
  auto* w = new QWidget;
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(control, 1);
  value->setMinimumWidth(70);
  row->addWidget(value);
  return w;
}

// A stored index outside the list shows as the nearest item; nothing is written back.
int ClampIndex(std::int64_t v, int count) {
  return static_cast<int>(std::clamp<std::int64_t>(v, 0, count - 1));
}
int ClampInt(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}
QString Ms(int v) { return QString::number(v) + QStringLiteral("ms"); }
QString Sec(int v) { return QString::number(v) + QStringLiteral("s"); }
}  // namespace

QWidget* LabScreen::Impl::BuildBuzPanel() {
  QFormLayout* form = nullptr;
  QWidget* panel = Panel("LytEvtBuzSettings", "Laboratório de Beep's", form);
  SBBuzTime = SpinBox("SBBuzTime", 0, 3000, 100, 0, "Tempo");
  LbBuzTimeVal = Named(new QLabel(QStringLiteral("10 seg")), "LbBuzTimeVal");
  CBBuzFreq = Combo("CBBuzFreq", kNoteNames, "Som");
  LbBuzFreqVal = Named(new QLabel(QStringLiteral("100")), "LbBuzFreqVal");
  form->addRow(QStringLiteral("Tempo"), WithValue(SBBuzTime, LbBuzTimeVal));
  form->addRow(QStringLiteral("Som"), WithValue(CBBuzFreq, LbBuzFreqVal));
  QObject::connect(SBBuzTime, &QSpinBox::valueChanged, q, [this] { SaveBuzTime(); });
  QObject::connect(CBBuzFreq, &QComboBox::activated, q, [this] { CBBuzFreqClosePopup(); });
  return panel;
}

QWidget* LabScreen::Impl::BuildLedPanel() {
  QFormLayout* form = nullptr;
  QWidget* panel = Panel("LytEvtLedSettings", "Laboratório de LEDS", form);
  CBLedColor = Combo("CBLedColor", kLedColorItems, "LED");
  CBLedColor->setCurrentIndex(-1);
  SBLedTime = SpinBox("SBLedTime", 500, 10000, 250, 500, "Tempo");
  LbLedTimeVal = Named(new QLabel(QStringLiteral("10 seg")), "LbLedTimeVal");
  SBLedFreq = SpinBox("SBLedFreq", 0, 16, 1, 0, "Pisca");
  LbLedFreqVal = Named(new QLabel(QStringLiteral("100")), "LbLedFreqVal");
  form->addRow(QStringLiteral("LED"), CBLedColor);
  form->addRow(QStringLiteral("Tempo"), WithValue(SBLedTime, LbLedTimeVal));
  form->addRow(QStringLiteral("Pisca"), WithValue(SBLedFreq, LbLedFreqVal));
  QObject::connect(CBLedColor, &QComboBox::activated, q, [this] { CBLedColorClosePopup(); });
  QObject::connect(SBLedTime, &QSpinBox::valueChanged, q, [this] { SaveLedTime(); });
  QObject::connect(SBLedFreq, &QSpinBox::valueChanged, q, [this] { SaveLedFreq(); });
  return panel;
}

QWidget* LabScreen::Impl::BuildProgCarPanel() {
  QFormLayout* form = nullptr;
  QWidget* panel = Panel("LytEvtProGCarSettings", nullptr, form);
  ComboBoxPgCarMovimento = Combo("ComboBoxPgCarMovimento", kMoveNames, "Movimento");
  ComboBoxPgCarMovimento->setCurrentIndex(-1);
  SpinBoxPgCarTempo = SpinBox("SpinBoxPgCarTempo", 1, 120, 1, 1, "Tempo");
  LabelPgCarTempo = Named(new QLabel(QStringLiteral("1 seg")), "LabelPgCarTempo");
  TrackBarLabProgCarCurve = Slider("TrackBarLabProgCarCurve", 50, 200, 100, "Curva");
  TrackBarLabProgCarVel = Slider("TrackBarLabProgCarVel", 1, 100, 100, "Velocidade");
  form->addRow(QStringLiteral("Movimento"), ComboBoxPgCarMovimento);
  form->addRow(QStringLiteral("Tempo"), WithValue(SpinBoxPgCarTempo, LabelPgCarTempo));
  // The sliders show their number: the step is saved with it and the kit is driven by it.
  auto shown = [&](QSlider* slider, const char* name) {
    auto* value = Named(new QLabel(QString::number(slider->value())), name);
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("0000")));
    QObject::connect(slider, &QSlider::valueChanged, value,
                     [value](int v) { value->setText(QString::number(v)); });
    return WithValue(slider, value);
  };
  form->addRow(QStringLiteral("Curva"), shown(TrackBarLabProgCarCurve, "LbPgCarCurveVal"));
  form->addRow(QStringLiteral("Velocidade"), shown(TrackBarLabProgCarVel, "LbPgCarVelVal"));
  QObject::connect(ComboBoxPgCarMovimento, &QComboBox::activated, q,
                   [this] { ComboBoxPgCarMovimentoClosePopup(); });
  QObject::connect(SpinBoxPgCarTempo, &QSpinBox::valueChanged, q, [this] { SaveProgCarTime(); });
  QObject::connect(SpinBoxPgCarTempo, &QSpinBox::editingFinished, q, [this] { SaveProgCarTime(); });
  // A slider "click": a release after dragging, or a step by keyboard or page click.
  for (QSlider* s : {TrackBarLabProgCarCurve, TrackBarLabProgCarVel}) {
    auto save = [this, s] {
      if (s == TrackBarLabProgCarCurve)
        TrackBarLabProgCarCurveClick();
      else
        TrackBarLabProgCarVelClick();
    };
    QObject::connect(s, &QSlider::sliderReleased, q, save);
    QObject::connect(s, &QSlider::valueChanged, q, [this, s, save] {
      if (!settingControls && !s->isSliderDown()) save();
    });
  }
  return panel;
}

QWidget* LabScreen::Impl::PanelOf(int labType) const {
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

void LabScreen::Impl::ShowPanelOf(int labType) {
  QWidget* shown = PanelOf(labType);
  for (QWidget* p : {LytEvtBuzSettings, LytEvtLedSettings, LytEvtProGCarSettings})
    p->setVisible(p == shown);
}

void LabScreen::Impl::StartEditLock() {
  if (hooks.StartEditLock) {
    hooks.StartEditLock();
    return;
  }
  session.UnlockChanges = false;
  ownLock.start();
}

void LabScreen::Impl::BtEvtAddClick() {
  if (!NeedDatabase()) return;
  bool created = false;
  Guarded([&] {
    QueryCloser c{*FDQry};
    store::SelectWhere(*FDQry, sc::kTabEventos, sc::kIDArquivo, std::to_string(session.vIDLabFile));
    const int n = FDQry->RecordCount();
    FDQry->Close();
    session.vIDEvent = store::InsertRow(*FDQry, sc::kTabEventos, sc::kIDArquivo,
                                        std::to_string(session.vIDLabFile));
    if (session.vIDEvent <= 0) {
      ShowLabMessage(hooks, QString::fromUtf8(kCannotCreateText));
      if (hooks.ChangeTabMenu) hooks.ChangeTabMenu();
      return;
    }
    ResetEventEditor();
    FDQry->SetField(sc::kEvtOrder, std::int64_t{n + 1});
    FDQry->SetField(sc::kLedColor, std::int64_t{CBLedColor->currentIndex()});
    FDQry->SetField(sc::kLedFreq, std::int64_t{SBLedFreq->value()});
    FDQry->SetField(sc::kLedTime, std::int64_t{SBLedTime->value()});
    FDQry->SetField(sc::kBuzFreq, std::int64_t{CBBuzFreq->currentIndex()});
    FDQry->SetField(sc::kBuzTime, std::int64_t{SBBuzTime->value()});
    FDQry->SetField(sc::kDetail, BuildEventDetail().toStdString());
    FDQry->SetField(sc::kPgCarTime, std::int64_t{SpinBoxPgCarTempo->value()});
    FDQry->SetField(sc::kPgCarMov, std::int64_t{ComboBoxPgCarMovimento->currentIndex()});
    FDQry->SetField(sc::kPgCarVel, std::int64_t{TrackBarLabProgCarVel->value()});
    FDQry->SetField(sc::kPgCarCurve, std::int64_t{TrackBarLabProgCarCurve->value()});
    FDQry->Post();
    created = true;
  });
  if (!created) return;
  FillEventsList();
  ShowPanelOf(session.LabType);
  if (QWidget* p = PanelOf(session.LabType)) p->setEnabled(false);
}

void LabScreen::Impl::ResetEventEditor() {
  settingControls = true;
  CBLedColor->setCurrentIndex(1);
  CBBuzFreq->setCurrentIndex(0);
  ComboBoxPgCarMovimento->setCurrentIndex(0);
  TrackBarLabProgCarVel->setValue(100);
  TrackBarLabProgCarCurve->setValue(100);
  settingControls = false;
  LbLedFreqVal->setText(TLabs::UpdateLbLedFreq(SBLedFreq->value()));
  LbLedTimeVal->setText(Ms(SBLedTime->value()));
  LbBuzTimeVal->setText(Ms(SBBuzTime->value()));
  LbBuzFreqVal->setText(TLabs::UpdateLbBuzFreq(0));
  LabelPgCarTempo->setText(Sec(SpinBoxPgCarTempo->value()));
}

void LabScreen::Impl::LoadEventEditor(int p) {
  if (!NeedDatabase()) return;
  StartEditLock();
  Guarded([&] {
    QueryCloser c{*FDQry};
    store::SelectWhere(*FDQry, sc::kTabEventos, sc::kIDArquivo, std::to_string(session.vIDLabFile));
    if (FDQry->RecordCount() < 1) return;
    session.EvtItemIndex = p;
    if (!FDQry->MoveTo(p + 1)) return;
    session.vIDEvent = static_cast<int>(FDQry->AsInteger(sc::kID));
    // Values outside the controls' ranges show clamped; the lock keeps them from being
    // written back by the change events that the loading raises.
    settingControls = true;
    CBLedColor->setCurrentIndex(ClampIndex(FDQry->AsInteger(sc::kLedColor), kLedColorCount));
    SBLedTime->setValue(ClampInt(FDQry->AsInteger(sc::kLedTime)));
    LbLedTimeVal->setText(Ms(SBLedTime->value()));
    SBLedFreq->setValue(ClampInt(FDQry->AsInteger(sc::kLedFreq)));
    LbLedFreqVal->setText(TLabs::UpdateLbLedFreq(SBLedFreq->value()));
    SBBuzTime->setValue(ClampInt(FDQry->AsInteger(sc::kBuzTime)));
    LbBuzTimeVal->setText(Ms(SBBuzTime->value()));
    CBBuzFreq->setCurrentIndex(ClampIndex(FDQry->AsInteger(sc::kBuzFreq), kNoteCount));
    LbBuzFreqVal->setText(TLabs::UpdateLbBuzFreq(CBBuzFreq->currentIndex()));
    ComboBoxPgCarMovimento->setCurrentIndex(
        ClampIndex(FDQry->AsInteger(sc::kPgCarMov), kMoveCount));
    SpinBoxPgCarTempo->setValue(ClampInt(FDQry->AsInteger(sc::kPgCarTime)));
    LabelPgCarTempo->setText(Sec(SpinBoxPgCarTempo->value()));
    TrackBarLabProgCarVel->setValue(ClampInt(FDQry->AsInteger(sc::kPgCarVel)));
    TrackBarLabProgCarCurve->setValue(ClampInt(FDQry->AsInteger(sc::kPgCarCurve)));
    settingControls = false;
  });
  settingControls = false;
}

void LabScreen::Impl::WriteChange(std::string_view column, int value, QLabel* label,
                                  const QString& text) {
  if (!NeedDatabase()) return;
  Guarded([&] {
    // A row deleted meanwhile takes no write; the label and the summary still refresh.
    store::UpdateFieldByID(*FDQryAux, sc::kTabEventos, session.vIDEvent, column,
                           std::int64_t{value});
    if (label) label->setText(text);
    SaveEventDetail();
  });
  RefreshRunningTime();
}

bool LabScreen::Impl::SpinWritable() const {
  return session.UnlockChanges && !settingControls && db;
}

void LabScreen::Impl::CBBuzFreqClosePopup() {
  const int idx = CBBuzFreq->currentIndex();
  WriteChange(sc::kBuzFreq, idx, LbBuzFreqVal, TLabs::UpdateLbBuzFreq(idx));
}

void LabScreen::Impl::CBLedColorClosePopup() {
  WriteChange(sc::kLedColor, CBLedColor->currentIndex());
}

void LabScreen::Impl::ComboBoxPgCarMovimentoClosePopup() {
  WriteChange(sc::kPgCarMov, ComboBoxPgCarMovimento->currentIndex());
}

void LabScreen::Impl::TrackBarLabProgCarCurveClick() {
  WriteChange(sc::kPgCarCurve, TrackBarLabProgCarCurve->value());
}

void LabScreen::Impl::TrackBarLabProgCarVelClick() {
  WriteChange(sc::kPgCarVel, TrackBarLabProgCarVel->value());
}

void LabScreen::Impl::SaveBuzTime() {
  if (SpinWritable())
    WriteChange(sc::kBuzTime, SBBuzTime->value(), LbBuzTimeVal, Ms(SBBuzTime->value()));
}

void LabScreen::Impl::SaveLedFreq() {
  if (SpinWritable())
    WriteChange(sc::kLedFreq, SBLedFreq->value(), LbLedFreqVal,
                TLabs::UpdateLbLedFreq(SBLedFreq->value()));
}

void LabScreen::Impl::SaveLedTime() {
  if (SpinWritable())
    WriteChange(sc::kLedTime, SBLedTime->value(), LbLedTimeVal, Ms(SBLedTime->value()));
}

void LabScreen::Impl::SaveProgCarTime() {
  if (SpinWritable())
    WriteChange(sc::kPgCarTime, SpinBoxPgCarTempo->value(), LabelPgCarTempo,
                Sec(SpinBoxPgCarTempo->value()));
}

void LabScreen::Impl::SaveEventDetail() {
  const QString detail = BuildEventDetail();
  if (QListWidgetItem* item = LVEvents->item(session.EvtItemIndex)) {
    item->setData(Qt::AccessibleDescriptionRole, detail);
    if (auto* row = qobject_cast<TEventRow*>(LVEvents->itemWidget(item))) row->SetDetail(detail);
  }
  store::UpdateFieldByID(*FDQryAux, sc::kTabEventos, session.vIDEvent, sc::kDetail,
                         detail.toStdString());
}

QString LabScreen::Impl::BuildEventDetail() const {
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
