// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <exception>

#include "car/CarActivityPage.h"
#include "firmware/RestClient.h"
#include "firmware/Settings.h"
#include "labs/LabEventsPage.h"
#include "labs/LabFileDrop.h"
#include "labs/LabFilesPage.h"
#include "labs/LibraryBackupBar.h"
#include "labs/PathRecording.h"
#include "link/ControlLoop.h"
#include "link/FrameSender.h"
#include "link/KitLink.h"
#include "link/KitSession.h"
#include "link/SettingsKeys.h"
#include "link/WifiMonitor.h"
#include "shell/AppVersion.h"
#include "shell/FirmwareLauncher.h"
#include "shell/KeyRouter.h"
#include "shell/MenuPosition.h"
#include "shell/VerticalLabel.h"
#include "store/DataModule.h"
#include "widgets/LinkIndicator.h"
#include "widgets/MessageBox.h"
#include "widgets/PaletteIcon.h"
#include "widgets/ScreenFit.h"

// The icons live in this library's resources; a static library must register them itself.
static void initShellResources() { Q_INIT_RESOURCE(resources); }

// lupdate does not place this file's functions in their class (it takes the class for one in
// the global namespace), so each text names its context.
namespace kubrio::shell {

namespace {

const QString kWebAddress = QStringLiteral("www.kubrio.com.br");

struct MenuItem {
  const char* text;
  const char* icon;
};

// In list order; the buzzer and LED labs share the board icon.
constexpr MenuItem kMenuItems[kMenuItemCount] = {
    {QT_TRANSLATE_NOOP("kubrio::shell::MainWindow", "EXPLORADOR"), "Explorador"},
    {QT_TRANSLATE_NOOP("kubrio::shell::MainWindow", "INTELIGENTE"), "Inteligente"},
    {QT_TRANSLATE_NOOP("kubrio::shell::MainWindow", "SUMO"), "Sumo"},
    {QT_TRANSLATE_NOOP("kubrio::shell::MainWindow", "SEGUIDOR DE LINHA"), "InfraRed"},
    {QT_TRANSLATE_NOOP("kubrio::shell::MainWindow", "SEGUIDOR DE LUZ"), "LDR"},
    {QT_TRANSLATE_NOOP("kubrio::shell::MainWindow", "LAB MOTOR"), "LabMotor"},
    {QT_TRANSLATE_NOOP("kubrio::shell::MainWindow", "LAB BUZZER"), "Board"},
    {QT_TRANSLATE_NOOP("kubrio::shell::MainWindow", "LAB LED"), "Board"},
    {QT_TRANSLATE_NOOP("kubrio::shell::MainWindow", "LAB PROG CAR"), "Prog"},
};

template <typename T>
T* named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QWidget* page(QStackedWidget* tabs, const char* name, QWidget* content) {
  auto* page = named(new QWidget, name);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  if (content) layout->addWidget(content);
  tabs->addWidget(page);
  return page;
}

}  // namespace

MainWindow::MainWindow(link::KitLink& link, store::DataModule* db, MainWindowOptions options,
                       QWidget* parent)
    : QMainWindow(parent), options_(options), link_(link), db_(db) {
  keys_ = new KeyRouter(std::chrono::milliseconds(30), this);
  connect(keys_, &KeyRouter::keyReleased, this, [this] {
    if (car_) car_->keyReleased();
  });
  connect(keys_, &KeyRouter::deleteReleased, this, [this] {
    if (labEvents_) labEvents_->deleteKeyPressed();
  });
  connect(keys_, &KeyRouter::backReleased, this, &MainWindow::goBack);
  initShellResources();
  buildWindow();
  // Portrait, as the form was drawn; smaller on a short screen, down to the 320 x 480 the form
  // was designed for, and as the user left it before.
  widgets::ScreenFit::apply(this, QSize(493, 816), savedGeometry(), QSize(320, 480));
}

MainWindow::~MainWindow() {
  // The firmware window's catalogue check uses the REST client: end the window first.
  delete firmwareWindow_;
  // Nothing may call back into a half-destroyed screen.
  connectivity().setOnConnectivityChangeCallback(nullptr);
  connectivity().setOnUnavailableCallback(nullptr);
  loop().setLinkState(link::LinkState::Down);
  session().carTarget = nullptr;
  session().labTarget = nullptr;
  // The pages go while the session they use is still there.
  delete labEvents_;
  delete labFiles_;
  delete car_;
}

void MainWindow::buildWindow() {
  setObjectName(QStringLiteral("FMain"));
  setWindowTitle(QStringLiteral("Kubrio"));

  session().progCarRunning = false;

  buildForm();

  try {
    // A lab file dropped anywhere on the window is imported, also before the lab pages exist.
    new labs::LabFileDrop(this,
                          [this](const QStringList& paths) { labFiles().importFiles(paths); });
    auto* backupBar = new labs::LibraryBackupBar(db_);
    connect(backupBar, &labs::LibraryBackupBar::messageRequested, this, &MainWindow::showMessage);
    connect(backupBar, &labs::LibraryBackupBar::libraryRestored, this, [this] {
      // Pages not built yet read the library when they are.
      if (labFiles_) labFiles_->reloadList();
      if (labEvents_) labEvents_->reloadEvents();
    });
    menuPage_->layout()->addWidget(backupBar);

    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &MainWindow::applicationStateChanged);
    connect(qApp, &QCoreApplication::aboutToQuit, this,
            [this] { appEventHandler(AppEvent::WillTerminate); });

    pages_->setCurrentWidget(menuPage_);

    connectivity().setOnConnectivityChangeCallback(
        [this](bool connected) { connectivityChanged(connected); });
    // Told at once when already known, here in the constructor: the box waits for the event
    // loop, when the window is up.
    connectivity().setOnUnavailableCallback([this](const QString& reason) {
      QMetaObject::invokeMethod(
          this, [this, reason] { showUnavailableOnce(reason); }, Qt::QueuedConnection);
    });
  } catch (const std::exception& e) {
    const QString text = QString::fromUtf8(e.what());
    QMetaObject::invokeMethod(
        this, [this, text] { showMessage(text); }, Qt::QueuedConnection);
  }
}

