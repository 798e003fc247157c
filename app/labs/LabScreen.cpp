// Placeholder until the lab pages land: keeps the shell building and linking.
#include "labs/LabScreen.h"

#include <QWidget>

namespace kubrio::labs {

struct LabScreen::Impl {
  QWidget* files = new QWidget;
  QWidget* events = new QWidget;
};

LabScreen::LabScreen(link::KitSession&, link::KitEndpoint&, const link::Timing&, LabShellHooks,
                     QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>()) {}
LabScreen::~LabScreen() = default;
QWidget* LabScreen::LabFilesPage() { return d->files; }
QWidget* LabScreen::LabEventsPage() { return d->events; }
void LabScreen::AttachDatabase(store::TDMdatabase*) {}
void LabScreen::OpenLabActivity(int) {}
void LabScreen::SetLabFileNaming(bool) {}
bool LabScreen::DeleteKeyPressed() { return false; }
void LabScreen::ExitLabs() {}
bool LabScreen::Busy() const { return false; }

}  // namespace kubrio::labs
