// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <chrono>
#include <memory>

#include "link/KitEndpoint.h"
#include "link/NetworkBackend.h"
#include "link/Timing.h"
#include "widgets/LinkIndicator.h"

class QFrame;
class QLabel;
class QListWidget;
class QStackedWidget;
class QToolButton;
class QWidget;

namespace kubrio::link {
class ControlLoop;
class KitLink;
class KitSession;
class PacedSender;
class WifiMonitor;
}  // namespace kubrio::link

namespace kubrio::car {
class CarActivityPage;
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

class KeyRouter;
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

// Translated where used.
inline const auto& kNoKitLinkText = widgets::LinkIndicator::kNoLinkText;
// One spelling for the menu's bar and the pages' indicator.
inline const auto& kConnectedText = widgets::LinkIndicator::kConnectedText;
inline const auto& kDisconnectedText = widgets::LinkIndicator::kDisconnectedText;

// How the main screen behaves; tests turn the slide off.
struct MainWindowOptions {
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

// The main screen: the frame, the page stack and the navigation. It drives the kit link and reads
// the data module that main() made; it hosts the car and lab pages.
class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // db may be null: the pages then say that the library cannot be opened.
  MainWindow(link::KitLink& link, store::DataModule* db, MainWindowOptions options = {},
             QWidget* parent = nullptr);
  ~MainWindow() override;

  // Menu and navigation.
  void buildMenu();
  void openMenuEntry(int index);
  void goBack();
  void leaveActivity();
  void openFirmwareWindow();

  // Page changes the pages ask for.
  void changeTabMenu();
  void changeTabLabFiles();
  void showActivityPage();
  void showLabEventsPage();
  void setActivityBars(bool carBars);
  void prepareBarsForLabEvents();

  // Kit link.
  void enableKitLink(bool enable);
  // Reads whether the kit's network is joined and brings the link up or down to match.
  void refreshKitLink();
  void connectivityChanged(bool connected);
  void appEventHandler(AppEvent event);

  // The message box; and the kit-link guard: true when the link is up, else the refusal text.
  void showMessage(const QString& text);
  bool kitLinkGuard();

  link::KitSession& session();
  link::ControlLoop& loop();
  link::PacedSender& sender();
  link::KitEndpoint& udpSrv();
  link::WifiMonitor& connectivity();
  // The pages off the menu are built on first use: the menu shows without them.
  car::CarActivityPage& carPage();
  labs::LabFilesPage& labFiles();
  labs::LabEventsPage& labEvents();
  QWidget* currentPage() const;
  QDialog* firmwareWindow() const { return firmwareWindow_; }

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
  void buildWindow();
  void onFirstShow();
  void formClose();
  void initData();
  // initData, once: after the first paint, or when a lab page is wanted before it.
  void ensureData();
  void buildForm();
  void buildCarPage();
  void buildLabPages();
  void onPageChanged(int index);
  void focusFirstControl(QWidget* page);
  void slideTo(QWidget* page);
  void applicationStateChanged(Qt::ApplicationState state);
  void showUnavailableOnce(const QString& reason);
  void finishOnQuit();
  static QByteArray savedGeometry();
  void keepGeometry();
  void windowKeyEvent(const QKeyEvent* event);

  MainWindowOptions options_;
  link::KitLink& link_;
  // The pages, in TabMenuSwitch, TabLabFiles and TabLabEvents; null until first used.
  QPointer<car::CarActivityPage> car_;
  labs::LabFilesPage* labFiles_ = nullptr;
  labs::LabEventsPage* labEvents_ = nullptr;
  store::DataModule* db_ = nullptr;

  bool shownOnce_ = false;
  bool dataReady_ = false;  // initData has run: lab pages built from now on get the library
  bool dataDue_ = false;    // shown, waiting for the first paint to open the library
  bool inBackground_ = false;
  bool closing_ = false;
  bool terminated_ = false;
  bool unavailableShown_ = false;
  KeyRouter* keys_ = nullptr;  // Back, Delete, the end of keyboard driving, held-key repeats

  // The frame's widgets, each with the objectName it carries.
  QWidget* mainArea_ = nullptr;                      // LayoutMain
  QFrame* topPanel_ = nullptr;                       // PanelHorizontal
  QToolButton* backButton_ = nullptr;                // BtBack
  QLabel* topAddressLabel_ = nullptr;                // LabelHorizontal
  QLabel* versionLabel_ = nullptr;                   // LbVersionInfo
  QToolButton* firmwareButton_ = nullptr;            // BtReload
  QToolButton* settingsButton_ = nullptr;            // BtSettings
  QFrame* statusBar_ = nullptr;                      // ToolBarCmd
  QLabel* statusLabel_ = nullptr;                    // LabelStatus
  widgets::LinkIndicator* linkIndicator_ = nullptr;  // the link on every page but the menu
  QFrame* sidePanel_ = nullptr;                      // PanelVertical
  QLabel* sideAddressLabel_ = nullptr;               // LabelVertical
  QToolButton* sideBackButton_ = nullptr;            // BtBack2
  QStackedWidget* pages_ = nullptr;                  // TabMain
  QWidget* menuPage_ = nullptr;                      // TabMenu
  QWidget* carSlot_ = nullptr;                       // TabMenuSwitch
  QWidget* labFilesSlot_ = nullptr;                  // TabLabFiles
  QWidget* labEventsSlot_ = nullptr;                 // TabLabEvents
  QListWidget* menuList_ = nullptr;                  // LVMenu
  std::unique_ptr<MenuPosition> menuPosition_;
  QWidget* messagePanel_ = nullptr;  // LayoutMessage
  QPointer<QDialog> firmwareWindow_;
  std::unique_ptr<firmware::RestClient> rest_;
};

}  // namespace kubrio::shell
