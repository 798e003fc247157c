#pragma once

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <chrono>
#include <memory>
#include <set>

#include "link/KitEndpoint.h"
#include "link/NetworkBackend.h"
#include "link/Timing.h"
#include "widgets/LinkIndicator.h"

class QFrame;
class QLabel;
class QListWidget;
class QStackedWidget;
class QTimer;
class QToolButton;
class QWidget;

namespace kubrio::link {
class ControlLoop;
class KitSession;
class PacedSender;
class WifiMonitor;
}  // namespace kubrio::link

namespace kubrio::car {
class CarScreen;
}
namespace kubrio::labs {
class LabFilesPage;
class LabEventsPage;
}  // namespace kubrio::labs
namespace kubrio::firmware {
class RestClient;
}
namespace kubrio::store {
class DataModule;
}

namespace kubrio::shell {

class MenuPosition;

// The kit menu items, in list order.
enum MenuEntry : int {
  EXPLORADOR = 0,
  INTELIGENTE,
  SUMO,
  INFRARED,
  LDR,
  LAB_MOTOR,
  LAB_BUZZER,
  LAB_LED,
  LAB_PROG,
  kMenuItemCount
};

inline const QString kNoKitLinkText = QStringLiteral("Conecte-se em seu Kubrio primeiro!");
// One spelling for the menu's bar and the pages' indicator.
inline const QString& kConnectedText = widgets::LinkIndicator::kConnectedText;
inline const QString& kDisconnectedText = widgets::LinkIndicator::kDisconnectedText;

// What the main screen is built with. Tests give a loopback kit, scaled timing, no slide and a
// network backend of their own.
struct MainWindowOptions {
  link::KitAddress kit;
  link::Timing timing;
  // Null: NetworkManager, or the fixed network fixedSsid when that is set.
  std::unique_ptr<link::NetworkBackend> platform;
  QString fixedSsid;
  std::chrono::milliseconds slide{250};  // page slide of changeTabMenu / changeTabLabFiles
  // Refresh the link once right after the first show (simulation: no window manager may ever
  // report the application active).
  bool refreshLinkAfterShow = false;
};

// The application events the main screen reacts to, mapped from the desktop's window and
// application states.
enum class AppEvent {
  BecameActive,
  WillBecomeInactive,
  EnteredBackground,
  WillEnterForeground,
  WillTerminate,
};

// The main screen: a thin frame that owns the kit link (endpoint, paced sender, session, control
// loop, Wi-Fi monitor), hosts the car and lab pages and runs the menu and the navigation.
class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(MainWindowOptions options, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The data module is created after the main screen; it is used from the first show on.
  void attachDataModule(store::DataModule* db) { DMdatabase = db; }

  // Menu and navigation.
  void buildMenu();
  void lvMenuItemClickEx(int index);
  void goBack();
  void leaveActivity();
  void btBackClick();
  void btReloadClick();
  // The release of a key whose press also came to this window.
  void formKeyUp(int key);

  // Page changes the pages ask for.
  void changeTabMenu();
  void changeTabLabFiles();
  void showActivityPage();
  void showLabEventsPage();
  void setActivityBars(bool carBars);
  void prepareBarsForLabEvents();

  // Kit link.
  void iFaceEnable(bool enable);
  // Reads whether the kit's network is joined and brings the link up or down to match.
  void refreshKitLink();
  void connectivityChanged(bool AIsConnected);
  void appEventHandler(AppEvent event);

  // The message box; and the kit-link guard: true when the link is up, else the refusal text.
  void showMessage(const QString& text);
  bool kitLinkGuard();

  link::KitSession& session() { return *session_; }
  link::ControlLoop& loop() { return *loop_; }
  link::PacedSender& Sender() { return *sender_; }
  link::KitEndpoint& udpSrv() { return *udpSrv_; }
  link::WifiMonitor& connectivity() { return *connectivity_; }
  car::CarScreen& carSide() { return *car_; }
  labs::LabEventsPage& labEvents() { return *labEvents_; }
  QWidget* currentPage() const;
  QDialog* FirmwareWindow() const { return frmFirmware_; }

 signals:
  // The first show has finished (menu built, version shown).
  void shown();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void formCreate();
  void formShow();
  void formClose();
  void initData();
  void buildForm();
  void tabMainChange(int index);
  void focusFirstControl(QWidget* page);
  void slideTo(QWidget* page);
  void applyEspState(bool enable);
  void applicationStateChanged(Qt::ApplicationState state);
  void showUnavailableOnce(const QString& reason);
  void finishOnQuit();
  void windowKeyEvent(const QKeyEvent* event);

  MainWindowOptions options_;
  std::unique_ptr<link::KitEndpoint> udpSrv_;
  std::unique_ptr<link::PacedSender> sender_;
  std::unique_ptr<link::KitSession> session_;
  std::unique_ptr<link::ControlLoop> loop_;
  std::unique_ptr<link::WifiMonitor> connectivity_;
  std::unique_ptr<car::CarScreen> car_;
  // Widgets of TabLabFiles and TabLabEvents, deleted before the session they use.
  labs::LabFilesPage* labFiles_ = nullptr;
  labs::LabEventsPage* labEvents_ = nullptr;
  store::DataModule* DMdatabase = nullptr;

  bool shownOnce_ = false;
  bool inBackground_ = false;
  bool closing_ = false;
  bool terminated_ = false;
  bool unavailableShown_ = false;
  // Keys pressed while this window had the keyboard and not yet released: only their releases
  // act here, never one whose press closed a dialog or went to another window.
  std::set<int> keysDownHere_;
  // A key release held back for a moment: X11 without detectable auto-repeat hands a held key's
  // repeats over as a release and a press that Qt does not always mark as auto-repeated.
  QTimer* keyRelease_ = nullptr;
  int releasedKey_ = 0;
  bool repeatPress_ = false;

  QWidget* LayoutMain = nullptr;
  QFrame* PanelHorizontal = nullptr;
  QToolButton* BtBack = nullptr;
  QLabel* LabelHorizontal = nullptr;
  QLabel* LbVersionInfo = nullptr;
  QToolButton* BtReload = nullptr;
  QToolButton* BtSettings = nullptr;
  QFrame* ToolBarCmd = nullptr;
  QLabel* LabelStatus = nullptr;
  widgets::LinkIndicator* linkIndicator_ = nullptr;  // the link on every page but the menu
  QFrame* PanelVertical = nullptr;
  QLabel* LabelVertical = nullptr;
  QToolButton* BtBack2 = nullptr;
  QWidget* LayoutAcel = nullptr;
  QWidget* LytCarExp = nullptr;
  QWidget* LytLabMotorVel = nullptr;
  QStackedWidget* TabMain = nullptr;
  QWidget* TabMenu = nullptr;
  QWidget* TabMenuSwitch = nullptr;
  QWidget* TabLabFiles = nullptr;
  QWidget* TabLabEvents = nullptr;
  QListWidget* LVMenu = nullptr;
  std::unique_ptr<MenuPosition> menuPosition_;
  QWidget* LayoutMessage = nullptr;
  QPointer<QDialog> frmFirmware_;
  std::unique_ptr<firmware::RestClient> FrmREST;
};

}  // namespace kubrio::shell