namespace {

// A page goes into its place in the stack; shown at once, so that a page built while the window
// is up is there for the focus and the user without waiting for the event loop.
void place(QWidget* slot, QWidget* content) {
  content->setParent(slot);
  slot->layout()->addWidget(content);
  content->show();
}

}  // namespace

void MainWindow::buildCarPage() {
  car_ = new car::CarActivityPage(session(), loop(), link_.timing());
  connect(car_, &car::CarActivityPage::messageRequested, this, &MainWindow::showMessage);
  connect(car_, &car::CarActivityPage::barsRequested, this, &MainWindow::setActivityBars);
  connect(car_, &car::CarActivityPage::menuListVisibilityRequested, menuList_,
          &QWidget::setVisible);
  connect(car_, &car::CarActivityPage::activityPageRequested, this, &MainWindow::showActivityPage);
  // A drive recorded in the Explorer becomes a programmed-car lab, opened on its events page.
  connect(car_, &car::CarActivityPage::driveRecorded, this,
          [this](const std::vector<drive::RecordedStep>& steps) {
            const std::optional<QString> name =
                labs::PathRecording::askName(this, static_cast<int>(steps.size()));
            if (!name) return;
            labs::LabDatabase database([this](const QString& text) { showMessage(text); });
            database.attach(db_);
            const std::optional<store::RowId> id =
                labs::PathRecording::save(database, *name, steps);
            if (!id) return;
            leaveActivity();
            openMenuEntry(LAB_PROG);
            labEvents().openFile(*id);
          });
  place(carSlot_, car_);
}

void MainWindow::buildLabPages() {
  if (dataDue_) ensureData();  // the window is up: the pages get the library now
  labFiles_ = new labs::LabFilesPage(session(), link_.timing());
  labEvents_ = new labs::LabEventsPage(session(), udpSrv(), link_.timing());
  labEvents_->follow(*labFiles_);
  auto tell = [this](const QString& text) { showMessage(text); };
  connect(labFiles_, &labs::LabFilesPage::messageRequested, this, tell);
  connect(labEvents_, &labs::LabEventsPage::messageRequested, this, tell);
  connect(labFiles_, &labs::LabFilesPage::menuRequested, this, &MainWindow::changeTabMenu);
  connect(labFiles_, &labs::LabFilesPage::filesPageRequested, this, &MainWindow::changeTabLabFiles);
  connect(labFiles_, &labs::LabFilesPage::carForLabRequested, this,
          [this] { carPage().newCarForLab(); });
  connect(labEvents_, &labs::LabEventsPage::eventsPageRequested, this,
          &MainWindow::showLabEventsPage);
  connect(labEvents_, &labs::LabEventsPage::barsForEventsRequested, this,
          &MainWindow::prepareBarsForLabEvents);
  connect(labEvents_, &labs::LabEventsPage::leaveRequested, this, &MainWindow::leaveActivity);
  if (dataReady_) {
    labFiles_->attachDatabase(db_);
    labEvents_->attachDatabase(db_);
  }
  place(labFilesSlot_, labFiles_);
  place(labEventsSlot_, labEvents_);
}

