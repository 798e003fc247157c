// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <atomic>
#include <thread>

#include "widgets/BusyOverlay.h"

using kubrio::widgets::BusyOverlay;

namespace {

// A small form with one focused edit, as a screen would be when a long operation starts.
struct Form {
  QWidget window;
  // Owned by `window` as its Qt parent, so it is never deleted here. `window` must stay declared
  // first, because the constructor passes its address to the edit.
  QLineEdit* edit;
  Form() : edit(new QLineEdit(&window)) {
    window.setObjectName(QStringLiteral("TestForm"));
    window.resize(404, 594);
    (new QVBoxLayout(&window))->addWidget(edit);
    window.show();
    window.activateWindow();
    edit->setFocus();
  }
  // The search is recursive. Comparing two results compares addresses and order, not just how many
  // objects there are.
  QList<QObject*> children() const { return window.findChildren<QObject*>(); }
};

}  // namespace

TEST(LoadingTest, ShowThenHideLeavesTheFormAsBefore) {
  Form form;
  const QList<QObject*> before = form.children();
  // `focusWidget()` gives the child that last took focus inside the window, so the check does not
  // depend on the desktop really activating the window.
  QWidget* focusBefore = form.window.focusWidget();

  BusyOverlay::show(&form.window, QStringLiteral("Verificando atualizações. Aguarde ..."));
  ASSERT_TRUE(BusyOverlay::isShown());
  auto* label = form.window.findChild<QLabel*>(QStringLiteral("LoadingLabel"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("Verificando atualizações. Aguarde ..."));
  EXPECT_EQ(form.window.focusWidget(), label);
  EXPECT_NE(form.window.findChild<QWidget*>(QStringLiteral("LoadingRect")), nullptr);
  EXPECT_NE(form.window.findChild<QWidget*>(QStringLiteral("LoadingIndicator")), nullptr);

  BusyOverlay::hide();
  EXPECT_FALSE(BusyOverlay::isShown());
  // The test turns no event loop after `hide()`, so overlay objects merely queued for deletion
  // would still be in this list.
  EXPECT_EQ(form.children(), before);
  EXPECT_EQ(form.window.focusWidget(), focusBefore);
}

TEST(LoadingTest, FadesAreLinearAndLastAFifthOfASecond) {
  Form form;
  BusyOverlay::show(&form.window, QStringLiteral("x"));
  const struct {
    const char* part;
    double opacity;
  } fades[] = {{"LoadingRect", 0.7}, {"LoadingLayout", 1.0}};
  for (const auto& f : fades) {
    SCOPED_TRACE(f.part);
    auto* widget = form.window.findChild<QWidget*>(QString::fromLatin1(f.part));
    ASSERT_NE(widget, nullptr);
    // The search starts at the effect, so the animation has to be a child of the effect it drives.
    auto* fade = widget->graphicsEffect()->findChild<QPropertyAnimation*>();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->duration(), 200);
    EXPECT_EQ(fade->easingCurve().type(), QEasingCurve::Linear);
    EXPECT_DOUBLE_EQ(fade->endValue().toDouble(), f.opacity);
    auto* effect = static_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    // Waiting turns the event loop, which is what moves the animation on. The 5000 ms is only a
    // ceiling for slow machines, far above the 200 ms fade.
    EXPECT_TRUE(QTest::qWaitFor([&] { return qFuzzyCompare(effect->opacity(), f.opacity); }, 5000))
        << effect->opacity();
  }
  BusyOverlay::hide();
}

TEST(LoadingTest, HideWithoutShowOrTwiceIsHarmless) {
  Form form;
  BusyOverlay::hide();
  BusyOverlay::show(&form.window, QStringLiteral("x"));
  BusyOverlay::hide();
  BusyOverlay::hide();
  EXPECT_FALSE(BusyOverlay::isShown());
  EXPECT_EQ(form.window.findChild<QLabel*>(QStringLiteral("LoadingLabel")), nullptr);
}

TEST(LoadingTest, LabelIsAHundredPixelsNarrowerThanTheForm) {
  Form form;
  for (int width : {250, 404, 900}) {
    SCOPED_TRACE(width);
    form.window.resize(width, 594);
    BusyOverlay::show(&form.window, QStringLiteral("x"));
    auto* label = form.window.findChild<QLabel*>(QStringLiteral("LoadingLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->width(), width - 100);
    EXPECT_EQ(form.window.findChild<QWidget*>(QStringLiteral("LoadingRect"))->size(),
              form.window.size());
    // The overlay follows a form resized while it is shown.
    form.window.resize(width + 50, 600);
    // The new width less the same 100: for 250 the form becomes 300 and the label 200. A visible
    // widget gets its resize event at once, so no wait is needed.
    EXPECT_EQ(label->width(), width - 50);
    // Ends this round's overlay, and `label` with it, so the next width is tested on a fresh
    // `show()`.
    BusyOverlay::hide();
  }
}

TEST(LoadingTest, FormClosedFirstTakesTheOverlayWithIt) {
  {
    Form form;
    BusyOverlay::show(&form.window, QStringLiteral("x"));
  }
  EXPECT_FALSE(BusyOverlay::isShown());
  // The form is already destroyed, so this call must cope with an overlay that went away without
  // `hide()`.
  BusyOverlay::hide();
}

TEST(LoadingTest, WorkerThreadShowsAndHidesOnTheUiThread) {
  Form form;
  // The handshake: 1 the worker has shown, 2 the UI thread lets it hide, 3 it has hidden.
  std::atomic<int> step{0};
  std::atomic<bool> shownSeen{false};
  std::thread worker([&] {
    BusyOverlay::show(&form.window, QStringLiteral("Verificando atualizações. Aguarde ..."));
    // Read straight after `show()` returns, so the overlay must already count as shown by then. It
    // is stored before `step` becomes 1, so the UI thread reads the finished value.
    shownSeen = BusyOverlay::isShown();
    step = 1;
    while (step != 2) std::this_thread::yield();
    BusyOverlay::hide();
    step = 3;
  });
  // The UI thread keeps handling events while it waits, so work the worker hands over to it can
  // run.
  EXPECT_TRUE(QTest::qWaitFor([&] { return step == 1; }, 5000));
  EXPECT_TRUE(shownSeen);
  auto* label = form.window.findChild<QLabel*>(QStringLiteral("LoadingLabel"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->thread(), form.window.thread());
  // From here the worker may remove the overlay, so `label` must not be used any more.
  step = 2;
  EXPECT_TRUE(QTest::qWaitFor([&] { return step == 3; }, 5000));
  // Joined only after step 3: a join blocks the event loop, which `hide()` may still need.
  worker.join();
  EXPECT_FALSE(BusyOverlay::isShown());
}
