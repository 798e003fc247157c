// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <set>

namespace kubrio::shell {

// Where the main window's keys go: the releases of Back (Escape) and Delete, the end of keyboard
// driving, and which presses reach the number keys. A key counts only when both its press and
// its release came to the window: a release whose press closed a dialog, or went to another
// window, does nothing here. A held key's repeats change nothing, whether the desktop marks them
// as auto-repeated or, as X11 without detectable auto-repeat does, sends them as a plain release
// followed at once by a plain press: such a release is held back for a moment (repeatWindow),
// and is dropped when the press of the same key follows within it.
class KeyRouter : public QObject {
  Q_OBJECT
 public:
  explicit KeyRouter(std::chrono::milliseconds repeatWindow = std::chrono::milliseconds(30),
                     QObject* parent = nullptr);

  // Every key event that comes to the window, before any widget sees it.
  void windowKey(bool press, int key, bool autoRepeat);

  // A press that no widget used.
  enum class Press {
    Repeat,        // the press of a plain repeat pair: taken, and it changes nothing
    AutoRepeated,  // marked as a repeat: left to the window, it changes nothing
    New,           // a new press: the number keys may drive
  };
  Press unusedPress(int key, bool autoRepeat);

  // The window lost the keyboard: no key down now may act on its release.
  void windowDeactivated();

  static bool isBackKey(int key);

 signals:
  // A key went up: keyboard driving ends, whichever key it was.
  void keyReleased();
  // After keyReleased, for a key pressed and released on this window.
  void backReleased();
  void deleteReleased();

 private:
  std::set<int> keysDownHere_;
  QTimer heldRelease_;
  int releasedKey_ = 0;
  bool repeatPress_ = false;
};

}  // namespace kubrio::shell
