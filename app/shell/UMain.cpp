#include "shell/UMain.h"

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
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <exception>

#include "car/CarScreen.h"
#include "firmware/UFormREST.h"
#include "labs/LabScreen.h"
#include "labs/LibraryBackupBar.h"
#include "link/ControlLoop.h"
#include "link/FrameSender.h"
#include "link/KitSession.h"
#include "link/UKubConnectivity.h"
#include "shell/AppVersion.h"
#include "shell/FirmwareWindow.h"
#include "shell/MenuPosition.h"
#include "shell/VerticalLabel.h"
#include "store/UFormDatabase.h"
#include "widgets/LinkIndicator.h"
#include "widgets/MessageBox.h"

// The icons live in this library's resources; a static library must register them itself.
static void InitShellResources() { Q_INIT_RESOURCE(resources); }

namespace kubrio::shell {

namespace {

const QString kWebAddress = QStringLiteral("www.kubrio.com.br");

struct MenuItem {
  const char* text;
  const char* icon;
};

// In list order; the buzzer and LED labs share the board icon.
constexpr MenuItem kMenuItems[kMenuItemCount] = {
    {"EXPLORADOR", "Explorador"},      {"INTELIGENTE", "Inteligente"}, {"SUMO", "Sumo"},
    {"SEGUIDOR DE LINHA", "InfraRed"}, {"SEGUIDOR DE LUZ", "LDR"},     {"LAB MOTOR", "LabMotor"},
    {"LAB BUZZER", "Board"},           {"LAB LED", "Board"},           {"LAB PROG CAR", "Prog"},
};

template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QWidget* Page(QStackedWidget* tabs, const char* name, QWidget* content) {
  auto* page = Named(new QWidget, name);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  if (content) layout->addWidget(content);
  tabs->addWidget(page);
  return page;
}

// Escape stands for the hardware Back key of a phone.
bool IsBackKey(int key) { return key == Qt::Key_Escape || key == Qt::Key_Back; }

}  // namespace

TFMain::TFMain(TFMainOptions options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)) {
  keyRelease_ = new QTimer(this);
  keyRelease_->setSingleShot(true);
  keyRelease_->setInterval(std::chrono::milliseconds(30));
  connect(keyRelease_, &QTimer::timeout, this, [this] { car_->KeyReleased(); });
  InitShellResources();
  FormCreate();
}

TFMain::~TFMain() {
  // The firmware window's catalogue check uses the REST client: end the window first.
  delete frmFirmware_;
  // Nothing may call back into a half-destroyed screen.
  if (connectivity_) {
    connectivity_->SetOnConnectivityChangeCallback(nullptr);
    connectivity_->SetOnUnavailableCallback(nullptr);
  }
  if (loop_) loop_->SetControlLoop(false);
  if (session_) {
    session_->Car = nullptr;
    session_->Labs = nullptr;
  }
  labs_.reset();
  car_.reset();
}

