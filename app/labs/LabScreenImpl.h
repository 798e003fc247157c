#pragma once

// Private to the lab screen: its widgets, state and handlers, split between LabScreen.cpp
// (pages, lists, player) and EventEditor.cpp (the editor panels).

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

#include "labs/LabPlayer.h"
#include "labs/LabScreen.h"
#include "labs/LabWidgets.h"
#include "labs/PlayProgress.h"
#include "labs/ProgrammedCarRun.h"
#include "labs/UndoBanner.h"
#include "link/KitSession.h"
#include "store/DataModule.h"
#include "store/LabStore.h"

namespace kubrio::labs {

enum ListAction : uint8_t { LVACT_NONE = 0, LVACT_DEL = 1 };

// A pending action on one list item: the Delete key deletes the armed event.
struct PendingListAction {
  QListWidget* LV = nullptr;
  int ItemIndex = 0;
  ListAction action = LVACT_NONE;
  int IDLabFile = 0;  // the file the armed position belongs to
};

struct LabScreen::Impl {
  Impl(LabScreen* q, link::KitSession& session, link::KitEndpoint& endpoint,
       const link::Timing& timing, LabShellHooks hooks);

  // Pages and lists (LabScreen.cpp).
  void buildFilesPage();
  void buildEventsPage();
  void openLabActivity(int labType);
  void setLabFileNaming(bool on);
  void fillLabFilesList(int labType);
  void btAddLabFileClick();
  void btLabFileSaveClick();
  void lvLabFilesItemClickEx(int index);
  void lvLabFilesDeleteItem(int index);
  void prepareLabEventsPage();
  void fillEventsList();
  void lvEventsItemClickEx(int index);
  void lvEventsItemClick();
  void lvEventsClick();
  void deleteEvent(int index);
  void renumberEvents();
  bool deleteKeyPressed();

  // Export and import of lab files (LabFileTransfer.cpp).
  void buildTransferControls(QWidget* nav);
  void exportLabFile();
  void importLabFilesChosen();
  void importLabFiles(const QStringList& paths);
  // The TabLabFiles row behind list position `index`, by the list's ID order.
  std::optional<store::LabFile> fileAt(int index);

  // Player side.
  void sendAllLabEvents(uint32_t& tEvt);
  void updateBtLabPlay(bool state);
  void updateBtLabPlayLoop(bool state);
  void rctLabPlayOnceClick();
  void rctLabPlayLoopClick();
  void lvEventsButtonClick(int index);
  void loadLabEvent(const store::TableCursor& row);
  // `rows` are the list rows the steps come from, in order.
  void startProgCarRun(ProgrammedCarRun::StepSource source, std::vector<int> rows,
                       RunningTime time);
  void setLabControlsEnabled(bool enabled);
  bool kitLinkGuard();
  // The running time of the open file, after every change of its events.
  void refreshRunningTime();

  // Editor (EventEditor.cpp).
  QWidget* buildBuzPanel();
  QWidget* buildLedPanel();
  QWidget* buildProgCarPanel();
  void btEvtAddClick();
  void resetEventEditor();
  void loadEventEditor(int p);
  void cbBuzFreqClosePopup();
  void cbLedColorClosePopup();
  void comboBoxPgCarMovimentoClosePopup();
  void trackBarLabProgCarCurveClick();
  void trackBarLabProgCarVelClick();
  void saveBuzTime();
  void saveLedFreq();
  void saveLedTime();
  void saveProgCarTime();
  void saveEventDetail();
  QString buildEventDetail() const;
  // Writes one column of the loaded event, refreshes its label and the summary.
  void writeChange(std::string_view column, int value, QLabel* label = nullptr,
                   const QString& text = {});
  bool spinWritable() const;
  void startEditLock();
  QWidget* panelOf(int labType) const;
  void showPanelOf(int labType);

  // Runs a handler, telling the user of any error.
  template <typename F>
  void guarded(F&& f);
  bool needDatabase();

