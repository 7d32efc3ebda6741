/*
 * Drives a RootControl through the fixture's simulated native window, which turns pointer moves,
 * presses, releases, wheel turns and capture loss into messages. A simulated clock, moved forward
 * by system.advance, times double-clicks and wheel gestures. Probe controls log each event they
 * get as a name:event string, giving the button index and control-local point for presses and
 * releases and the phase number for wheel events; takeLog returns the log and empties it. The
 * tests cover capture, click and double-click rules, hover, the mouse and message hooks, focus,
 * wheel gestures and their timer, modifier flags, repainting and relayout.
 */
#include <algorithm>

#include "GuiFixture.h"
#include "gui/RootControl.h"
#include "gui/Timer.h"
#include "gui/native/WindowMessageHook.h"

namespace gui::test {
namespace {

class RootControlTest : public GuiFixture {};

TEST_F(RootControlTest, PressReleasedOutsideGoesToCapturedControlWithoutClick) {
    // The probe covers x 10..50 and y 10..30, and logged points are local to it, so the window
    // point (150, 80) is logged as 140,70.
    Probe* button = probe("button", {10, 10, 50, 30});
    window().moveMouse(20, 20);
    window().pressButton(0, 20, 20);
    EXPECT_EQ(root().captureControl(), button);
    EXPECT_TRUE(window().hasCapture());
    window().moveMouse(150, 80, native::ButtonLeft);
    takeLog();
    window().releaseButton(0, 150, 80);
    // With the capture gone the pointer is known to be elsewhere: the button is left at once.
    EXPECT_EQ(takeLog(), (Log{"button:up0@140,70", "button:exit"}));
    EXPECT_EQ(root().captureControl(), nullptr);
    EXPECT_FALSE(window().hasCapture());

    system.advance(600);  // no double-click with the first press
    window().moveMouse(20, 20);
    window().click(20, 20);
    EXPECT_EQ(takeLog(), (Log{"button:enter", "button:down0@10,10", "button:up0@10,10", "button:click"}));
}

TEST_F(RootControlTest, DoubleClickGivesOneClickAndOneDoubleClick) {
    probe("b", {10, 10, 50, 30});
    window().moveMouse(20, 20);
    takeLog();
    // Two clicks 100 ms and one pixel apart: the second press is reported as a double-click
    // instead of a click, giving one of each.
    window().click(20, 20);
    system.advance(100);
    window().click(21, 20);
    const Log events = takeLog();
    EXPECT_EQ(std::count(events.begin(), events.end(), "b:click"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "b:double"), 1);

    // A third press is a single press again; a slow second press is no double-click.
    window().click(21, 20);
    system.advance(600);
    window().click(21, 20);
    const Log later = takeLog();
    EXPECT_EQ(std::count(later.begin(), later.end(), "b:click"), 2);
    EXPECT_EQ(std::count(later.begin(), later.end(), "b:double"), 0);
}

TEST_F(RootControlTest, DoubleClickRespectsDistanceAndCanBeDisabled) {
    Probe* b = probe("b", {10, 10, 150, 30});
    window().moveMouse(20, 20);
    window().click(20, 20);
    window().click(30, 20);  // too far for a double-click
    EXPECT_FALSE(b->lastFlags & Control::DoubleClick);
    // With double-clicks disabled, the press still carries the DoubleClick flag but is delivered
    // as a plain click, so all three presses count as clicks and none as a double.
    b->doubleClickEnabled = false;
    window().click(30, 20);
    EXPECT_TRUE(b->lastFlags & Control::DoubleClick);
    const Log events = takeLog();
    EXPECT_EQ(std::count(events.begin(), events.end(), "b:double"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "b:click"), 3);
}

TEST_F(RootControlTest, RightButtonPressGivesRightClickAndNoCapture) {
    probe("b", {10, 10, 50, 30});
    window().moveMouse(20, 20);
    takeLog();
    // Button 1 is logged as down1 and up1, ends in a rightclick, and takes no capture.
    window().click(20, 20, 0, native::RightButton);
    EXPECT_EQ(takeLog(), (Log{"b:down1@10,10", "b:up1@10,10", "b:rightclick"}));
    EXPECT_EQ(root().captureControl(), nullptr);
}

TEST_F(RootControlTest, CaptureLossEndsThePressWithoutClick) {
    Probe* b = probe("b", {10, 10, 50, 30});
    window().moveMouse(20, 20);
    window().pressButton(0, 20, 20);
    takeLog();
    // Capture loss sends a release at the point -1,-1 and clears the root's capture, its
    // held-button state and the probe's capture state.
    window().loseCapture();
    EXPECT_EQ(takeLog(), (Log{"b:up0@-1,-1"}));
    EXPECT_EQ(root().captureControl(), nullptr);
    EXPECT_FALSE(root().isButtonHeld());
    EXPECT_EQ(b->captureState(), Control::NoCapture);
    // The release that follows reaches the control as a plain release.
    window().releaseButton(0, 20, 20);
    EXPECT_EQ(takeLog(), (Log{"b:up0@10,10"}));
}

TEST_F(RootControlTest, DestroyingCapturedControlReleasesCapture) {
    Probe* b = probe("b", {10, 10, 50, 30});
    window().moveMouse(20, 20);
    window().pressButton(0, 20, 20);
    // Deleting the probe mid-press hands events back to the root and gives up the native capture,
    // so the later release has only the root to reach.
    delete b;
    EXPECT_EQ(root().captureControl(), nullptr);
    EXPECT_EQ(root().eventTarget(), &root());
    EXPECT_FALSE(window().hasCapture());
    window().releaseButton(0, 20, 20);  // reaches the root, no crash
}

TEST_F(RootControlTest, HoverEntersAndExitsAlongThePointer) {
    Probe* a = probe("a", {0, 0, 50, 50});
    // inner's bounds are relative to a, so it covers window x and y 10..20.
    Probe* inner = probe("inner", {10, 10, 20, 20}, a);
    Probe* b = probe("b", {60, 0, 100, 50});
    window().moveMouse(5, 5);
    window().moveMouse(15, 15);
    window().moveMouse(70, 10);
    // Enters run outermost first and exits innermost first, and the hover target is cleared at
    // every level of the old path.
    EXPECT_EQ(takeLog(), (Log{"a:enter", "inner:enter", "inner:exit", "a:exit", "b:enter"}));
    EXPECT_EQ(root().hoverTarget(), b);
    EXPECT_EQ(a->hoverTarget(), nullptr);
    EXPECT_EQ(inner->hoverTarget(), nullptr);
}

TEST_F(RootControlTest, LeavingTheWindowClearsHoverWithinOneHousekeepingTick) {
    probe("a", {0, 0, 50, 50});
    window().moveMouse(5, 5);
    takeLog();
    // No message arrives once the cursor is outside; a housekeeping tick within 50 ms notices and
    // sends the exit.
    window().moveCursorOutside();
    system.advance(50);
    EXPECT_EQ(takeLog(), (Log{"a:exit"}));
    EXPECT_EQ(root().hoverTarget(), nullptr);
    window().moveMouse(5, 5);
    EXPECT_EQ(takeLog(), (Log{"a:enter"}));
}

TEST_F(RootControlTest, HoverIsKeptWhileCaptured) {
    probe("a", {0, 0, 50, 50});
    window().moveMouse(5, 5);
    // A held press keeps the capture, and the hover with it, even 200 ms after the cursor has
    // left.
    window().pressButton(0, 5, 5);
    takeLog();
    window().moveCursorOutside();
    system.advance(200);
    EXPECT_EQ(takeLog(), Log{});
}

TEST_F(RootControlTest, MouseHookCanVetoAPress) {
    struct Hook : UserInterface::MouseHook {
        bool allow = false;
        std::vector<Point> seen;
        // Receives the press in window coordinates; returning false swallows it.
        bool mousePressed(int, Point p, int) override {
            seen.push_back(p);
            return allow;
        }
    } hook;
    ui->setMouseHook(&hook);
    probe("b", {10, 10, 50, 30});
    window().pressButton(0, 20, 20);
    EXPECT_EQ(takeLog(), Log{});  // not even hover
    EXPECT_EQ(root().captureControl(), nullptr);
    window().releaseButton(0, 20, 20);
    takeLog();
    hook.allow = true;  // the swallowed press does not pair up with this one
    window().pressButton(0, 20, 20);
    // The allowed press reaches the probe as a plain down, with no enter logged.
    EXPECT_EQ(takeLog(), (Log{"b:down0@10,10"}));
    EXPECT_EQ(hook.seen.back(), (Point{20, 20}));
    // The hook is a local object, so it is cleared before it goes out of scope.
    ui->setMouseHook(nullptr);
}

TEST_F(RootControlTest, PressFocusesThePathToTheRoot) {
    Probe* a = probe("a", {0, 0, 50, 50});
    Probe* inner = probe("inner", {10, 10, 20, 20}, a);
    // A click on inner sets the focus child at each level of the path, root to a to inner, and
    // focuses the window.
    window().click(15, 15);
    EXPECT_EQ(root().focusChild(), a);
    EXPECT_EQ(a->focusChild(), inner);
    EXPECT_TRUE(window().hasFocus());
}

TEST_F(RootControlTest, SingleWheelNotchGivesBeginChangeAndLaterEnd) {
    Probe* w = probe("w", {10, 10, 60, 60});
    w->handlesWheel = true;
    window().moveMouse(20, 20);
    takeLog();
    // One notch logs phase 0 (begin, with no movement) and phase 1 (a change of 25 pixels at the
    // control-local point), and it takes the wheel capture.
    window().turnWheel(1, 20, 20);
    EXPECT_EQ(takeLog(), (Log{"w:wheel0", "w:wheel1"}));
    EXPECT_EQ(w->captureState(), Control::WheelCapture);
    ASSERT_EQ(w->wheels.size(), 2u);
    EXPECT_EQ(w->wheels[0].pixelsY, 0.0f);
    EXPECT_FLOAT_EQ(w->wheels[1].pixelsY, 25.0f);
    EXPECT_EQ(w->wheels[1].point, (Point{10, 10}));
    // The gesture ends 500 ms after the notch: nothing happens at 499 ms, and at 500 ms phase 2
    // arrives with the point 0, 0.
    system.advance(499);
    EXPECT_EQ(takeLog(), Log{});
    system.advance(1);
    EXPECT_EQ(takeLog(), (Log{"w:wheel2"}));
    EXPECT_EQ(w->wheels.back().point, (Point{0, 0}));
}

// A wheel over a control that never had the hover (no pointer move came first, as right after a
// menu closed) takes no capture; its gesture's end still reaches it, and not the control that lies
// at the root's origin.
TEST_F(RootControlTest, AGestureWithoutTheCaptureEndsAtTheControlThatHandledIt) {
    Probe* corner = probe("corner", {0, 0, 10, 10});
    corner->handlesWheel = true;
    Probe* w = probe("w", {20, 20, 60, 60});
    w->handlesWheel = true;
    takeLog();
    // No pointer move came first, so the wheel finds w without the hover and takes no capture.
    window().turnWheel(1, 30, 30);
    EXPECT_NE(w->captureState(), Control::WheelCapture);
    system.advance(500);
    const Log log = takeLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "w:wheel2");
    EXPECT_EQ(std::count(log.begin(), log.end(), "corner:wheel2"), 0);
}

// The control that handled a gesture can go away before the gesture ends: the end reaches nobody
// gone (under AddressSanitizer a dangling call would be reported).
TEST_F(RootControlTest, AWheelControlDestroyedMidGestureIsForgotten) {
    Probe* w = probe("w", {20, 20, 60, 60});
    w->handlesWheel = true;
    window().turnWheel(1, 30, 30);
    delete w;
    takeLog();
    // The end is due 500 ms after the notch, but w is gone by then, so nothing is logged.
    system.advance(500);
    EXPECT_EQ(takeLog(), Log{});
}

TEST_F(RootControlTest, FurtherNotchesRestartTheGestureTimer) {
    Probe* w = probe("w", {10, 10, 60, 60});
    w->handlesWheel = true;
    window().moveMouse(20, 20);
    takeLog();
    window().turnWheel(1, 20, 20);
    system.advance(300);
    // The second notch at 300 ms restarts the 500 ms timer, so there is still no end at 600 ms;
    // the end comes 500 ms after that notch, at 800.
    window().turnWheel(-1, 20, 20);
    system.advance(300);
    EXPECT_EQ(takeLog(), (Log{"w:wheel0", "w:wheel1", "w:wheel1"}));
    system.advance(200);
    EXPECT_EQ(takeLog(), (Log{"w:wheel2"}));
    // The end's speed follows the last notch, which was turned the other way.
    EXPECT_LT(w->wheels[2].speedY, 0.0f);
    EXPECT_FALSE(root().wheelGestureTimer()->running);
}

TEST_F(RootControlTest, WheelSpeedComesFromTheTimeBetweenNotches) {
    Probe* w = probe("w", {0, 0, 100, 100});
    w->handlesWheel = true;
    window().moveMouse(20, 20);
    window().turnWheel(1, 20, 20);
    system.advance(5);
    window().turnWheel(1, 20, 20);
    system.advance(40);
    window().turnWheel(1, 20, 20);
    system.advance(5);
    window().turnWheel(30, 20, 20);  // a fast spin is clamped to 1
    // Speed is 0.1 x 10 ms divided by the time since the previous notch, with any gap under 10 ms
    // counted as 10.
    std::vector<float> speeds;
    for (const auto& c : w->wheels)
        if (c.phase == 1) speeds.push_back(c.speedY);
    ASSERT_EQ(speeds.size(), 4u);
    EXPECT_FLOAT_EQ(speeds[0], 0.1f * 10.0f / 500.0f);  // the first notch counts as slow
    EXPECT_FLOAT_EQ(speeds[1], 0.1f);                   // 5 ms apart: clamped to 10 ms
    EXPECT_FLOAT_EQ(speeds[2], 0.1f * 10.0f / 40.0f);
    EXPECT_FLOAT_EQ(speeds[3], 1.0f);
}

TEST_F(RootControlTest, ShiftCtrlVerticalWheelScrollsHorizontallyWithoutThoseFlags) {
    Probe* w = probe("w", {0, 0, 100, 100});
    w->handlesWheel = true;
    window().moveMouse(20, 20);
    // Shift with Ctrl turns a vertical turn into 25 horizontal pixels, and both keys are dropped
    // from the flags, leaving Alt.
    window().turnWheel(1, 20, 20, native::KeyShift | native::KeyCtrl | native::KeyAlt);
    const auto& change = w->wheels.back();
    EXPECT_EQ(change.phase, 1);
    EXPECT_FLOAT_EQ(change.pixelsX, 25.0f);
    EXPECT_EQ(change.pixelsY, 0.0f);
    EXPECT_EQ(change.flags, Control::Alt);
    // Shift alone neither redirects the turn nor is dropped from the flags.
    window().turnWheel(-1, 20, 20, native::KeyShift);
    EXPECT_FLOAT_EQ(w->wheels.back().pixelsY, -25.0f);
    EXPECT_EQ(w->wheels.back().flags, Control::Shift);
}

TEST_F(RootControlTest, WheelCaptureEndsWhenThePointerDriftsMoreThanFourPixels) {
    Probe* a = probe("a", {0, 0, 50, 100});
    Probe* b = probe("b", {50, 0, 100, 100});
    a->handlesWheel = true;
    window().moveMouse(40, 20);
    // a handles the wheel at 40,20 and takes the capture; b handles no wheels.
    window().turnWheel(1, 40, 20);
    EXPECT_EQ(root().captureControl(), a);
    // Drifting onto b within 4 pixels keeps the wheel on a.
    window().moveMouse(44, 24);
    // The notch at 52,24 lies over b but still reaches a, whose origin is 0,0, so the point is
    // logged unchanged.
    window().turnWheel(1, 52, 24);
    EXPECT_EQ(root().captureControl(), a);
    EXPECT_EQ(a->wheels.back().point, (Point{52, 24}));
    takeLog();
    // Moving to 56,24 drifts past the four-pixel allowance, so the capture is released and the
    // running gesture is ended at once.
    window().moveMouse(56, 24);
    EXPECT_EQ(root().captureControl(), nullptr);
    EXPECT_EQ(takeLog(), (Log{"a:wheel2"}));  // losing the capture ends the running gesture
    // The hover stayed on a throughout the capture, and the next move hands it to b.
    window().moveMouse(57, 24);
    EXPECT_EQ(takeLog(), (Log{"a:exit", "b:enter"}));
    (void)b;
}

TEST_F(RootControlTest, UnhandledWheelIsIgnoredAndTinyDistancesDoNothing) {
    Probe* a = probe("a", {0, 0, 50, 100});
    window().moveMouse(10, 10);
    // A wheel turn that no control handles starts neither a capture nor the gesture timer.
    window().turnWheel(1, 10, 10);
    EXPECT_EQ(root().captureControl(), nullptr);
    EXPECT_FALSE(root().wheelGestureTimer()->running);
    a->handlesWheel = true;
    window().turnWheel(0.001f, 10, 10);  // rounds to a zero delta
    EXPECT_TRUE(a->wheels.empty());
}

TEST_F(RootControlTest, DefaultWheelPrefersStepsOverScrolling) {
    struct Stepper : Control {
        using Control::Control;
        bool steps = true;
        std::vector<std::string> calls;
        bool wheelStep(int, float, int axis) override {
            calls.push_back("step" + std::to_string(axis));
            return steps;
        }
        bool wheelScroll(int, float, int axis) override {
            calls.push_back("scroll" + std::to_string(axis));
            return true;
        }
    };
    auto* s = new Stepper(ui.get());
    s->bounds = {0, 0, 100, 100};
    s->parent = &root();
    // Only the axis-1 values are nonzero here, so only wheelStep on axis 1 is asked, and its true
    // result ends the call.
    EXPECT_TRUE(s->wheel(1, {}, 0, 0, 0.5f, 0, 25));
    EXPECT_EQ(s->calls, (std::vector<std::string>{"step1"}));
    s->calls.clear();
    s->steps = false;
    // Now only axis 0 has values: wheelStep declines, so wheelScroll is tried and handles the
    // turn.
    EXPECT_TRUE(s->wheel(1, {}, 0, 0.5f, 0, 25, 0));
    EXPECT_EQ(s->calls, (std::vector<std::string>{"step0", "scroll0"}));
    // Phase 0 is not handled, even with values on both axes.
    EXPECT_FALSE(s->wheel(0, {}, 0, 0.5f, 0.5f, 25, 25));
}

TEST_F(RootControlTest, ModifierFlagsComeFromTheKeyState) {
    Probe* b = probe("b", {0, 0, 200, 100});
    struct Case {
        int keyState;
        int flags;
    };
    const Case cases[] = {
        {0, Control::LeftButton},
        {native::KeyShift, Control::Shift | Control::LeftButton},
        {native::KeyCtrl | native::KeyAlt, Control::Ctrl | Control::Alt | Control::LeftButton},
        {native::KeySystem | native::ButtonMiddle,
         Control::SystemKey | Control::MiddleButton | Control::LeftButton},
        {native::ButtonRight, Control::RightButton | Control::LeftButton},
    };
    // Presses start at x 30 and move 20 pixels each time.
    int x = 10;
    for (const Case& c : cases) {
        x += 20;  // far enough apart that no press is a double-click
        // Every press is of button 0, so LeftButton is always set; keys and held buttons in the
        // key state add their own flags.
        window().pressButton(0, x, 50, c.keyState);
        EXPECT_EQ(b->lastFlags, c.flags) << c.keyState;
        window().releaseButton(0, x, 50);
    }
}

TEST_F(RootControlTest, MessageHookAdjustsModifiers) {
    struct Hook : WindowMessageHook {
        // Adds HostModifier to the flags the control receives.
        void adjustModifiers(int& flags) override { flags |= Control::HostModifier; }
    } hook;
    ui->setMessageHook(&hook);
    Probe* b = probe("b", {0, 0, 100, 100});
    window().click(10, 10);
    EXPECT_EQ(b->lastFlags, Control::LeftButton | Control::HostModifier);
    ui->setMessageHook(nullptr);
}

TEST_F(RootControlTest, RepaintPresentsThePendingRectangle) {
    Probe* a = probe("a", {10, 10, 30, 30});
    system.pump();
    const int presents = window().presentCount();
    a->paintClips.clear();
    // Invalidating the probe's local 0..5 square marks the window square 10..15, both in the
    // native window and as the root's pending rect.
    a->invalidate({0, 0, 5, 5});
    EXPECT_EQ(window().invalidArea(), (Rect{10, 10, 15, 15}));
    EXPECT_EQ(root().pendingWindowRect(), (Rect{10, 10, 15, 15}));
    system.pump();
    // One pump presents exactly once, clears the pending rect and paints the probe once, clipped
    // to the local square.
    EXPECT_EQ(window().presentCount(), presents + 1);
    EXPECT_TRUE(root().pendingWindowRect().isEmpty());
    ASSERT_EQ(a->paintClips.size(), 1u);
    EXPECT_EQ(a->paintClips[0], (Rect{0, 0, 5, 5}));
    // The background outside any control is the plain grey.
    EXPECT_EQ(window().snapshot().colourAt(150, 80), (Rgba{192, 192, 192, 255}));
}

TEST_F(RootControlTest, ParentResizeRelaysOutTheTree) {
    Probe* stretch = probe("s", {0, 0, 200, 20});
    stretch->layoutFlags = Control::AttachLeft | Control::AttachRight;
    // The root takes the new width of 300, and the probe, attached on both sides, stretches with
    // it; the snapshot matches after the next pump.
    window().resizeFromParent({0, 0, 300, 100});
    EXPECT_EQ(root().width(), 300);
    EXPECT_EQ(stretch->bounds.get(), (Rect{0, 0, 300, 20}));
    system.pump();
    EXPECT_EQ(window().snapshot().width(), 300);
}

}  // namespace
}  // namespace gui::test