void TFMain::FormCreate() {
  setObjectName(QStringLiteral("FMain"));
  setWindowTitle(QStringLiteral("Kubrio"));

  // The link exists before anything that could send.
  udpSrv_ = std::make_unique<link::KitEndpoint>(options_.kit);
  sender_ = std::make_unique<link::PacedSender>(*udpSrv_, options_.timing.framePause);
  session_ = std::make_unique<link::KitSession>(*sender_);
  loop_ = std::make_unique<link::ControlLoop>(*session_, *sender_, options_.timing);
  session_->cpu_time_used = 0;
  session_->SendCmd = false;
  session_->FlagPlayAll = false;

  BuildForm();

  try {
    car::CarShellHooks carHooks;
    carHooks.SetActivityBars = [this](bool carBars) { SetActivityBars(carBars); };
    carHooks.SetMenuListVisible = [this](bool visible) { LVMenu->setVisible(visible); };
    carHooks.ShowActivityPage = [this] { ShowActivityPage(); };
    carHooks.ShowMessage = [this](const QString& text) { ShowMessage(text); };
    carHooks.MainLayoutHeight = [this] { return LayoutMain->height(); };
    carHooks.KitLinkGuard = [this] { return KitLinkGuard(); };
    car_ =
        std::make_unique<car::CarScreen>(*session_, *udpSrv_, options_.timing, std::move(carHooks));

    labs::LabShellHooks labHooks;
    labHooks.ShowMessage = [this](const QString& text) { ShowMessage(text); };
    labHooks.ChangeTabMenu = [this] { ChangeTabMenu(); };
    labHooks.ChangeTabLabFiles = [this] { ChangeTabLabFiles(); };
    labHooks.ShowLabEventsPage = [this] { ShowLabEventsPage(); };
    labHooks.LeaveActivity = [this] { LeaveActivity(); };
    labHooks.PrepareBarsForLabEvents = [this] { PrepareBarsForLabEvents(); };
    labHooks.NewCarForLab = [this] { car_->NewCarForLab(); };
    labHooks.StartEditLock = [this] { loop_->StartLock(); };
    labHooks.KitLinkGuard = [this] { return KitLinkGuard(); };
    labs_ = std::make_unique<labs::LabScreen>(*session_, *udpSrv_, options_.timing,
                                              std::move(labHooks));
    labs_->AcceptLabFileDrops(this);
    labs::LibraryBackupBar::Hooks backupHooks;
    backupHooks.database = [this] { return DMdatabase; };
    backupHooks.showMessage = [this](const QString& text) { ShowMessage(text); };
    backupHooks.reloadLists = [this] { labs_->ReloadLists(); };
    TabMenu->layout()->addWidget(new labs::LibraryBackupBar(std::move(backupHooks)));

    // The pages' widgets go into the frame's named places.
    auto place = [](QWidget* slot, QWidget* content) {
      content->setParent(slot);
      slot->layout()->addWidget(content);
    };
    place(TabMenuSwitch, car_->ActivityPage());
    place(TabLabFiles, labs_->LabFilesPage());
    place(TabLabEvents, labs_->LabEventsPage());
    // The car screen shows and hides these areas itself: from here on the frame's names are the
    // areas, and their slots stay open, else a shown area would sit in a hidden slot.
    auto placeArea = [&place](QWidget*& slot, QWidget* content) {
      place(slot, content);
      slot->setObjectName(QString());
      slot->show();
      slot = content;
    };
    placeArea(LayoutAcel, car_->PadArea());
    placeArea(LytCarExp, car_->ExplorerArea());
    placeArea(LytLabMotorVel, car_->MotorSpeedArea());

    LytCarExp->hide();
    LytLabMotorVel->hide();
    car_->SetCarCtrlTouch(true);

    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &TFMain::ApplicationStateChanged);
    connect(qApp, &QCoreApplication::aboutToQuit, this,
            [this] { AppEventHandler(TAppEvent::WillTerminate); });

    TabMain->setCurrentWidget(TabMenu);

    auto platform = options_.platform ? std::move(options_.platform)
                                      : link::CreatePlatformConnectivity(options_.fixedSsid);
    connectivity_ = std::make_unique<link::TKubConnectivity>(std::move(platform));
    connectivity_->SetOnConnectivityChangeCallback(
        [this](bool AIsConnected) { ConnectivityChanged(AIsConnected); });
    connectivity_->SetOnUnavailableCallback([this](const QString& reason) {
      QMetaObject::invokeMethod(
          this, [this, reason] { ShowUnavailableOnce(reason); }, Qt::QueuedConnection);
    });
  } catch (const std::exception& e) {
    const QString text = QString::fromUtf8(e.what());
    QMetaObject::invokeMethod(
        this, [this, text] { ShowMessage(text); }, Qt::QueuedConnection);
  }
}

