// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace kubrio::widgets {

// Busy overlay: dims a whole form and shows a running indicator with a text. At most one overlay
// exists at a time. Both operations may be called from any thread: the work is done on the UI
// thread and the caller waits for it.
class BusyOverlay {
 public:
  BusyOverlay() = delete;

  static constexpr int kFadeMs = 200;
  static constexpr int kLabelInset = 100;  // the text label is this much narrower than the form
  static constexpr double kDimOpacity = 0.7;

  // Covers `Frm` with the overlay. A second Show replaces the overlay already shown.
  static void show(QWidget* Frm, const QString& msg);
  // Removes the overlay; harmless when none is shown.
  static void hide();
  static bool isShown();
};

}  // namespace kubrio::widgets
