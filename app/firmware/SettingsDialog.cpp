// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/SettingsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "firmware/Diagnostic.h"
#include "firmware/EsptoolCommand.h"
#include "firmware/EsptoolNotFound.h"
#include "firmware/EsptoolProbe.h"
#include "widgets/ScreenFit.h"

namespace kubrio::firmware {
namespace {

// Builds the settings window from the stored values, checks them while the user types and saves
// them on request. A text change runs check(), which passes form() to validateSettings and shows
// each refusal in the label that problemLabels_ holds for its key. save() repeats that check and
// hands the form to saveSettings with loaded_, the baseline that decides what is written. A change
// of the esptool path also restarts probeDelay_, which leads to probeEsptool() and an answer
// through the signals of probe_. The line problem_ is shared by check(), save() and
// saveDiagnostic(), so the latest of them decides its text and colour.
QGroupBox* group(QWidget* parent, const QString& title, QFormLayout** form) {
  auto* box = new QGroupBox(title, parent);
  *form = new QFormLayout(box);
  (*form)->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  return box;
}

QLabel* note(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

}  // namespace

SettingsDialog::SettingsDialog(const QString& dataDirInUse, QWidget* parent)
    : QDialog(parent), dataDirInUse_(dataDirInUse), loaded_(SettingsForm::load()) {
  setObjectName(QStringLiteral("DlgSettings"));
  setWindowTitle(tr("Configurações"));
  setMinimumWidth(500);  // a refusal fits on the line under its field

  QFormLayout* catalogue = nullptr;
  QGroupBox* catalogueBox = group(this, tr("Catálogo de firmwares"), &catalogue);
  // The settings key passed here is also the one under which check() finds the field's label, so
  // it must be the key validateSettings reports for this field.
  host_ = addLine(catalogue, "EdCatalogueHost", keys::kCatalogueHost, tr("Servidor"),
                  loaded_.catalogueHost);
  host_->setPlaceholderText(tr("https://servidor.com.br"));
  apiKey_ = addLine(catalogue, "EdApiKey", keys::kApiKey, tr("Chave da API"), loaded_.apiKey);
  appKey_ =
      addLine(catalogue, "EdAppKey", keys::kAppKey, tr("Chave do aplicativo"), loaded_.appKey);
  // Both keys start masked, matching the unticked box below.
  for (QLineEdit* key : {apiKey_, appKey_}) {
    key->setEchoMode(QLineEdit::Password);
    key->setPlaceholderText(QStringLiteral("xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"));
  }
  showKeys_ = new QCheckBox(tr("Mostrar chaves"), catalogueBox);
  showKeys_->setObjectName(QStringLiteral("BtShowKeys"));
  catalogue->addRow(QString(), showKeys_);

  QFormLayout* tool = nullptr;
  QGroupBox* toolBox = group(this, QStringLiteral("esptool"), &tool);
  esptool_ = addPathLine(tool, "EdEsptoolPath", keys::kEsptoolPath, tr("Caminho"),
                         loaded_.esptoolPath, "BtBrowseEsptool", QFileDialog::ExistingFile);
  esptool_->setPlaceholderText(tr("automático (pasta ESP8266 ou PATH)"));
  esptoolVersion_ = new QLabel(toolBox);
  esptoolVersion_->setObjectName(QStringLiteral("LbEsptoolVersion"));
  esptoolVersion_->setWordWrap(true);
  tool->addRow(tr("Versão"), esptoolVersion_);

  QFormLayout* kit = nullptr;
  QGroupBox* kitBox = group(this, tr("Kit (para simulação)"), &kit);
  kitAddress_ =
      addLine(kit, "EdKitAddress", keys::kKitAddress, tr("Endereço do kit"), loaded_.kitAddress);
  kitAddress_->setPlaceholderText(QStringLiteral("192.168.4.1:1025"));
  bindPort_ = addLine(kit, "EdBindPort", keys::kKitBindPort, tr("Porta local"), loaded_.bindPort);
  bindPort_->setPlaceholderText(QStringLiteral("1025"));
  kit->addRow(note(tr("Vazio usa o kit de verdade. Vale na próxima vez que o "
                      "programa abrir."),
                   kitBox));

  QFormLayout* folders = nullptr;
  QGroupBox* foldersBox = group(this, tr("Pastas e logs"), &folders);
  dataDir_ = addPathLine(folders, "EdDataDir", keys::kDataDir, tr("Pasta de dados"),
                         loaded_.dataDir, "BtBrowseDataDir", QFileDialog::Directory);
  dataDir_->setPlaceholderText(tr("pasta atual ao abrir o programa"));
  QLabel* inUse = note(tr("Em uso agora: %1. Uma nova pasta vale na próxima vez que "
                          "o programa abrir.")
                           .arg(QDir::toNativeSeparators(dataDirInUse_)),
                       foldersBox);
  inUse->setObjectName(QStringLiteral("LbDataDirInUse"));
  folders->addRow(inUse);
  logLimit_ = new QSpinBox(foldersBox);
  logLimit_->setObjectName(QStringLiteral("SbLogLimit"));
  logLimit_->setAccessibleName(tr("Tamanho máximo dos logs"));
  // The lower bound equals the minimum in validateSettings, so the box cannot produce a limit that
  // is refused.
  logLimit_->setRange(1, 10000);
  logLimit_->setSuffix(tr(" MB"));
  logLimit_->setValue(loaded_.logLimitMB);
  folders->addRow(tr("Logs até"), logLimit_);
  auto* diagnostic = new QPushButton(tr("Salvar diagnóstico"), foldersBox);
  diagnostic->setObjectName(QStringLiteral("BtSaveDiagnostic"));
  folders->addRow(QString(), diagnostic);
  connect(diagnostic, &QPushButton::clicked, this, &SettingsDialog::saveDiagnostic);

  QFormLayout* languageForm = nullptr;
  QGroupBox* languageBox = group(this, tr("Idioma"), &languageForm);
  language_ = new QComboBox(languageBox);
  language_->setObjectName(QStringLiteral("CBLanguage"));
  language_->setAccessibleName(tr("Idioma"));
  // Each language is named in itself, so it is found whatever the program speaks.
  language_->addItem(QStringLiteral("Português"), QStringLiteral("pt_BR"));
  language_->addItem(QStringLiteral("English"), QStringLiteral("en"));
  // findData gives -1 for a stored language that is not in the list; the first entry, Portuguese,
  // is then selected instead of none.
  language_->setCurrentIndex(std::max(0, language_->findData(loaded_.language)));
  languageForm->addRow(tr("Idioma"), language_);
  languageForm->addRow(note(tr("Vale na próxima vez que o programa abrir."), languageBox));

  problem_ = new QLabel(this);
  problem_->setObjectName(QStringLiteral("LbSettingsProblem"));
  problem_->setWordWrap(true);
  problem_->setStyleSheet(problemStyle());

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
  QPushButton* saveButton = buttons->button(QDialogButtonBox::Save);
  saveButton->setText(tr("Salvar"));
  saveButton->setObjectName(QStringLiteral("BtSaveSettings"));
  QPushButton* cancelButton = buttons->button(QDialogButtonBox::Cancel);
  cancelButton->setText(tr("Cancelar"));
  cancelButton->setObjectName(QStringLiteral("BtCancelSettings"));

  auto* column = new QVBoxLayout(this);
  for (QWidget* w : {static_cast<QWidget*>(catalogueBox), static_cast<QWidget*>(toolBox),
                     static_cast<QWidget*>(kitBox), static_cast<QWidget*>(foldersBox),
                     static_cast<QWidget*>(languageBox), static_cast<QWidget*>(problem_),
                     static_cast<QWidget*>(buttons)}) {
    column->addWidget(w);
  }

  probe_ = new EsptoolProbe(this);
  // The answer comes later through one of these two signals, and both write to the same label.
  connect(probe_, &EsptoolProbe::known, this,
          [this](const EsptoolVersion& version) { esptoolVersion_->setText(version.text()); });
  connect(probe_, &EsptoolProbe::unknown, this, [this](const QString& reason) {
    esptoolVersion_->setText(tr("desconhecida: ") + reason);
  });
  // Starting a running timer begins its interval again, so the probe runs once, 400 ms after the
  // last change.
  probeDelay_.setSingleShot(true);
  probeDelay_.setInterval(400);  // typing a path should not start a process per key
  connect(&probeDelay_, &QTimer::timeout, this, &SettingsDialog::probeEsptool);

  connect(showKeys_, &QCheckBox::toggled, this, [this](bool shown) {
    for (QLineEdit* key : {apiKey_, appKey_})
      key->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
  });
  // The log limit and the language are left out: the box's range and the fixed list already
  // restrict them.
  for (QLineEdit* edit : {host_, apiKey_, appKey_, esptool_, kitAddress_, bindPort_, dataDir_}) {
    connect(edit, &QLineEdit::textChanged, this, &SettingsDialog::check);
  }
  // start() is overloaded; this picks the one without arguments, which keeps the interval set
  // above.
  connect(esptool_, &QLineEdit::textChanged, &probeDelay_, qOverload<>(&QTimer::start));
  // Connected to the button itself, not to the box's accepted signal: the dialog closes only when
  // save() calls accept(), so a refused form stays open.
  connect(saveButton, &QPushButton::clicked, this, &SettingsDialog::save);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // Stored values can already be invalid, for example after the file was edited by hand, so they
  // are checked before the user types anything. It comes before the size is taken because hidden
  // labels do not count in sizeHint().
  check();
  // Called directly, since the delay is only needed while typing.
  probeEsptool();
  widgets::ScreenFit::apply(this, sizeHint());
}

SettingsDialog::~SettingsDialog() = default;

QLineEdit* SettingsDialog::addLine(QFormLayout* form, const char* name, const char* key,
                                   const QString& label, const QString& text) {
  // The parent is the group box that group() built the layout on, so the form passed in must
  // already be set on a widget.
  auto* edit = new QLineEdit(text, form->parentWidget());
  edit->setObjectName(QLatin1String(name));
  edit->setAccessibleName(label);
  form->addRow(label, edit);
  addProblemLabel(form, key);
  return edit;
}

QLineEdit* SettingsDialog::addPathLine(QFormLayout* form, const char* name, const char* key,
                                       const QString& label, const QString& text,
                                       const char* browseName, QFileDialog::FileMode mode) {
  QWidget* parent = form->parentWidget();
  // A form row takes one field widget, so the edit and its button are wrapped together in this
  // one.
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* edit = new QLineEdit(text, row);
  edit->setObjectName(QLatin1String(name));
  edit->setAccessibleName(label);
  auto* browse = new QPushButton(tr("Procurar"), row);
  browse->setObjectName(QLatin1String(browseName));
  browse->setAccessibleName(tr("Procurar: ") + label);
  // The stretch gives spare width to the edit, and the button keeps its own size.
  layout->addWidget(edit, 1);
  layout->addWidget(browse);
  form->addRow(label, row);
  addProblemLabel(form, key);
  // Opened without waiting, so the window keeps running while the user looks for the file.
  connect(browse, &QPushButton::clicked, this, [this, edit, label, mode] {
    // Starts from the path now in the field, read at the click and not when the row was built.
    auto* dialog = new QFileDialog(this, label, edit->text());
    dialog->setFileMode(mode);
    if (mode == QFileDialog::Directory) dialog->setOption(QFileDialog::ShowDirsOnly);
    // Each click makes a new dialog, and without this they would pile up as children until the
    // window is destroyed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // setText emits textChanged, so a chosen path is checked, and for esptool also probed, just
    // like a typed one.
    connect(dialog, &QFileDialog::fileSelected, edit, &QLineEdit::setText);
    dialog->open();
  });
  return edit;
}

QLabel* SettingsDialog::addProblemLabel(QFormLayout* form, const char* key) {
  auto* problem = new QLabel(form->parentWidget());
  // Slashes become underscores in the object name: a key "a/b" gives "LbProblem_a_b". The map
  // below keeps the key unchanged, as the refusals carry it.
  problem->setObjectName(QStringLiteral("LbProblem_") +
                         QString::fromLatin1(key).replace(QLatin1Char('/'), QLatin1Char('_')));
  problem->setStyleSheet(problemStyle());
  // Hidden until check() has a refusal for this key.
  problem->hide();
  form->addRow(QString(), problem);
  problemLabels_.insert(QLatin1String(key), problem);
  return problem;
}

// Gives the texts exactly as typed; validateSettings and saveSettings trim their own copies.
SettingsForm SettingsDialog::form() const {
  SettingsForm form;
  form.catalogueHost = host_->text();
  form.apiKey = apiKey_->text();
  form.appKey = appKey_->text();
  form.esptoolPath = esptool_->text();
  form.kitAddress = kitAddress_->text();
  form.bindPort = bindPort_->text();
  form.dataDir = dataDir_->text();
  form.logLimitMB = logLimit_->value();
  // Takes the code stored with the entry, such as "en", not the name on screen.
  form.language = language_->currentData().toString();
  return form;
}

void SettingsDialog::check() {
  // All labels are hidden first, so a corrected field loses its old message.
  for (QLabel* label : problemLabels_) label->hide();
  const QList<SettingsProblem> problems = validateSettings(form());
  for (const SettingsProblem& problem : problems) {
    // A key without a label, such as the log limit's, gives null here. Its refusal still counts
    // for the summary line below.
    if (QLabel* label = problemLabels_.value(problem.key)) {
      label->setText(problem.text);
      label->show();
    }
  }
  // saveDiagnostic() may have cleared the colour for a success message, so it is set again before
  // the summary.
  problem_->setStyleSheet(problemStyle());
  problem_->setText(problems.isEmpty() ? QString() : tr("Corrija os campos marcados para salvar."));
}

bool SettingsDialog::save() {
  // Brings the labels up to date first; saveSettings validates again by itself and returns the
  // same kind of list.
  check();
  const QList<SettingsProblem> problems = saveSettings(form(), loaded_);
  if (!problems.isEmpty()) {
    // A single problem with an empty key means the file could not be written, and its text
    // replaces the summary. For refused fields the summary set by check() stays.
    if (problems.size() == 1 && problems.first().key.isEmpty())
      problem_->setText(problems.first().text);
    return false;
  }
  // The saved form becomes the new baseline, so a later save on this object compares against what
  // the file now holds.
  loaded_ = form();
  // Emitted after the file is written and before the dialog closes, so a directly connected slot
  // that reads the settings gets the new values.
  emit saved();
  accept();
  return true;
}

void SettingsDialog::probeEsptool() {
  try {
    // Uses the typed path, trimmed as it would be saved, so the version shown belongs to the
    // field's content and not to the stored setting.
    const EsptoolCommand command = findEsptool(dataDirInUse_, esptool_->text().trimmed());
    // Set before the start, so that it cannot overwrite an answer that arrives during the call.
    esptoolVersion_->setText(tr("verificando..."));
    probe_->start(command);
  } catch (const EsptoolNotFound&) {
    // The exception ends here as a text, because Qt does not support exceptions leaving a slot.
    esptoolVersion_->setText(tr("esptool não encontrado"));
  }
}

// A red that reads on the dialog's background, light or dark.
QString SettingsDialog::problemStyle() const {
  // Lightness runs from 0 to 255. A white window has 255 and gets the dark red; a window of
  // #202020 has 32 and gets the light one.
  const bool dark = palette().color(QPalette::Window).lightness() < 128;
  return QStringLiteral("color: %1")
      .arg(dark ? QStringLiteral("#ff8a80") : QStringLiteral("#b00020"));
}

void SettingsDialog::saveDiagnostic() {
  // The logs come from the folder this run uses, not from a new one typed in the form, which
  // applies only at the next start.
  const QString logDir = QDir(dataDirInUse_).filePath(QStringLiteral("Logs"));
  auto* dialog = new QFileDialog(this, tr("Salvar diagnóstico"),
                                 QDir::home().filePath(QStringLiteral("kubrio-diagnostico.txt")));
  dialog->setObjectName(QStringLiteral("DlgSaveDiagnostic"));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QFileDialog::fileSelected, this, [this, logDir](const QString& path) {
    const QString problem = writeDiagnostic(path, logDir, QGuiApplication::platformName());
    // An empty result means success, shown in the normal text colour; otherwise the returned text
    // is shown in red. Either message stays until the next check() replaces it.
    problem_->setStyleSheet(problem.isEmpty() ? QString() : problemStyle());
    problem_->setText(problem.isEmpty()
                          ? tr("Diagnóstico salvo em %1.").arg(QDir::toNativeSeparators(path))
                          : problem);
  });
  dialog->open();
}

}  // namespace kubrio::firmware