void TFMain::BuildForm() {
  resize(493, 816);  // portrait

  LayoutMain = Named(new QWidget, "LayoutMain");
  setCentralWidget(LayoutMain);
  auto* mainRow = new QHBoxLayout(LayoutMain);
  mainRow->setContentsMargins(0, 0, 0, 0);
  mainRow->setSpacing(0);
  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  mainRow->addLayout(column, 1);

  PanelHorizontal = Named(new QFrame, "PanelHorizontal");
  auto* top = new QHBoxLayout(PanelHorizontal);
  BtBack = Named(new QToolButton, "BtBack");
  BtBack->setIcon(QIcon(QStringLiteral(":/icons/Back.svg")));
  BtBack->setAccessibleName(QStringLiteral("Voltar"));
  BtBack->setToolTip(QStringLiteral("Voltar"));
  auto* titles = new QVBoxLayout;
  LabelHorizontal = Named(new QLabel(kWebAddress), "LabelHorizontal");
  LabelHorizontal->setAlignment(Qt::AlignCenter);
  QFont titleFont = LabelHorizontal->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
  titleFont.setBold(true);
  LabelHorizontal->setFont(titleFont);
  LbVersionInfo = Named(new QLabel, "LbVersionInfo");
  LbVersionInfo->setAlignment(Qt::AlignCenter);
  titles->addWidget(LabelHorizontal);
  titles->addWidget(LbVersionInfo);
  BtReload = Named(new QToolButton, "BtReload");
  BtReload->setIcon(QIcon(QStringLiteral(":/icons/Reload.svg")));
  BtReload->setAccessibleName(QStringLiteral("Atualizar firmware"));
  BtReload->setToolTip(QStringLiteral("Atualizar firmware"));
  BtSettings = Named(new QToolButton, "BtSettings");
  BtSettings->setIcon(QIcon(QStringLiteral(":/icons/Settings.svg")));
  BtSettings->setAccessibleName(QStringLiteral("Configurações"));
  BtSettings->setToolTip(QStringLiteral("Configurações"));
  top->addWidget(BtBack);
  top->addLayout(titles, 1);
  top->addWidget(BtReload);
  top->addWidget(BtSettings);
  column->addWidget(PanelHorizontal);

  ToolBarCmd = Named(new QFrame, "ToolBarCmd");
  ToolBarCmd->setFrameShape(QFrame::StyledPanel);
  auto* status = new QHBoxLayout(ToolBarCmd);
  status->setContentsMargins(4, 2, 4, 2);
  LabelStatus = Named(new QLabel(kDisconnectedText), "LabelStatus");
  LabelStatus->setAlignment(Qt::AlignCenter);
  status->addWidget(LabelStatus);
  column->addWidget(ToolBarCmd);
  linkIndicator_ = new widgets::LinkIndicator;
  column->addWidget(linkIndicator_);
  linkIndicator_->StandInFor(ToolBarCmd);

  auto area = [&](const char* name) {
    auto* w = Named(new QWidget, name);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    column->addWidget(w);
    w->hide();
    return w;
  };
  LayoutAcel = area("LayoutAcel");
  LytCarExp = area("LytCarExp");
  LytLabMotorVel = area("LytLabMotorVel");

  TabMain = Named(new QStackedWidget, "TabMain");
  LVMenu = Named(new QListWidget, "LVMenu");
  LVMenu->setAccessibleName(QStringLiteral("Atividades"));
  LVMenu->setIconSize(QSize(70, 70));
  QFont menuFont = LVMenu->font();  // the default size is lost in 85-high rows
  menuFont.setPointSizeF(menuFont.pointSizeF() * 1.4);
  menuFont.setBold(true);
  LVMenu->setFont(menuFont);
  LVMenu->setUniformItemSizes(true);
  LVMenu->setSelectionMode(QAbstractItemView::SingleSelection);
  LVMenu->installEventFilter(this);
  connect(LVMenu, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { LVMenuItemClickEx(LVMenu->row(item)); });
  TabMenu = Page(TabMain, "TabMenu", LVMenu);
  menuPosition_ = std::make_unique<MenuPosition>(LVMenu);
  TabMenuSwitch = Page(TabMain, "TabMenuSwitch", nullptr);
  TabLabFiles = Page(TabMain, "TabLabFiles", nullptr);
  TabLabEvents = Page(TabMain, "TabLabEvents", nullptr);
  connect(TabMain, &QStackedWidget::currentChanged, this, &TFMain::TabMainChange);
  // The stack would ask for its tallest page's height on every page, and with the pad or the
  // arm and claw area above it the portrait window would grow past the screen.
  TabMain->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
  column->addWidget(TabMain, 1);

  PanelVertical = Named(new QFrame, "PanelVertical");
  PanelVertical->setFrameShape(QFrame::StyledPanel);
  auto* side = new QVBoxLayout(PanelVertical);
  BtBack2 = Named(new QToolButton, "BtBack2");
  BtBack2->setIcon(QIcon(QStringLiteral(":/icons/Back.svg")));
  BtBack2->setAccessibleName(QStringLiteral("Voltar"));
  BtBack2->setToolTip(QStringLiteral("Voltar"));
  LabelVertical = Named(new VerticalLabel(kWebAddress), "LabelVertical");
  side->addWidget(BtBack2);
  side->addWidget(LabelVertical, 1);
  PanelVertical->hide();
  mainRow->addWidget(PanelVertical);

  // The in-window message panel is part of the form but nothing brings it up.
  LayoutMessage = Named(new QWidget(LayoutMain), "LayoutMessage");
  auto* overlay = new QVBoxLayout(LayoutMessage);
  auto* panel = Named(new QFrame, "PanelMessage");
  panel->setFixedSize(505, 297);
  auto* panelLayout = new QVBoxLayout(panel);
  auto* labelMessage = Named(new QLabel(QStringLiteral("Mensagem")), "LabelMessage");
  labelMessage->setAlignment(Qt::AlignCenter);
  auto* buttonMessage = Named(new QPushButton(QStringLiteral("OK")), "ButtonMessage");
  panelLayout->addWidget(labelMessage, 1);
  panelLayout->addWidget(buttonMessage);
  overlay->addWidget(panel, 0, Qt::AlignCenter);
  connect(buttonMessage, &QPushButton::clicked, LayoutMessage, &QWidget::hide);
  LayoutMessage->hide();

  connect(BtBack, &QToolButton::clicked, this, &TFMain::BtBackClick);
  connect(BtBack2, &QToolButton::clicked, this, &TFMain::BtBackClick);
  connect(BtReload, &QToolButton::clicked, this, &TFMain::BtReloadClick);
  connect(BtSettings, &QToolButton::clicked, this,
          [this] { OpenSettingsDialog(*this, DMdatabase); });
}

void TFMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!shownOnce_) {
    shownOnce_ = true;
    // Every key that comes to this window passes here once, whichever widget has the focus and
    // whether or not that widget keeps it (a text field keeps Escape's release).
    if (QWindow* window = windowHandle()) window->installEventFilter(this);
    FormShow();
    return;
  }
  if (inBackground_) AppEventHandler(TAppEvent::WillEnterForeground);
}

void TFMain::FormShow() {
  InitData();
  session_->moduloAtivo = link::KBRIO_RESERVED;
  session_->IsMngLabFile = false;
  LayoutMessage->hide();
  PanelVertical->hide();
  LayoutAcel->hide();
  BtBack->hide();
  PanelHorizontal->show();
  ToolBarCmd->show();
  loop_->SetControlLoop(false);
  BuildMenu();
  LVMenu->setFocus(Qt::OtherFocusReason);  // the keyboard starts on the menu, not the top bar
  IFaceEnable(false);
  LbVersionInfo->setText(QStringLiteral("Versão: ") + GetAppVersion());

  if (const QString problem = udpSrv_->BindProblem(); !problem.isEmpty()) {
    QMetaObject::invokeMethod(
        this, [this, problem] { ShowMessage(problem); }, Qt::QueuedConnection);
  }
  if (options_.refreshLinkAfterShow) {
    QMetaObject::invokeMethod(this, &TFMain::RefreshKitLink, Qt::QueuedConnection);
  }
  emit Shown();
}