  LabScreen* q;
  link::KitSession& session;
  link::KitEndpoint& endpoint;
  link::Timing timing;
  LabShellHooks hooks;
  store::DataModule* db = nullptr;
  std::unique_ptr<store::TableCursor> dQry_;
  std::unique_ptr<store::TableCursor> dQryAux_;
  std::unique_ptr<LabPlayer> Labs;
  PendingListAction LVMngr;
  std::unique_ptr<ProgrammedCarRun> progRun;
  QTimer ownLock;                // the edit lock when the frame gives none
  bool settingControls = false;  // program changes of sliders are no user clicks

  QPointer<QWidget> filesPage;
  QPointer<QWidget> eventsPage;
  QWidget* LayoutLabFile = nullptr;
  QLabel* TxtLabFiles = nullptr;
  QLineEdit* EdLabFileName = nullptr;
  QPushButton* BtLabFileSave = nullptr;
  QWidget* LayoutLabFilesNav = nullptr;
  QListWidget* LVLabFiles = nullptr;
  QPushButton* BtAddLabFile = nullptr;
  QPushButton* BtLabFileExport = nullptr;
  QPushButton* BtLabFileImport = nullptr;

  QWidget* LytEvtBuzSettings = nullptr;
  QSpinBox* SBBuzTime = nullptr;
  QLabel* LbBuzTimeVal = nullptr;
  QComboBox* CBBuzFreq = nullptr;
  QLabel* LbBuzFreqVal = nullptr;
  QWidget* LytEvtLedSettings = nullptr;
  QComboBox* CBLedColor = nullptr;
  QSpinBox* SBLedTime = nullptr;
  QLabel* LbLedTimeVal = nullptr;
  QSpinBox* SBLedFreq = nullptr;
  QLabel* LbLedFreqVal = nullptr;
  QWidget* LytEvtProGCarSettings = nullptr;
  QComboBox* ComboBoxPgCarMovimento = nullptr;
  QSpinBox* SpinBoxPgCarTempo = nullptr;
  QLabel* LabelPgCarTempo = nullptr;
  QSlider* TrackBarLabProgCarCurve = nullptr;
  QSlider* TrackBarLabProgCarVel = nullptr;

  QWidget* GPLPlayEvts = nullptr;
  RectButton* RctLabPlayOnce = nullptr;
  RectButton* RctLabPlayLoop = nullptr;
  RectButton* RctLabOut = nullptr;
  QWidget* LytEvents = nullptr;
  QListWidget* LVEvents = nullptr;
  QPushButton* BtEvtAdd = nullptr;
  QLabel* LbLabDuration = nullptr;
  QPushButton* BtLabStop = nullptr;  // ends a programmed-car run
  PlayProgress* progress = nullptr;
  // "Evento excluído — Desfazer", "Arquivo excluído — Desfazer"; a few seconds, scaled in tests.
  UndoBanner* eventUndo = nullptr;
  UndoBanner* fileUndo = nullptr;
  QPushButton* BtLabFileDelete = nullptr;
  int playRow = -1;  // the row whose "Play" started a single step
};

inline constexpr char kNoLinkText[] = "Conecte-se em seu Kubrio primeiro!";
inline constexpr char kCannotCreateText[] = "Não foi possível criar arquivo.";
inline constexpr char kNoDatabaseText[] = "Banco de dados indisponível.";

}  // namespace kubrio::labs

namespace kubrio::labs {

void showLabMessage(const LabShellHooks& hooks, const QString& text);

template <typename T>
T* named(T* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// Closes a query whatever happens in between.
struct QueryCloser {
  store::TableCursor& q;
  ~QueryCloser() { q.close(); }
};

template <typename F>
void LabScreen::Impl::guarded(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    showLabMessage(hooks, QString::fromUtf8(e.what()));
  }
}

}  // namespace kubrio::labs