car::CarActivityPage& MainWindow::carPage() {
  if (!car_) buildCarPage();
  return *car_;
}

labs::LabFilesPage& MainWindow::labFiles() {
  if (!labFiles_) buildLabPages();
  return *labFiles_;
}

labs::LabEventsPage& MainWindow::labEvents() {
  if (!labEvents_) buildLabPages();
  return *labEvents_;
}

link::KitSession& MainWindow::session() { return link_.session(); }
link::ControlLoop& MainWindow::loop() { return link_.loop(); }
link::PacedSender& MainWindow::sender() { return link_.sender(); }
link::KitEndpoint& MainWindow::udpSrv() { return link_.endpoint(); }
link::WifiMonitor& MainWindow::connectivity() { return link_.wifi(); }

void MainWindow::buildForm() {
  mainArea_ = named(new QWidget, "LayoutMain");
  setCentralWidget(mainArea_);
  auto* mainRow = new QHBoxLayout(mainArea_);
  mainRow->setContentsMargins(0, 0, 0, 0);
  mainRow->setSpacing(0);
  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  mainRow->addLayout(column, 1);

  topPanel_ = named(new QFrame, "PanelHorizontal");
  auto* top = new QHBoxLayout(topPanel_);
  backButton_ = named(new QToolButton, "BtBack");
  backButton_->setIcon(widgets::paletteIcon(QStringLiteral(":/icons/Back.svg")));
  backButton_->setAccessibleName(
      QCoreApplication::translate("kubrio::shell::MainWindow", "Voltar"));
  backButton_->setToolTip(QCoreApplication::translate("kubrio::shell::MainWindow", "Voltar"));
  auto* titles = new QVBoxLayout;
  topAddressLabel_ = named(new QLabel(kWebAddress), "LabelHorizontal");
  topAddressLabel_->setAlignment(Qt::AlignCenter);
  QFont titleFont = topAddressLabel_->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
  titleFont.setBold(true);
  topAddressLabel_->setFont(titleFont);
  versionLabel_ = named(new QLabel, "LbVersionInfo");
  versionLabel_->setAlignment(Qt::AlignCenter);
  titles->addWidget(topAddressLabel_);
  titles->addWidget(versionLabel_);
  firmwareButton_ = named(new QToolButton, "BtReload");
  firmwareButton_->setIcon(widgets::paletteIcon(QStringLiteral(":/icons/Reload.svg")));
  firmwareButton_->setAccessibleName(
      QCoreApplication::translate("kubrio::shell::MainWindow", "Atualizar firmware"));
  firmwareButton_->setToolTip(
      QCoreApplication::translate("kubrio::shell::MainWindow", "Atualizar firmware"));
  settingsButton_ = named(new QToolButton, "BtSettings");
  settingsButton_->setIcon(widgets::paletteIcon(QStringLiteral(":/icons/Settings.svg")));
  settingsButton_->setAccessibleName(
      QCoreApplication::translate("kubrio::shell::MainWindow", "Configurações"));
  settingsButton_->setToolTip(
      QCoreApplication::translate("kubrio::shell::MainWindow", "Configurações"));
  top->addWidget(backButton_);
  top->addLayout(titles, 1);
  top->addWidget(firmwareButton_);
  top->addWidget(settingsButton_);
  column->addWidget(topPanel_);

  statusBar_ = named(new QFrame, "ToolBarCmd");
  statusBar_->setFrameShape(QFrame::StyledPanel);
  auto* status = new QHBoxLayout(statusBar_);
  status->setContentsMargins(4, 2, 4, 2);
  statusLabel_ = named(new QLabel(kDisconnectedText), "LabelStatus");
  statusLabel_->setAlignment(Qt::AlignCenter);
  status->addWidget(statusLabel_);
  column->addWidget(statusBar_);
  linkIndicator_ = new widgets::LinkIndicator;
  column->addWidget(linkIndicator_);
  linkIndicator_->standInFor(statusBar_);

  pages_ = named(new QStackedWidget, "TabMain");
  menuList_ = named(new QListWidget, "LVMenu");
  menuList_->setAccessibleName(
      QCoreApplication::translate("kubrio::shell::MainWindow", "Atividades"));
  menuList_->setIconSize(QSize(70, 70));
  QFont menuFont = menuList_->font();  // the default size is lost in 85-high rows
  menuFont.setPointSizeF(menuFont.pointSizeF() * 1.4);
  menuFont.setBold(true);
  menuList_->setFont(menuFont);
  menuList_->setUniformItemSizes(true);
  menuList_->setSelectionMode(QAbstractItemView::SingleSelection);
  menuList_->installEventFilter(this);
  connect(menuList_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { openMenuEntry(menuList_->row(item)); });
  menuPage_ = page(pages_, "TabMenu", menuList_);
  menuPosition_ = std::make_unique<MenuPosition>(menuList_);
  carSlot_ = page(pages_, "TabMenuSwitch", nullptr);
  labFilesSlot_ = page(pages_, "TabLabFiles", nullptr);
  labEventsSlot_ = page(pages_, "TabLabEvents", nullptr);
  connect(pages_, &QStackedWidget::currentChanged, this, &MainWindow::onPageChanged);
  // The stack would ask for its tallest page's height on every page, and the car page with its
  // pad or its arm and claw area would grow the portrait window past the screen.
  pages_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
  column->addWidget(pages_, 1);

  sidePanel_ = named(new QFrame, "PanelVertical");
  sidePanel_->setFrameShape(QFrame::StyledPanel);
  auto* side = new QVBoxLayout(sidePanel_);
  sideBackButton_ = named(new QToolButton, "BtBack2");
  sideBackButton_->setIcon(widgets::paletteIcon(QStringLiteral(":/icons/Back.svg")));
  sideBackButton_->setAccessibleName(
      QCoreApplication::translate("kubrio::shell::MainWindow", "Voltar"));
  sideBackButton_->setToolTip(QCoreApplication::translate("kubrio::shell::MainWindow", "Voltar"));
  sideAddressLabel_ = named(new VerticalLabel(kWebAddress), "LabelVertical");
  side->addWidget(sideBackButton_);
  side->addWidget(sideAddressLabel_, 1);
  sidePanel_->hide();
  mainRow->addWidget(sidePanel_);

  // The in-window message panel is part of the form but nothing brings it up.
  messagePanel_ = named(new QWidget(mainArea_), "LayoutMessage");
  auto* overlay = new QVBoxLayout(messagePanel_);
  auto* panel = named(new QFrame, "PanelMessage");
  panel->setFixedSize(505, 297);
  auto* panelLayout = new QVBoxLayout(panel);
  auto* labelMessage =
      named(new QLabel(QCoreApplication::translate("kubrio::shell::MainWindow", "Mensagem")),
            "LabelMessage");
  labelMessage->setAlignment(Qt::AlignCenter);
  auto* buttonMessage =
      named(new QPushButton(QCoreApplication::translate("kubrio::shell::MainWindow", "OK")),
            "ButtonMessage");
  panelLayout->addWidget(labelMessage, 1);
  panelLayout->addWidget(buttonMessage);
  overlay->addWidget(panel, 0, Qt::AlignCenter);
  connect(buttonMessage, &QPushButton::clicked, messagePanel_, &QWidget::hide);
  messagePanel_->hide();

  connect(backButton_, &QToolButton::clicked, this, &MainWindow::goBack);
  connect(sideBackButton_, &QToolButton::clicked, this, &MainWindow::goBack);
  connect(firmwareButton_, &QToolButton::clicked, this, &MainWindow::openFirmwareWindow);
  connect(settingsButton_, &QToolButton::clicked, this, [this] { openSettingsDialog(*this, db_); });
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!shownOnce_) {
    shownOnce_ = true;
    // Every key that comes to this window passes here once, whichever widget has the focus and
    // whether or not that widget keeps it (a text field keeps Escape's release).
    if (QWindow* window = windowHandle()) window->installEventFilter(this);
    onFirstShow();
    return;
  }
  if (inBackground_) appEventHandler(AppEvent::WillEnterForeground);
}