void TFMain::InitData() {
  session_->command = 255;
  session_->last_command = 255;
  QString error;
  try {
    if (!DMdatabase) throw std::runtime_error("Banco de dados indisponível.");
    DMdatabase->init();
    FDQry = DMdatabase->getFDQuery();
    FDQryAux = DMdatabase->getFDQuery();
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  labs_->AttachDatabase(DMdatabase);
  QString notice;
  if (DMdatabase) {
    // A file held by another program is told by the lab pages, which try it again.
    if (DMdatabase->Busy()) error.clear();
    // A rebuilt database is told once, with where the old file went.
    notice = QString::fromStdString(DMdatabase->TakeNotice());
  }
  // Shown once the window is up, so the box has the menu behind it.
  for (const QString& text : {notice, error}) {
    if (!text.isEmpty())
      QMetaObject::invokeMethod(
          this, [this, text] { ShowMessage(text); }, Qt::QueuedConnection);
  }
}

void TFMain::closeEvent(QCloseEvent* event) {
  FormClose();
  QMainWindow::closeEvent(event);
}

void TFMain::FormClose() {
  closing_ = true;
  FDQry.reset();
  FDQryAux.reset();
}

void TFMain::BuildMenu() {
  LVMenu->setUpdatesEnabled(false);
  LVMenu->clear();
  for (const MenuItem& m : kMenuItems) {
    auto* item =
        new QListWidgetItem(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(m.icon))),
                            QString::fromLatin1(m.text));
    item->setData(Qt::UserRole, QString::fromLatin1(m.icon));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    item->setSizeHint(QSize(0, 85));
    LVMenu->addItem(item);
  }
  LVMenu->setUpdatesEnabled(true);
}

void TFMain::LVMenuItemClickEx(int index) {
  menuPosition_->Keep();
  // The activity opens whatever the answer.
  RefreshKitLink();
  car_->PrepareForEntry();
  if (index >= EXPLORADOR && index <= LDR) {
    car_->LoadCar(index);
  } else if (index == LAB_MOTOR) {
    car_->LoadLabMotor();
  } else if (index >= LAB_BUZZER && index <= LAB_PROG) {
    labs_->OpenLabActivity(index - LAB_BUZZER + link::KBRIO_LABBUZZER);
  }
}

void TFMain::BtBackClick() { GoBack(); }

void TFMain::GoBack() {
  LytCarExp->hide();
  LayoutAcel->hide();
  LytLabMotorVel->hide();
  if (session_->IsMngLabFile) {
    labs_->SetLabFileNaming(false);
    return;
  }
  if (TabMain->currentWidget() != TabMenu) {
    LeaveActivity();
    return;
  }
  const bool wasRunning = session_->ThESPCtlRun;
  loop_->SetControlLoop(false);
  if (!wasRunning) close();
}

void TFMain::LeaveActivity() {
  // Before anything else: the run's stop packet leaves and its worker is gone before the page
  // changes and before moduloAtivo does.
  labs_->EndProgCarRun();
  LayoutAcel->hide();
  PanelVertical->hide();
  car_->RestoreAfterLeave();
  PanelHorizontal->show();
  ToolBarCmd->show();
  car_->ShowMenuPad(true, false);
  const link::enKBrioContext left = session_->moduloAtivo;
  if (link::KitSession::IsCarGroup(left)) {
    car_->ExitCar();
  } else if (link::KitSession::IsLabGroup(left)) {
    labs_->ExitLabs();
  }
  // The last update step tells the kit that the car or the lab stopped.
  if (session_->EspState == link::ESP_IS_CONNECTED) session_->UpdateActivity();
  if (TabMain->currentWidget() != TabMenu) ChangeTabMenu();
}

void TFMain::TabMainChange(int index) {
  QWidget* page = TabMain->widget(index);
  if (page == TabMenu) {
    BtBack->hide();
    session_->moduloAtivo = link::KBRIO_RESERVED;
    menuPosition_->Restore();
  } else {
    BtBack->show();
    if (page == TabMenuSwitch) car_->ActivityPageShown();
  }
  FocusFirstControl(page);
}

