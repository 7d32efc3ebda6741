/*
 * Tests for the modulation source panels built on SourceEditorFixture. Each panel is created,
 * parented to the fixture's root and then pointed at a set with setIndex, which binds its controls
 * to that set's parameters. The tests then drive those parameters through the editor, or click and
 * drag in the panel, and check titles, visibility, button placement and the stored values. The
 * MIDI panel's name and the EF panel's input button both follow parameters or layout rather than
 * fixed text.
 */
#include <cmath>

#include "SourceEditorFixture.h"
#include "gui/IntValueButton.h"
#include "gui/Knob.h"
#include "gui/ToggleButton.h"
#include "interface/sources/EFSourceInterface.h"
#include "interface/sources/EGController.h"
#include "interface/sources/EGSourceInterface.h"
#include "interface/sources/MidiSourceInterface.h"
#include "interface/sources/SourceTitles.h"
#include "interface/sources/XLFOSourceInterface.h"

namespace sources::test {
namespace {

using Titles = SourceEditorFixture;

// A title is the short name followed by the set index plus one, so set 0 gives "XY 1" and set 9
// gives "MIDI 10"; title and displayName agree for every kind listed.
TEST_F(Titles, EveryKindIsNamedAfterItsShortNameAndSet) {
    struct Case {
        int kind, set;
        const char* title;
    };
    for (Case c : {Case{SourceLayout::XYKind, 0, "XY 1"}, Case{SourceLayout::XLFOKind, 2, "XLFO 3"},
                   Case{SourceLayout::EGKind, 5, "EG 6"}, Case{SourceLayout::EFKind, 1, "EF 2"},
                   Case{SourceLayout::MidiKind, 9, "MIDI 10"}}) {
        EXPECT_EQ(sourcetitles::title(c.kind, c.set), c.title);
        EXPECT_EQ(sourcetitles::displayName(c.kind, c.set), c.title);
    }

    // A panel retitles itself when it is pointed at another set.
    auto* eg = new EGSourceInterface(ui.get(), editor, layout);
    eg->parent = &root();
    eg->setIndex(0);
    EXPECT_EQ(eg->title(), "EG 1");
    // Counted after set 0 is bound, so the equal count after setIndex(2) shows the rebinding
    // dropped set 0's bindings instead of adding to them.
    const int bound = editor.boundCount();
    eg->setIndex(2);
    EXPECT_EQ(eg->title(), "EG 3");
    EXPECT_EQ(eg->displayName(), "EG 3");
    // The old set's bindings went: the count is the same for the new set.
    EXPECT_EQ(editor.boundCount(), bound);
}

TEST_F(Titles, AMidiSourceIsNamedAfterWhatItListensTo) {
    auto* midi = new MidiSourceInterface(ui.get(), editor, layout);
    midi->parent = &root();
    midi->setIndex(0);
    // m holds the parameter indices of MIDI set 0; setting them through the editor is how the
    // panel's name and button are changed below.
    const SourceLayout::Midi& m = layout.midi(0);
    // At defaults the input reads "Mod Wheel" and the controller number button is greyed to
    // opacity 128 and not interactive; only the controller input enables it and names the source
    // by its number.
    EXPECT_EQ(midi->displayName(), "Mod Wheel (MS 1)");
    EXPECT_FALSE(midi->controllerButton().interactive);
    EXPECT_EQ(midi->controllerButton().opacity, 128);

    editor.setPlain(m.input, float(MidiSourceInterface::kControllerInput));
    editor.setPlain(m.controllerNumber, 7.0f);
    EXPECT_EQ(midi->displayName(), "7 (MS 1)");
    EXPECT_TRUE(midi->controllerButton().interactive);

    // Set 1 has its own input, still at its default, so after setIndex(1) the name goes back to
    // "Mod Wheel" with the suffix MS 2.
    editor.setPlain(m.input, 2.0f);
    EXPECT_EQ(midi->displayName(), "Velocity (MS 1)");
    midi->setIndex(1);
    EXPECT_EQ(midi->displayName(), "Mod Wheel (MS 2)");
}

// Each test gets an EG panel on set 0, with eg holding a copy of that set's parameter indices.
class EGPanelTest : public SourceEditorFixture {
protected:
    void SetUp() override {
        eg = layout.eg(0);
        panel = new EGSourceInterface(ui.get(), editor, layout);
        panel->parent = &root();
        panel->setIndex(0);
    }
    SourceLayout::EG eg;
    EGSourceInterface* panel = nullptr;
};

TEST_F(EGPanelTest, MidiTriggeringHidesTheThresholdAndStacksTheButtons) {
    EXPECT_TRUE(panel->thresholdKnob().visible);
    // Trigger buttons 0 and 2 start in one row with the same top edge; after MIDI triggering they
    // share a left edge instead, stacked in a column.
    EXPECT_EQ(panel->triggerButton(0).bounds.get().top, panel->triggerButton(2).bounds.get().top);
    EXPECT_TRUE(panel->triggerButton(0).on);

    click(centreOf(panel->triggerButton(2)));
    // The value is rounded because the editor reports it as a float.
    EXPECT_EQ(std::lround(editor.value(eg.triggering)), 2);
    EXPECT_TRUE(panel->triggerButton(2).on);
    EXPECT_FALSE(panel->triggerButton(0).on);
    EXPECT_FALSE(panel->thresholdKnob().visible);
    EXPECT_EQ(panel->triggerButton(0).bounds.get().left, panel->triggerButton(2).bounds.get().left);
    EXPECT_TRUE(editor.allGesturesEnded());
}

TEST_F(EGPanelTest, DraggingADotSetsItsStageAndMovesTheStagesAfterIt) {
    EGController& display = panel->envelope();
    ASSERT_TRUE(display.canDraw());
    // Reads a stage back as 0..1 through its own parameter, so the drag checks hold whatever that
    // stage's plain range is.
    auto normalized = [&](int place) {
        const int index = eg.stage[place];
        return editor.parameter(index)->plainToNormalized(editor.value(index));
    };
    for (int place : {EGController::Delay, EGController::Attack, EGController::Decay, EGController::Hold,
                      EGController::Release})
        editor.setPlain(eg.stage[place], 0.0f);
    editor.setPlain(eg.stage[EGController::Sustain], 1.0f);
    // Stages of no time at full sustain: every dot still stands clear of the others.
    for (int a = 0; a < EGController::PlaceCount; ++a)
        for (int b = a + 1; b < EGController::PlaceCount; ++b)
            EXPECT_TRUE(display.dot(a)->bounds.get().intersection(display.dot(b)->bounds.get()).isEmpty()) << a << " " << b;

    // A time dot covers its range over the drag span (a quarter of it here), the fine modifier ten
    // times more slowly; the stages after it move along with it.
    constexpr int kQuarter = EGController::kTimeDragSpan / 4;
    // Worked numbers: a quarter span gives 0.25, a shifted half span adds a tenth of 0.5, giving
    // 0.3, and a further full span stops at 1.0.
    for (int place : {EGController::Decay, EGController::Release}) {
        SCOPED_TRACE(place);
        EGController::Dot& dot = *display.dot(place);
        EGController::Dot& last = *display.dot(EGController::Release);
        const int before = dot.bounds.get().left, lastBefore = last.bounds.get().left;
        gui::Point from = centreOf(dot);
        drag(from, {from.x + kQuarter, from.y});
        EXPECT_NEAR(normalized(place), 0.25, 0.01);
        EXPECT_GT(dot.bounds.get().left, before);
        // The release dot moves by the same number of pixels as the dragged dot; for Release it is
        // that dot, so the check holds trivially.
        EXPECT_EQ(last.bounds.get().left - lastBefore, dot.bounds.get().left - before);
        from = centreOf(dot);
        drag(from, {from.x + 2 * kQuarter, from.y}, kShift);
        EXPECT_NEAR(normalized(place), 0.3, 0.01);
        from = centreOf(dot);
        drag(from, {from.x + 4 * kQuarter, from.y});
        EXPECT_NEAR(normalized(place), 1.0, 1e-4);
    }

    // The sustain dot moves the level, up being louder.
    editor.setPlain(eg.stage[EGController::Sustain], 0.5f);
    EGController::Dot& sustain = *display.dot(EGController::Sustain);
    const gui::Point s = centreOf(sustain);
    // Ten pixels up must lift the sustain from 0.5 above 0.55.
    drag(s, {s.x, s.y - 10});
    EXPECT_GT(editor.value(eg.stage[EGController::Sustain]), 0.55f);
    EXPECT_TRUE(editor.allGesturesEnded());
}

// The first input button is visible and bound to the follower's input only when the layout has a
// side chain input; the attack and release knobs are bound either way.
TEST_F(SourceEditorFixture, TheFollowersInputIsOfferedOnlyWithASideChain) {
    auto* ef = new EFSourceInterface(ui.get(), editor, layout);
    ef->parent = &root();
    ef->setIndex(0);
    EXPECT_EQ(ef->inputButton(0).visible, layout.sideChainInput());
    EXPECT_EQ(ef->inputButton(0).parameterIndex == layout.ef(0).input, layout.sideChainInput());
    EXPECT_EQ(ef->attackKnob().parameterIndex, layout.ef(0).attack);
    EXPECT_EQ(ef->releaseKnob().parameterIndex, layout.ef(0).release);
}

}  // namespace
}  // namespace sources::test
