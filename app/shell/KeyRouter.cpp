// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/KeyRouter.h"

namespace kubrio::shell {

// When no press of the same key stops the timer within repeatWindow, the held release was real and
// its timeout announces it.
KeyRouter::KeyRouter(std::chrono::milliseconds repeatWindow, QObject* parent) : QObject(parent) {
  heldRelease_.setSingleShot(true);
  heldRelease_.setInterval(repeatWindow);
  connect(&heldRelease_, &QTimer::timeout, this, &KeyRouter::keyReleased);
}

// Escape stands for the hardware Back key of a phone.
bool KeyRouter::isBackKey(int key) { return key == Qt::Key_Escape || key == Qt::Key_Back; }

void KeyRouter::windowKey(bool press, int key, bool autoRepeat) {
  if (autoRepeat) return;
  if (press) {
    // With 30 ms, a release of a key and its press 5 ms later make a repeat: the timer stops and
    // keyReleased is never emitted for that pair.
    repeatPress_ = heldRelease_.isActive() && key == releasedKey_;
    if (repeatPress_) heldRelease_.stop();
    keysDownHere_.insert(key);
    return;
  }
  // Another key's release: the one held back was real.
  if (heldRelease_.isActive() && key != releasedKey_) emit keyReleased();
  heldRelease_.stop();
  // erase() stands first so that every release clears its key. Back and Delete act at once,
  // without being held.
  if (keysDownHere_.erase(key) > 0 && (key == Qt::Key_Delete || isBackKey(key))) {
    emit keyReleased();
    if (key == Qt::Key_Delete) emit deleteReleased();
    if (isBackKey(key)) emit backReleased();
    return;
  }
  releasedKey_ = key;
  heldRelease_.start();
}

KeyRouter::Press KeyRouter::unusedPress(int key, bool autoRepeat) {
  // The mark is used up by the first call, so one pair gives one Repeat.
  if (repeatPress_ && key == releasedKey_) {
    repeatPress_ = false;
    return Press::Repeat;
  }
  return autoRepeat ? Press::AutoRepeated : Press::New;
}

void KeyRouter::windowDeactivated() { keysDownHere_.clear(); }

}  // namespace kubrio::shell
