#pragma once

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <chrono>
#include <memory>
#include <set>

#include "link/Connectivity.h"
#include "link/KitEndpoint.h"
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
class TKubConnectivity;
}  // namespace kubrio::link

namespace kubrio::car {
class CarScreen;
}
namespace kubrio::labs {
class LabScreen;
}
namespace kubrio::firmware {
class TFrmREST;
}
namespace kubrio::store {
class TDMdatabase;
class TFDQuery;
}  // namespace kubrio::store

namespace kubrio::shell {

class MenuPosition;

// The kit menu items, in list order.
enum enListBoxMenu : int {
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
struct TFMainOptions {
  link::KitAddress kit;
  link::Timing timing;
  // Null: NetworkManager, or the fixed network fixedSsid when that is set.
  std::unique_ptr<link::TConnectivity> platform;
  QString fixedSsid;
  std::chrono::milliseconds slide{250};  // page slide of ChangeTabMenu / ChangeTabLabFiles
  // Refresh the link once right after the first show (simulation: no window manager may ever
  // report the application active).
  bool refreshLinkAfterShow = false;
};

// The application events the main screen reacts to, mapped from the desktop's window and
// application states.
enum class TAppEvent {
  BecameActive,
  WillBecomeInactive,
  EnteredBackground,
  WillEnterForeground,
  WillTerminate,
};

// The main screen: a thin frame that owns the kit link (endpoint, paced sender, session, control
// loop, Wi-Fi monitor), hosts the car and lab pages and runs the menu and the navigation.
class TFMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit TFMain(TFMainOptions options, QWidget* parent = nullptr);
  ~TFMain() override;

  // The data module is created after the main screen; it is used from the first show on.
  void AttachDataModule(store::TDMdatabase* db) { DMdatabase = db; }

  // Menu and navigation.
  void BuildMenu();
  void LVMenuItemClickEx(int index);
  void GoBack();
  void LeaveActivity();
  void BtBackClick();
  void BtReloadClick();
  // The release of a key whose press also came to this window.
  void FormKeyUp(int key);

  // Page changes the pages ask for.
  void ChangeTabMenu();
  void ChangeTabLabFiles();
  void ShowActivityPage();
  void ShowLabEventsPage();
  void SetActivityBars(bool carBars);
  void PrepareBarsForLabEvents();

  // Kit link.
  void IFaceEnable(bool enable);
  // Reads whether the kit's network is joined and brings the link up or down to match.
  void RefreshKitLink();
  void ConnectivityChanged(bool AIsConnected);
  void AppEventHandler(TAppEvent event);

  // The message box; and the kit-link guard: true when the link is up, else the refusal text.
  void ShowMessage(const QString& text);
  bool KitLinkGuard();

  link::KitSession& Session() { return *session_; }
  link::ControlLoop& Loop() { return *loop_; }
  link::PacedSender& Sender() { return *sender_; }
  link::KitEndpoint& UDPSrv() { return *udpSrv_; }
  link::TKubConnectivity& FConnectivity() { return *connectivity_; }
  car::CarScreen& CarSide() { return *car_; }
  labs::LabScreen& LabSide() { return *labs_; }
  QWidget* CurrentPage() const;
  QDialog* FirmwareWindow() const { return frmFirmware_; }

 signals:
  // The first show has finished (menu built, version shown).
  void Shown();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  void FormClose();
  void InitData();
  void BuildForm();
  void TabMainChange(int index);
  void FocusFirstControl(QWidget* page);
  void SlideTo(QWidget* page);
  void ApplyEspState(bool enable);
  void ApplicationStateChanged(Qt::ApplicationState state);
  void ShowUnavailableOnce(const QString& reason);
  void FinishOnQuit();
  void WindowKeyEvent(const QKeyEvent* event);

  TFMainOptions options_;
  std::unique_ptr<link::KitEndpoint> udpSrv_;
  std::unique_ptr<link::PacedSender> sender_;
  std::unique_ptr<link::KitSession> session_;
  std::unique_ptr<link::ControlLoop> loop_;
  std::unique_ptr<link::TKubConnectivity> connectivity_;
  std::unique_ptr<car::CarScreen> car_;
  std::unique_ptr<labs::LabScreen> labs_;
  store::TDMdatabase* DMdatabase = nullptr;
  std::unique_ptr<store::TFDQuery> FDQry;
  std::unique_ptr<store::TFDQuery> FDQryAux;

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
  std::unique_ptr<firmware::TFrmREST> FrmREST;
};

}  // namespace kubrio::shell
