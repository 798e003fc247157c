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

#include "labs/LabScreen.h"
#include "labs/LabWidgets.h"
#include "labs/PlayProgress.h"
#include "labs/UndoBanner.h"
#include "labs/ProgCarRun.h"
#include "labs/ULabs.h"
#include "link/KitSession.h"
#include "store/LabStore.h"
#include "store/UFormDatabase.h"

namespace kubrio::labs {

enum TLVMngrAction : uint8_t { LVACT_NONE = 0, LVACT_DEL = 1 };

// A pending action on one list item: the Delete key deletes the armed event.
struct TLVMngr {
  QListWidget* LV = nullptr;
  int ItemIndex = 0;
  TLVMngrAction action = LVACT_NONE;
  int IDLabFile = 0;  // the file the armed position belongs to
};

struct LabScreen::Impl {
  Impl(LabScreen* q, link::KitSession& session, link::KitEndpoint& endpoint,
       const link::Timing& timing, LabShellHooks hooks);

  // Pages and lists (LabScreen.cpp).
  void BuildFilesPage();
  void BuildEventsPage();
  void OpenLabActivity(int labType);
  void SetLabFileNaming(bool on);
  void FillLabFilesList(int labType);
  void BtAddLabFileClick();
  void BtLabFileSaveClick();
  void LVLabFilesItemClickEx(int index);
  void LVLabFilesDeleteItem(int index);
  void PrepareLabEventsPage();
  void FillEventsList();
  void LVEventsItemClickEx(int index);
  void LVEventsItemClick();
  void LVEventsClick();
  void DeleteEvent(int index);
  void RenumberEvents();
  bool DeleteKeyPressed();

  // Export and import of lab files (LabFileTransfer.cpp).
  void BuildTransferControls(QWidget* nav);
  void ExportLabFile();
  void ImportLabFilesChosen();
  void ImportLabFiles(const QStringList& paths);
  // The TabLabFiles row behind list position `index`, by the list's ID order.
  std::optional<store::LabFile> FileAt(int index);

  // Player side.
  void SendAllLabEvents(uint32_t& tEvt);
  void UpdateBtLabPlay(bool state);
  void UpdateBtLabPlayLoop(bool state);
  void RctLabPlayOnceClick();
  void RctLabPlayLoopClick();
  void LVEventsButtonClick(int index);
  void LoadLabEvent(const store::TFDQuery& row);
  // `rows` are the list rows the steps come from, in order.
  void StartProgCarRun(TProgCarRun::StepSource source, std::vector<int> rows,
                       RunningTime time);
  void SetLabControlsEnabled(bool enabled);
  bool KitLinkGuard();
  // The running time of the open file, after every change of its events.
  void RefreshRunningTime();

  // Editor (EventEditor.cpp).
  QWidget* BuildBuzPanel();
  QWidget* BuildLedPanel();
  QWidget* BuildProgCarPanel();
  void BtEvtAddClick();
  void ResetEventEditor();
  void LoadEventEditor(int p);
  void CBBuzFreqClosePopup();
  void CBLedColorClosePopup();
  void ComboBoxPgCarMovimentoClosePopup();
  void TrackBarLabProgCarCurveClick();
  void TrackBarLabProgCarVelClick();
  void SaveBuzTime();
  void SaveLedFreq();
  void SaveLedTime();
  void SaveProgCarTime();
  void SaveEventDetail();
  QString BuildEventDetail() const;
  // Writes one column of the loaded event, refreshes its label and the summary.
  void WriteChange(std::string_view column, int value, QLabel* label = nullptr,
                   const QString& text = {});
  bool SpinWritable() const;
  void StartEditLock();
  QWidget* PanelOf(int labType) const;
  void ShowPanelOf(int labType);

  // Runs a handler, telling the user of any error.
  template <typename F>
  void Guarded(F&& f);
  bool NeedDatabase();

  LabScreen* q;
  link::KitSession& session;
  link::KitEndpoint& endpoint;
  link::Timing timing;
  LabShellHooks hooks;
  store::TDMdatabase* db = nullptr;
  std::unique_ptr<store::TFDQuery> FDQry;
  std::unique_ptr<store::TFDQuery> FDQryAux;
  std::unique_ptr<TLabs> Labs;
  TLVMngr LVMngr;
  std::unique_ptr<TProgCarRun> progRun;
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
  TRectButton* RctLabPlayOnce = nullptr;
  TRectButton* RctLabPlayLoop = nullptr;
  TRectButton* RctLabOut = nullptr;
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

void ShowLabMessage(const LabShellHooks& hooks, const QString& text);

template <typename T>
T* Named(T* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// Closes a query whatever happens in between.
struct QueryCloser {
  store::TFDQuery& q;
  ~QueryCloser() { q.Close(); }
};

template <typename F>
void LabScreen::Impl::Guarded(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    ShowLabMessage(hooks, QString::fromUtf8(e.what()));
  }
}

}  // namespace kubrio::labs