void MainWindow::onFirstShow() {
  // Opened once the menu is on the screen (the first exposure), or when a lab page is wanted;
  // pages made before the window was shown get it now.
  dataDue_ = true;
  if (labFiles_) ensureData();
  session().activity = link::KBRIO_RESERVED;
  if (labFiles_) labFiles_->setNaming(false);
  messagePanel_->hide();
  sidePanel_->hide();
  backButton_->hide();
  topPanel_->show();
  statusBar_->show();
  loop().setLinkState(link::LinkState::Down);
  buildMenu();
  menuList_->setFocus(Qt::OtherFocusReason);  // the keyboard starts on the menu, not the top bar
  enableKitLink(false);
  versionLabel_->setText(QCoreApplication::translate("kubrio::shell::MainWindow", "Versão: ") +
                         getAppVersion());

  if (const QString problem = udpSrv().bindProblem(); !problem.isEmpty()) {
    QMetaObject::invokeMethod(
        this, [this, problem] { showMessage(problem); }, Qt::QueuedConnection);
  }
  if (options_.refreshLinkAfterShow) {
    QMetaObject::invokeMethod(this, &MainWindow::refreshKitLink, Qt::QueuedConnection);
  }
  emit shown();
}

void MainWindow::ensureData() {
  dataDue_ = false;
  if (!dataReady_) initData();
}

