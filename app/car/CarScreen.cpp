// Placeholder until the car screens land: keeps the shell building and linking.
#include "car/CarScreen.h"

#include <QWidget>

#include "link/KitSession.h"

namespace kubrio::car {

struct CarScreen::Impl {
  link::KitSession& session;
  QWidget* page = new QWidget;
  QWidget* pad = new QWidget;
  QWidget* exp = new QWidget;
  QWidget* motor = new QWidget;
};

CarScreen::CarScreen(link::KitSession& session, link::KitEndpoint&, const link::Timing&,
                     CarShellHooks, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(Impl{session})) {
  d->page->setObjectName(QStringLiteral("LytMenuSwitchMain"));
  d->pad->setObjectName(QStringLiteral("LayoutAcel"));
  d->exp->setObjectName(QStringLiteral("LytCarExp"));
  d->motor->setObjectName(QStringLiteral("LytLabMotorVel"));
}
CarScreen::~CarScreen() = default;
QWidget* CarScreen::ActivityPage() { return d->page; }
QWidget* CarScreen::PadArea() { return d->pad; }
QWidget* CarScreen::ExplorerArea() { return d->exp; }
QWidget* CarScreen::MotorSpeedArea() { return d->motor; }
void CarScreen::PrepareForEntry() {}
void CarScreen::LoadCar(int) {}
void CarScreen::LoadLabMotor() {}
void CarScreen::ShowMenuPad(bool, bool) {}
void CarScreen::UpdateCarStartRows() {}
void CarScreen::ActivityPageShown() {}
void CarScreen::RestoreAfterLeave() {}
void CarScreen::NewCarForLab() {}
void CarScreen::ExitCar() {}
TCar* CarScreen::Car() const { return nullptr; }
bool CarScreen::FormKeyDown(QKeyEvent*) { return false; }
void CarScreen::KeyReleased() { d->session.KeyCarMove = 0; }
void CarScreen::ReleaseAllInputs() { d->session.KeyCarMove = 0; }
void CarScreen::SetCarCtrlTouch(bool en) { d->session.CarCtrlTouch = en; }

}  // namespace kubrio::car