// The control that had the focus is on the page just left: without this the keys went to the
// top bar, and Enter on the menu opened the activity left last.
void TFMain::FocusFirstControl(QWidget* page) {
  if (page == TabMenu) {
    LVMenu->setFocus(Qt::OtherFocusReason);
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

QWidget* TFMain::CurrentPage() const { return TabMain->currentWidget(); }

void TFMain::ChangeTabMenu() { SlideTo(TabMenu); }
void TFMain::ChangeTabLabFiles() { SlideTo(TabLabFiles); }
void TFMain::ShowActivityPage() { TabMain->setCurrentWidget(TabMenuSwitch); }
void TFMain::ShowLabEventsPage() { TabMain->setCurrentWidget(TabLabEvents); }

void TFMain::SlideTo(QWidget* page) {
  if (TabMain->currentWidget() == page) return;
  TabMain->setCurrentWidget(page);  // TabMainChange runs here, before the slide
  if (options_.slide.count() <= 0) return;
  auto* slide = new QPropertyAnimation(page, "pos", page);
  slide->setDuration(static_cast<int>(options_.slide.count()));
  slide->setStartValue(QPoint(TabMain->width(), 0));
  slide->setEndValue(QPoint(0, 0));
  slide->setEasingCurve(QEasingCurve::OutCubic);
  slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void TFMain::SetActivityBars(bool carBars) {
  PanelHorizontal->setVisible(!carBars);
  ToolBarCmd->setVisible(false);
  PanelVertical->setVisible(carBars);
}

void TFMain::PrepareBarsForLabEvents() {
  car_->ShowMenuPad(false, false);
  PanelHorizontal->show();
  ToolBarCmd->hide();
  PanelVertical->hide();
}

void TFMain::BtReloadClick() {
  if (!frmFirmware_) {
    FrmREST = std::make_unique<firmware::TFrmREST>();
    frmFirmware_ = CreateFirmwareWindow(*this, DMdatabase, *connectivity_, *FrmREST);
  }
  frmFirmware_->setWindowModality(Qt::ApplicationModal);
  frmFirmware_->show();
  frmFirmware_->raise();
  frmFirmware_->activateWindow();
}

void TFMain::IFaceEnable(bool enable) {
  const bool uiThread = QThread::currentThread() == thread();
  // A programmed-car run ends with the link: while it is still up, so the stop packet leaves.
  if (!enable && uiThread) labs_->EndProgCarRun();
  loop_->SetControlLoop(enable);
  session_->SendCmd = enable;
  if (uiThread) {
    ApplyEspState(enable);
  } else {
    // Until this runs, SendCmd may be up while EspState is not: drive packets wait for it.
    QMetaObject::invokeMethod(
        this,
        [this, enable] {
          if (!enable) labs_->EndProgCarRun();
          ApplyEspState(enable);
        },
        Qt::QueuedConnection);
  }
}

void TFMain::ApplyEspState(bool enable) {
  session_->EspState = enable ? link::ESP_IS_CONNECTED : link::ESP_IS_NOT_CONNECTED;
  LabelStatus->setText(enable ? kConnectedText : kDisconnectedText);
  linkIndicator_->SetConnected(enable);
}

void TFMain::RefreshKitLink() { IFaceEnable(connectivity_->IsKubrioConnection()); }

void TFMain::ConnectivityChanged(bool) { RefreshKitLink(); }

void TFMain::ShowUnavailableOnce(const QString& reason) {
  // Every status change would repeat it otherwise: one box, then the status tooltip.
  LabelStatus->setToolTip(reason);
  ToolBarCmd->setToolTip(reason);
  if (unavailableShown_) return;
  unavailableShown_ = true;
  ShowMessage(reason);
}

void TFMain::ShowMessage(const QString& text) { widgets::ShowMessage(this, text); }

bool TFMain::KitLinkGuard() {
  if (session_->SendCmd) return true;
  ShowMessage(kNoKitLinkText);
  return false;
}

void TFMain::ApplicationStateChanged(Qt::ApplicationState state) {
  switch (state) {
    case Qt::ApplicationActive:
      AppEventHandler(TAppEvent::BecameActive);
      break;
    case Qt::ApplicationInactive:
      AppEventHandler(TAppEvent::WillBecomeInactive);
      break;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
      AppEventHandler(TAppEvent::EnteredBackground);
      break;
  }
}

void TFMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
    // A key-up that goes to another window must never leave the car driving, and its press
    // must not act here later.
    car_->ReleaseAllInputs();
    keysDownHere_.clear();
  } else if (event->type() == QEvent::WindowStateChange) {
    if (windowState() & Qt::WindowMinimized) {
      AppEventHandler(TAppEvent::EnteredBackground);
    } else if (inBackground_ && isVisible()) {
      AppEventHandler(TAppEvent::WillEnterForeground);
    }
  }
}

void TFMain::hideEvent(QHideEvent* event) {
  QMainWindow::hideEvent(event);
  if (!closing_ && shownOnce_) AppEventHandler(TAppEvent::EnteredBackground);
}

void TFMain::AppEventHandler(TAppEvent event) {
  if (terminated_) return;
  switch (event) {
    case TAppEvent::WillBecomeInactive:
      // Another window took the focus: the user is still here, only the inputs are let go.
      car_->ReleaseAllInputs();
      return;
    case TAppEvent::EnteredBackground:
      if (inBackground_) return;
      inBackground_ = true;
      break;
    case TAppEvent::WillTerminate:
      terminated_ = true;
      break;
    case TAppEvent::BecameActive:
    case TAppEvent::WillEnterForeground:
      inBackground_ = false;
      if (!terminated_ && shownOnce_) RefreshKitLink();
      return;
  }
  LytCarExp->hide();
  LayoutAcel->hide();
  LytLabMotorVel->hide();
  car_->ReleaseAllInputs();
  // Labs stay open in the background; on quit every activity is left so the kit stops.
  const link::enKBrioContext m = session_->moduloAtivo;
  const bool keepLab = event != TAppEvent::WillTerminate &&
                       (link::KitSession::IsLabGroup(m) || m == link::KBRIO_LABPROG);
  if (!keepLab) LeaveActivity();
  IFaceEnable(false);
  if (event == TAppEvent::WillTerminate) FinishOnQuit();
}

void TFMain::FinishOnQuit() {
  // Leaving the activity has ended a programmed-car run already; the UI's queue is what is left.
  sender_->FlushBlocking();
}

bool TFMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle() &&
      (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    WindowKeyEvent(static_cast<const QKeyEvent*>(event));
    return false;  // the focus widget still gets it
  }
  if (watched == LVMenu && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        LVMenu->currentRow() >= 0) {
      LVMenuItemClickEx(LVMenu->currentRow());
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// Digit keys that no widget used: keyboard driving. A held key's repeats change nothing.
void TFMain::keyPressEvent(QKeyEvent* event) {
  if (repeatPress_ && event->key() == releasedKey_) {
    repeatPress_ = false;
    event->accept();
    return;
  }
  if (!event->isAutoRepeat() && car_->FormKeyDown(event)) {
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

// The releases act from here: whatever widget has the focus, and only for a key whose press came
// to this window too. The desktop's key repeat sends released-and-pressed pairs; they change
// nothing, also when they come unmarked: a release ends keyboard driving only when no press of
// the same key follows at once.
void TFMain::WindowKeyEvent(const QKeyEvent* event) {
  if (event->isAutoRepeat()) return;
  const int key = event->key();
  if (event->type() == QEvent::KeyPress) {
    repeatPress_ = keyRelease_->isActive() && key == releasedKey_;
    if (repeatPress_) keyRelease_->stop();
    keysDownHere_.insert(key);
    return;
  }
  if (keyRelease_->isActive() && key != releasedKey_) car_->KeyReleased();
  keyRelease_->stop();
  if (keysDownHere_.erase(key) > 0 && (key == Qt::Key_Delete || IsBackKey(key))) {
    FormKeyUp(key);
    return;
  }
  releasedKey_ = key;
  keyRelease_->start();
}

void TFMain::FormKeyUp(int key) {
  car_->KeyReleased();
  if (key == Qt::Key_Delete) labs_->DeleteKeyPressed();
  if (IsBackKey(key)) GoBack();
}

}  // namespace kubrio::shell