void MainWindow::initData() {
  QString error;
  try {
    if (!db_)
      throw std::runtime_error(
          QCoreApplication::translate("kubrio::shell::MainWindow", "Banco de dados indisponível.")
              .toStdString());
    if (!db_->retry()) throw std::runtime_error(db_->startupError());
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  dataReady_ = true;
  if (labFiles_) {
    labFiles_->attachDatabase(db_);
    labEvents_->attachDatabase(db_);
  }
  QString notice;
  if (db_) {
    // A file held by another program is told by the lab pages, which try it again.
    if (db_->busy()) error.clear();
    // A rebuilt database is told once, with where the old file went.
    notice = QString::fromStdString(db_->takeNotice());
  }
  // Shown once the window is up, so the box has the menu behind it.
  for (const QString& text : {notice, error}) {
    if (!text.isEmpty())
      QMetaObject::invokeMethod(
          this, [this, text] { showMessage(text); }, Qt::QueuedConnection);
  }
}

QByteArray MainWindow::savedGeometry() {
  const QSettings settings(QSettings::IniFormat, QSettings::UserScope,
                           QCoreApplication::organizationName(),
                           QCoreApplication::applicationName());
  return settings.value(QLatin1String(settings::kWindowGeometry)).toByteArray();
}

void MainWindow::keepGeometry() {
  firmware::openSettingsFile()->setValue(QLatin1String(settings::kWindowGeometry), saveGeometry());
}

void MainWindow::closeEvent(QCloseEvent* event) {
  keepGeometry();
  formClose();
  QMainWindow::closeEvent(event);
}

void MainWindow::formClose() { closing_ = true; }

void MainWindow::buildMenu() {
  menuList_->setUpdatesEnabled(false);
  menuList_->clear();
  for (const MenuItem& m : kMenuItems) {
    auto* item = new QListWidgetItem(
        widgets::paletteIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(m.icon))),
        tr(m.text));
    item->setData(Qt::UserRole, QString::fromLatin1(m.icon));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    item->setSizeHint(QSize(0, 85));
    menuList_->addItem(item);
  }
  menuList_->setUpdatesEnabled(true);
}

void MainWindow::openMenuEntry(int index) {
  menuPosition_->keep();
  // The activity opens whatever the answer.
  refreshKitLink();
  carPage().prepareForEntry();
  if (index >= EXPLORADOR && index <= LDR) {
    car_->enterCarActivity(index);
  } else if (index == LAB_MOTOR) {
    car_->enterMotorLab();
  } else if (index >= LAB_BUZZER && index <= LAB_PROG) {
    labFiles().openActivity(index - LAB_BUZZER + link::KBRIO_LABBUZZER);
  }
}

void MainWindow::goBack() {
  if (labFiles_ && labFiles_->naming()) {
    labFiles_->setNaming(false);
    return;
  }
  if (pages_->currentWidget() != menuPage_) {
    leaveActivity();
    return;
  }
  const bool wasRunning = session().loopRuns();
  loop().setLinkState(session().linkUp() ? link::LinkState::Paused : link::LinkState::Down);
  if (!wasRunning) close();
}

