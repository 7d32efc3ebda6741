// Parameter buttons, component buttons and displays, and the XY pad, driven through the headless
// window over a live plug-in.

#include <gtest/gtest.h>

#include <cmath>

#include "controls/FakeParameterEditor.h"
#include "gui/ModifierMap.h"
#include "gui/MultiLabel.h"
#include "gui/ToggleButton.h"
#include "interface/controls/ComponentButton.h"
#include "interface/controls/ComponentDisplay.h"
#include "interface/controls/SectionContainer.h"
#include "interface/controls/SectionInterface.h"
#include "interface/controls/XYControllerButton.h"

namespace interface_test {
namespace {

using gui::native::KeyAlt;
using gui::native::KeyCtrl;
using gui::native::KeyShift;

// One step out of ParameterButton::kContinuousSteps across the normalized range; the nearness
// checks allow two of these, so a dragged value may land a little to either side of its exact
// figure.
constexpr float kStep = 1.0f / ParameterButton::kContinuousSteps;

// A button at 100, 100 (80 x 60) editing Filter 1: frequency and peak, with pan and response as
// the alternate pair.
class ParameterButtonTest : public EditorFixture {
protected:
    void SetUp() override {
        // ModifierMap is set through static calls and so outlives a test; each fixture goes back
        // to the defaults first, where Shift is fine and Ctrl is reset, so a test that switched to
        // the host's shortcuts leaves nothing behind.
        gui::ModifierMap::useDefaults();
        freq = editor.index("Filter 1 Freq");
        peak = editor.index("Filter 1 Peak");
        pan = editor.index("Filter 1 Pan");
        response = editor.index("Filter 1 Response");
        // The button is made with new and tied to the root only through its parent field; the
        // fixture keeps a raw pointer for the checks.
        button = new ParameterButton(ui.get(), editor);
        button->setBounds(100, 100, 80, 60);
        button->parent = &root();
        button->setParameter(ParameterButton::Horizontal, freq);
        button->setParameter(ParameterButton::Vertical, peak);
        button->setParameter(ParameterButton::AlternateHorizontal, pan);
        button->setParameter(ParameterButton::AlternateVertical, response);
        // Both primary parameters start at the middle so drags can be compared with 0.5, and
        // takeLog then empties the log so each test sees only the gestures its own input starts.
        editor.setNormalized(freq, 0.5f);
        editor.setNormalized(peak, 0.5f);
        editor.takeLog();
    }
    int freq = -1, peak = -1, pan = -1, response = -1;
    ParameterButton* button = nullptr;
};

TEST_F(ParameterButtonTest, DragStartsBeyondFourPixelsAndMovesRightAndUpToMore) {
    // The press lands at the button's centre: 100 + 80 / 2 and 100 + 60 / 2.
    press(140, 130);
    // Four pixels on each axis is not yet beyond the threshold, so the button stays pressed and no
    // gesture has begun.
    move(144, 126);
    EXPECT_EQ(button->dragMode(), ParameterButton::Pressed);
    EXPECT_TRUE(editor.log.empty());
    move(150, 120);  // beyond 4 pixels: the drag starts here and this movement counts
    EXPECT_EQ(button->dragMode(), ParameterButton::Dragging);
    release(150, 120);
    EXPECT_GT(editor.normalized(freq), 0.5f);
    EXPECT_GT(editor.normalized(peak), 0.5f);
    // Both begins come before either end, horizontal first, so the pair is edited as one gesture.
    EXPECT_EQ(editor.takeLog(), (std::vector<std::string>{"begin Filter 1 Freq", "begin Filter 1 Peak",
                                                          "end Filter 1 Freq", "end Filter 1 Peak"}));
    EXPECT_EQ(editor.refreshes, 1);
    EXPECT_TRUE(editor.balanced());
}

TEST_F(ParameterButtonTest, FineDragChangesOnlyTheDominantAxis) {
    struct Case {
        int dx, dy;
        bool horizontalMoves;
    };
    // The larger absolute movement picks the axis whatever its sign: -26 beats -8, and in the last
    // case 20 beats 19 by a single pixel. Each case starts from 0.5 so the held axis can be
    // checked for exact equality.
    for (const Case c : {Case{30, -12, true}, Case{-8, -26, false}, Case{20, 19, true}}) {
        editor.setNormalized(freq, 0.5f);
        editor.setNormalized(peak, 0.5f);
        // Six steps with Shift held, the fine modifier under the defaults.
        drag(140, 130, 140 + c.dx, 130 + c.dy, 6, KeyShift);
        // In the first case 30 pixels at a tenth of full speed is 0.1 × 30 / 200 = 0.015, so the
        // frequency ends near 0.515.
        const float moved = c.horizontalMoves ? editor.normalized(freq) : editor.normalized(peak);
        const float held = c.horizontalMoves ? editor.normalized(peak) : editor.normalized(freq);
        EXPECT_NE(moved, 0.5f) << c.dx << "," << c.dy;
        EXPECT_EQ(held, 0.5f) << c.dx << "," << c.dy;
        // Fine: a tenth of the full-speed change (a full-range drag is 200 pixels).
        EXPECT_NEAR(std::fabs(moved - 0.5f), 0.1f * std::abs(c.horizontalMoves ? c.dx : c.dy) / 200.0f, 2 * kStep);
    }
}

TEST_F(ParameterButtonTest, ResetModifierMidDragHandsOverToTheAlternatePairWithoutAJump) {
    editor.setValue(pan, 0.0f);
    press(140, 130);
    // The move to 150 passes the threshold and counts, so at 160 the frequency has taken 20
    // pixels, about 0.1 of its range at 200 pixels per range.
    move(150, 130);
    move(160, 130);
    const float freqBefore = editor.normalized(freq);
    const float panBefore = editor.normalized(pan);
    move(160, 130, KeyCtrl);  // the reset modifier goes down without movement
    EXPECT_TRUE(button->alternate());
    EXPECT_EQ(editor.normalized(pan), panBefore);
    move(170, 130, KeyCtrl);
    move(180, 130, KeyCtrl);
    release(180, 130, KeyCtrl);
    EXPECT_EQ(editor.normalized(freq), freqBefore);
    // The last 20 pixels go to pan, so it rises by what the frequency gained before the switch,
    // about 0.1, rather than jumping to match the pointer's whole travel.
    EXPECT_NEAR(editor.normalized(pan) - panBefore, freqBefore - 0.5f, 2 * kStep);
    // The first pair's gestures end before the alternate pair's begin, so the drag leaves two
    // separate gestures in the log.
    EXPECT_EQ(editor.takeLog(),
              (std::vector<std::string>{"begin Filter 1 Freq", "begin Filter 1 Peak", "end Filter 1 Freq",
                                        "end Filter 1 Peak", "begin Filter 1 Pan", "begin Filter 1 Response",
                                        "end Filter 1 Pan", "end Filter 1 Response"}));
}

TEST_F(ParameterButtonTest, OvershootIsTravelledBackBeforeTheValueMoves) {
    // The press is at the button's left edge; every 10 pixels of travel is 0.05 of the range.
    editor.setNormalized(freq, 0.9f);
    press(100, 130);
    for (int x = 110; x <= 200; x += 10) move(x, 130);  // +0.5 of the range: 0.4 past the end
    // The value stops at the top; the 0.4 it would have gone past is kept as overshoot.
    EXPECT_EQ(editor.normalized(freq), 1.0f);
    for (int x = 190; x >= 120; x -= 10) move(x, 130);  // back 80 pixels = 0.4
    EXPECT_NEAR(editor.normalized(freq), 1.0f, 2 * kStep);
    // Only these last 20 pixels move the value: 1.0 - 20 / 200 = 0.9.
    move(100, 130);
    EXPECT_NEAR(editor.normalized(freq), 0.9f, 2 * kStep);
    release(100, 130);
}

// Each parameter gets its begin, set and end, all within one gesture: one undo step for the reset.
TEST_F(ParameterButtonTest, ResetClickResetsEveryParameterInOneGesture) {
    // Pan and response are set away from 0 as plain values so the reset can be seen to move them.
    editor.setValue(pan, 1.0f);
    editor.setValue(response, 2.0f);
    editor.takeLog();
    // Ctrl is the reset modifier under the defaults, and a click with it resets all four
    // parameters.
    window().click(140, 130, KeyCtrl);
    EXPECT_EQ(editor.value(freq), editor.parameter(freq)->defaultValue());
    EXPECT_EQ(editor.value(peak), editor.parameter(peak)->defaultValue());
    EXPECT_EQ(editor.value(pan), 0.0f);
    EXPECT_EQ(editor.value(response), 0.0f);
    // All four begins come before any end, in the order horizontal, vertical, alternate
    // horizontal, alternate vertical.
    EXPECT_EQ(editor.takeLog(),
              (std::vector<std::string>{"begin Filter 1 Freq", "begin Filter 1 Peak", "begin Filter 1 Pan",
                                        "begin Filter 1 Response", "end Filter 1 Freq", "end Filter 1 Peak",
                                        "end Filter 1 Pan", "end Filter 1 Response"}));
    // Ctrl+Shift is no action at all, and MIDI learn turns clicks into target choices.
    window().click(140, 130, KeyCtrl | KeyShift);
    // With learning on, neither the reset click nor the drag changes the value set just before.
    editor.learning = true;
    editor.setNormalized(freq, 0.3f);
    window().click(140, 130, KeyCtrl);
    drag(140, 130, 180, 130, 4);
    EXPECT_EQ(editor.normalized(freq), 0.3f);
}

TEST_F(ParameterButtonTest, ALostCaptureEndsTheGestures) {
    press(140, 130);
    move(160, 130);
    // Capture goes away mid-drag with no release; the button still has to end both gestures and go
    // back to idle.
    window().loseCapture();
    EXPECT_TRUE(editor.balanced());
    EXPECT_EQ(button->dragMode(), ParameterButton::Idle);
}

// Three component buttons over an exclusive display of three panels.
class ComponentButtonTest : public EditorFixture {
protected:
    void SetUp() override {
        gui::ModifierMap::useDefaults();
        display = new ComponentDisplay(ui.get());
        display->setBounds(0, 200, 640, 100);
        display->parent = &root();
        for (int i = 0; i < 3; ++i) {
            auto* panel = new SectionInterface(ui.get(), editor);
            // Each panel is added to the display and told the component index addComponent
            // returns; panels[i] is the i-th one added.
            panel->setComponent(display, display->addComponent(panel, 150));
            panels.push_back(panel);
            auto* b = new ComponentButton(ui.get(), editor, display, i);
            // Buttons stand 100 pixels apart from x 20 and are 85 wide, so clicks at x 60, 160 and
            // 260 fall on buttons 0, 1 and 2.
            b->setBounds(20 + 100 * i, 20, 85, 64);
            b->parent = &root();
            buttons.push_back(b);
        }
        display->addListener(&listener);
        freq = editor.index("Filter 1 Freq");
        peak = editor.index("Filter 1 Peak");
        pan = editor.index("Filter 1 Pan");
        buttons[0]->setParameter(ParameterButton::Horizontal, freq);
        buttons[0]->setParameter(ParameterButton::Vertical, peak);
        buttons[0]->setParameter(ParameterButton::AlternateHorizontal, pan);
        // Slope gets no drag axis here; the reset click below shows it reset along with the
        // others.
        buttons[0]->addResetParameter(editor.index("Filter 1 Slope"));
    }
    struct Listener : ComponentDisplay::Listener {
        // Records each toggle as the component index and its new state, in the order the display
        // reports them.
        void componentToggled(ComponentDisplay&, int c, bool open) override {
            told.push_back(std::to_string(c) + (open ? " open" : " closed"));
        }
        std::vector<std::string> told;
    } listener;
    ComponentDisplay* display = nullptr;
    std::vector<SectionInterface*> panels;
    std::vector<ComponentButton*> buttons;
    int freq = -1, peak = -1, pan = -1;
};

TEST_F(ComponentButtonTest, PlainClickOpensExclusivelyResetClickOnlyResets) {
    window().click(60, 50);
    EXPECT_TRUE(display->isOpen(0));
    window().click(160, 50);
    EXPECT_FALSE(display->isOpen(0));
    EXPECT_TRUE(display->isOpen(1));
    EXPECT_EQ(panels[1]->parent.get(), &display->row());
    // Panel 0 was closed by the exclusive display without a "0 closed" report: only the two
    // openings were heard.
    EXPECT_EQ(listener.told, (std::vector<std::string>{"0 open", "1 open"}));

    editor.setNormalized(freq, 0.2f);
    editor.setValue(editor.index("Filter 1 Slope"), 3.0f);
    // A reset click on button 0 resets its parameters without touching the display; the
    // frequency's reset value lies at the top of its range, 1.0 normalized, and Slope's is 1.
    window().click(60, 50, KeyCtrl);
    EXPECT_FALSE(display->isOpen(0));  // the reset does not open
    EXPECT_EQ(editor.normalized(freq), 1.0f);
    EXPECT_EQ(editor.value(editor.index("Filter 1 Slope")), 1.0f);
    // Another modifier action (fine) does nothing more.
    window().click(60, 50, KeyShift);
    EXPECT_FALSE(display->isOpen(0));
    // A panel closes itself; a non-exclusive display keeps several open.
    panels[1]->close();
    EXPECT_FALSE(display->isOpen(1));
    display->exclusive = false;
    window().click(60, 50);
    window().click(160, 50);
    EXPECT_TRUE(display->isOpen(0) && display->isOpen(1));
    // Open panels stand in the row in component order.
    window().click(260, 50);
    // Panel 1 is closed and opened again after panel 2; it still comes back between 0 and 2
    // instead of being put last.
    window().click(160, 50);
    window().click(160, 50);
    ASSERT_EQ(display->row().children().size(), 3u);
    EXPECT_EQ(display->row().children()[1], panels[1]);
}

TEST_F(ComponentButtonTest, HintLabelsNameBothPairsAndDimTheInactiveOne) {
    move(60, 50);
    gui::MultiLabel* h = display->hintLabel(0);
    gui::MultiLabel* v = display->hintLabel(1);
    ASSERT_TRUE(h->visible.get() && v->visible.get());
    EXPECT_EQ(h->text(0).text.get(), "Filter 1 Freq");
    EXPECT_EQ(h->text(1).text.get(), "(Ctrl) Filter 1 Pan");
    EXPECT_EQ(h->text(2).text.get(), editor.text(freq));
    EXPECT_EQ(v->text(0).text.get(), "Filter 1 Peak");
    // Button 0 has no alternate vertical parameter, so that line reads as unassigned.
    EXPECT_EQ(v->text(1).text.get(), "(Ctrl) Unassigned");
    EXPECT_EQ(h->segmentOpacity(0), 255);
    EXPECT_EQ(h->segmentOpacity(1), 128);
    // With the reset modifier the alternate lines light up and show their values.
    move(61, 50, KeyCtrl);
    EXPECT_EQ(h->segmentOpacity(0), 128);
    EXPECT_EQ(h->segmentOpacity(1), 255);
    EXPECT_EQ(h->text(2).text.get(), editor.text(pan));
    // With no alternate vertical parameter there is no value to show.
    EXPECT_EQ(v->text(2).text.get(), "No Value");
    // The host's shortcuts move reset to Alt.
    gui::ModifierMap::useHostShortcuts();
    move(60, 50);
    // The label names whichever key the current mapping uses for reset.
    EXPECT_EQ(h->text(1).text.get(), "(Alt) Filter 1 Pan");
    gui::ModifierMap::useDefaults();
    move(5, 5);
    EXPECT_FALSE(h->visible.get());
    // Not during MIDI learn, nor with the setting off.
    editor.learning = true;
    move(60, 50);
    EXPECT_FALSE(h->visible.get());
    editor.learning = false;
    display->showHintLabels = false;
    move(61, 50);
    EXPECT_FALSE(h->visible.get());
}

TEST_F(ComponentButtonTest, EnableSwitchIsBoundAndTheFaceIsCachedUntilAParameterChanges) {
    const int enabled = editor.index("Filter 1 Enabled");
    // setEnableParameter binds the button's own enable switch to the parameter in the editor's
    // bindings.
    buttons[0]->setEnableParameter(enabled);
    EXPECT_EQ(editor.bound[enabled], buttons[0]->enableSwitch());
    EXPECT_FALSE(buttons[0]->isFaceDisabled());
    editor.setValue(enabled, 0.0f);
    EXPECT_TRUE(buttons[0]->isFaceDisabled());

    root().invalidateAll();
    window().deliverPaint();
    // The first full paint may render the face; its count is the baseline.
    const int renders = buttons[0]->faceRenders();
    root().invalidateAll();
    window().deliverPaint();
    // Repainting with nothing changed reuses the cached face.
    EXPECT_EQ(buttons[0]->faceRenders(), renders);
    editor.setNormalized(freq, 0.25f);
    root().invalidateAll();
    window().deliverPaint();
    // A change to one of the button's parameters makes the next paint render the face exactly once
    // more.
    EXPECT_EQ(buttons[0]->faceRenders(), renders + 1);
}

class XYPadTest : public EditorFixture {
protected:
    void SetUp() override {
        gui::ModifierMap::useDefaults();
        hor = editor.index("XY Controller 1 Hor");
        ver = editor.index("XY Controller 1 Ver");
        pad = new XYControllerButton(ui.get(), editor);
        pad->setBounds(100, 100, 80, 80);
        pad->parent = &root();
        // The pad is a 64 x 64 square from 8, 9 inside the 80 x 80 control, so in root coordinates
        // it spans x 108 to 172 and y 109 to 173.
        pad->setPad(gui::Rect{8, 9, 72, 73});  // 64 x 64
        pad->setAxes(hor, ver);
    }
    int hor = -1, ver = -1;
    XYControllerButton* pad = nullptr;
};

TEST_F(XYPadTest, MarkerFollowsThePointerFromThePressAndResetHomesBothAxes) {
    EXPECT_EQ(pad->markerPosition(), (gui::Point{40, 41}));  // 0, 0 sits in the middle
    // The press lands on the marker itself, at 100 + 40 and 100 + 41, and starts a drag at once.
    press(140, 141);
    EXPECT_EQ(pad->dragMode(), ParameterButton::Dragging);
    move(141, 141);  // one pixel already moves it: no threshold
    // Steps of two pixels up and to the right, ending 16 pixels from the press on each axis.
    for (int x = 142; x <= 156; x += 2) move(x, 141 - (x - 140));
    release(156, 125);
    EXPECT_EQ(pad->markerPosition(), (gui::Point{56, 25}));
    // The 64-pixel pad spans the whole range, so 16 pixels is a quarter: 0.5 + 0.25 = 0.75 on both
    // axes, with moving up raising the vertical one.
    EXPECT_NEAR(editor.normalized(hor), 0.5f + 16.0f / 64.0f, 2 * kStep);
    EXPECT_NEAR(editor.normalized(ver), 0.5f + 16.0f / 64.0f, 2 * kStep);
    EXPECT_TRUE(editor.balanced());

    editor.takeLog();
    // A press with the reset modifier anywhere on the pad, 170, 170 here, homes both axes in one
    // gesture; the movement after it changes nothing.
    press(170, 170, KeyCtrl);
    move(175, 175, KeyCtrl);
    release(175, 175, KeyCtrl);
    EXPECT_EQ(editor.value(hor), 0.0f);
    EXPECT_EQ(editor.value(ver), 0.0f);
    EXPECT_EQ(editor.takeLog(), (std::vector<std::string>{"begin XY Controller 1 Hor", "begin XY Controller 1 Ver",
                                                          "end XY Controller 1 Hor", "end XY Controller 1 Ver"}));
}

}  // namespace
}  // namespace interface_test