void MainWindow::leaveActivity() {
  // Before anything else: the run's stop packet leaves and its worker is gone before the page
  // changes and before activity does.
  // A page not built yet has no activity, run or area to end.
  if (labEvents_) labEvents_->endProgCarRun();
  sidePanel_->hide();
  topPanel_->show();
  statusBar_->show();
  if (car_) car_->leaveActivity();
  if (link::KitSession::isLabGroup(session().activity) && labEvents_) labEvents_->exitPlayer();
  // The last update step tells the kit that the car or the lab stopped.
  if (session().linkUp()) session().updateActivity();
  if (pages_->currentWidget() != menuPage_) changeTabMenu();
}

void MainWindow::onPageChanged(int index) {
  QWidget* page = pages_->widget(index);
  if (page == menuPage_) {
    backButton_->hide();
    session().activity = link::KBRIO_RESERVED;
    menuPosition_->restore();
  } else {
    backButton_->show();
    if (page == carSlot_) carPage().onPageShown();
  }
  focusFirstControl(page);
}

// The control that had the focus is on the page just left: without this the keys went to the
// top bar, and Enter on the menu opened the activity left last.
void MainWindow::focusFirstControl(QWidget* page) {
  if (page == menuPage_) {
    menuList_->setFocus(Qt::OtherFocusReason);
    return;
  }
  QWidget* w = page;
  for (int guard = 0; guard < 1000; ++guard) {
    w = w->nextInFocusChain();
    if (w == page) return;
    if (page->isAncestorOf(w) && w->isVisibleTo(page) && w->isEnabled() &&
        (w->focusPolicy() & Qt::TabFocus)) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

QWidget* MainWindow::currentPage() const { return pages_->currentWidget(); }

void MainWindow::changeTabMenu() { slideTo(menuPage_); }
void MainWindow::changeTabLabFiles() { slideTo(labFilesSlot_); }
void MainWindow::showActivityPage() { pages_->setCurrentWidget(carSlot_); }
void MainWindow::showLabEventsPage() { pages_->setCurrentWidget(labEventsSlot_); }

void MainWindow::slideTo(QWidget* page) {
  if (pages_->currentWidget() == page) return;
  pages_->setCurrentWidget(page);  // onPageChanged runs here, before the slide
  if (options_.slide.count() <= 0) return;
  auto* slide = new QPropertyAnimation(page, "pos", page);
  slide->setDuration(static_cast<int>(options_.slide.count()));
  slide->setStartValue(QPoint(pages_->width(), 0));
  slide->setEndValue(QPoint(0, 0));
  slide->setEasingCurve(QEasingCurve::OutCubic);
  slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void MainWindow::setActivityBars(bool carBars) {
  topPanel_->setVisible(!carBars);
  statusBar_->setVisible(false);
  sidePanel_->setVisible(carBars);
}

void MainWindow::prepareBarsForLabEvents() {
  menuList_->hide();
  topPanel_->show();
  statusBar_->hide();
  sidePanel_->hide();
}

void MainWindow::openFirmwareWindow() {
  if (!firmwareWindow_) {
    rest_ = std::make_unique<firmware::RestClient>();
    firmwareWindow_ = createFirmwareWindow(*this, db_, connectivity(), *rest_);
  }
  firmwareWindow_->setWindowModality(Qt::ApplicationModal);
  firmwareWindow_->show();
  firmwareWindow_->raise();
  firmwareWindow_->activateWindow();
}

void MainWindow::enableKitLink(bool enable) {
  // A programmed-car run ends with the link: while it is still up, so the stop packet leaves.
  if (!enable && labEvents_) labEvents_->endProgCarRun();
  loop().setLinkState(enable ? link::LinkState::Up : link::LinkState::Down);
  const bool up = session().linkUp();
  statusLabel_->setText(up ? kConnectedText : kDisconnectedText);
  linkIndicator_->setConnected(up);
}

void MainWindow::refreshKitLink() { enableKitLink(connectivity().isKubrioConnection()); }

void MainWindow::connectivityChanged(bool) { refreshKitLink(); }

void MainWindow::showUnavailableOnce(const QString& reason) {
  // Every status change would repeat it otherwise: one box, then the status tooltip.
  statusLabel_->setToolTip(reason);
  statusBar_->setToolTip(reason);
  if (unavailableShown_) return;
  unavailableShown_ = true;
  showMessage(reason);
}

void MainWindow::showMessage(const QString& text) { widgets::showMessage(this, text); }

bool MainWindow::kitLinkGuard() {
  if (session().linkUp()) return true;
  showMessage(kNoKitLinkText);
  return false;
}

void MainWindow::applicationStateChanged(Qt::ApplicationState state) {
  switch (state) {
    case Qt::ApplicationActive:
      appEventHandler(AppEvent::BecameActive);
      break;
    case Qt::ApplicationInactive:
      appEventHandler(AppEvent::WillBecomeInactive);
      break;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
      appEventHandler(AppEvent::EnteredBackground);
      break;
  }
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
    // A key-up that goes to another window must never leave the car driving, and its press
    // must not act here later.
    if (car_) car_->releaseAllInputs();
    keys_->windowDeactivated();
  } else if (event->type() == QEvent::WindowStateChange) {
    if (windowState() & Qt::WindowMinimized) {
      appEventHandler(AppEvent::EnteredBackground);
    } else if (inBackground_ && isVisible()) {
      appEventHandler(AppEvent::WillEnterForeground);
    }
  }
}

void MainWindow::hideEvent(QHideEvent* event) {
  QMainWindow::hideEvent(event);
  if (!closing_ && shownOnce_) appEventHandler(AppEvent::EnteredBackground);
}

void MainWindow::appEventHandler(AppEvent event) {
  if (terminated_) return;
  switch (event) {
    case AppEvent::WillBecomeInactive:
      // Another window took the focus: the user is still here, only the inputs are let go.
      if (car_) car_->releaseAllInputs();
      return;
    case AppEvent::EnteredBackground:
      if (inBackground_) return;
      inBackground_ = true;
      break;
    case AppEvent::WillTerminate:
      terminated_ = true;
      // Ended by a signal or the session, the window never sees a close.
      if (!closing_) keepGeometry();
      break;
    case AppEvent::BecameActive:
    case AppEvent::WillEnterForeground:
      inBackground_ = false;
      if (!terminated_ && shownOnce_) refreshKitLink();
      return;
  }
  if (car_) car_->releaseAllInputs();
  // Labs stay open in the background; on quit every activity is left so the kit stops.
  const link::KitContext m = session().activity;
  const bool keepLab = event != AppEvent::WillTerminate &&
                       (link::KitSession::isLabGroup(m) || m == link::KBRIO_LABPROG);
  if (!keepLab) leaveActivity();
  enableKitLink(false);
  if (event == AppEvent::WillTerminate) finishOnQuit();
}

void MainWindow::finishOnQuit() {
  // Leaving the activity has ended a programmed-car run already; the UI's queue is what is left.
  sender().flushBlocking();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // The first exposure paints the menu; the library opens right after it.
  if (watched == windowHandle() && event->type() == QEvent::Expose && dataDue_ &&
      windowHandle()->isExposed()) {
    QMetaObject::invokeMethod(this, &MainWindow::ensureData, Qt::QueuedConnection);
  }
  if (watched == windowHandle() &&
      (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    windowKeyEvent(static_cast<const QKeyEvent*>(event));
    return false;  // the focus widget still gets it
  }
  if (watched == menuList_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        menuList_->currentRow() >= 0) {
      openMenuEntry(menuList_->currentRow());
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// Digit keys that no widget used: keyboard driving. A held key's repeats change nothing.
void MainWindow::keyPressEvent(QKeyEvent* event) {
  switch (keys_->unusedPress(event->key(), event->isAutoRepeat())) {
    case KeyRouter::Press::Repeat:
      event->accept();
      return;
    case KeyRouter::Press::New:
      if (carPage().keyPressed(event)) {
        event->accept();
        return;
      }
      break;
    case KeyRouter::Press::AutoRepeated:
      break;
  }
  QMainWindow::keyPressEvent(event);
}

// The releases act from here, whatever widget has the focus (KeyRouter).
void MainWindow::windowKeyEvent(const QKeyEvent* event) {
  keys_->windowKey(event->type() == QEvent::KeyPress, event->key(), event->isAutoRepeat());
}

}  // namespace kubrio::shell
