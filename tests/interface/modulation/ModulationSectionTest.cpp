/*
 * Drives the editor's modulation section through a simulated window and clock, and checks what a
 * user would see and what the parameters become. The fixture opens the editor with the section
 * shown or hidden. The tests then add sources through the add-source menu, drag a source's handle
 * onto a knob to make a slot, and click indicators, buttons and the strip. They read back
 * parameter text, highlight states, hints and control bounds. Time moves only through
 * system.advance, so each test advances past the section's own constants (dwell, flash, removal,
 * drop animation) to see a state before and after it ends. Slots made directly with createSlot are
 * followed by editor->refreshControls() so rows and indicators catch up before they are checked.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/LorimaneSettings.h"
#include "gui/Bitmap.h"
#include "gui/native/WindowControl.h"
#include "gui/Knob.h"
#include "gui/ScrollButton.h"
#include "gui/ScrollArea.h"
#include "gui/ScrollStrip.h"
#include "gui/LevelButton.h"
#include "gui/SelectButton.h"
#include "gui/ToggleButton.h"
#include "interface/modulation/SourceContainer.h"
#include "interface/LorimaneInterface.h"
#include "interface/modulation/AbstractSlotController.h"
#include "interface/modulation/ModulationArt.h"
#include "interface/modulation/ModulationDragStage.h"
#include "interface/modulation/ModulationIndicator.h"
#include "interface/modulation/ModulationIndicatorManager.h"
#include "interface/modulation/ModulationMatrixPluginInterface.h"
#include "interface/modulation/SlotInterface.h"
#include "interface/modulation/SourceController.h"
#include "gui/Label.h"
#include "gui/Text.h"
#include "interface/modulation/SourceDragButton.h"
#include "interface/modulation/SourceInterface.h"
#include "interface/modulation/SourceSelectionBar.h"
#include "interface/modulation/SourceSlotController.h"
#include "interface/sources/EGController.h"
#include "interface/sources/LorimaneSourceInterface.h"
#include "interface/sources/EGSourceInterface.h"
#include "interface/delay/SectionPresetButton.h"
#include "persistence/ComponentPresetHandler.h"
#include "modulation/ModMatrixParamController.h"
#include "modulation/ModulationTargetParameter.h"
#include "modulation/ModulationMatrixPlugin.h"
#include "tests/interface/frame/FrameFixture.h"

namespace {

using frametest::FrameTest;
using Editor = ModulationMatrixPluginInterface;

// Helpers shared by the tests below. Each uses the fixture's plugin, editor, window and clock, so
// open() (through openShown) comes before any helper that reads the editor.
class ModulationSectionTest : public FrameTest {
protected:
    // The setting is written before open(), so the editor is built with the section in that state.
    // On failure the ASSERT ends only this helper, not the calling test.
    void openShown(bool shown = true) {
        dynamic_cast<LorimaneSettings&>(plugin->settings()).showModulation = shown;
        open();
        ASSERT_TRUE(section());
    }
    // A reference dynamic_cast throws std::bad_cast if the editor is of another type, so a wrong
    // editor fails at once rather than yielding null.
    Editor& mod() { return dynamic_cast<Editor&>(*editor); }
    // Null until the editor is open; openShown asserts that it is set.
    SourceController* section() { return mod().modulationSection(); }
    // The editor's own control for a target parameter (the strip's knob), or a knob of the test's own
    // bound the way the strip binds its knobs where the editor shows none.
    gui::ValueControl* targetKnob(const std::string& name, int x = 300, int y = 100) {
        // A knob the editor already shows for the parameter is used as it is. Otherwise a 40 by 40
        // knob is placed at x, y (300, 100 by default) on the root and bound, so mod().targetOf()
        // and the indicators find it as they would the strip's own.
        if (gui::ValueControl* shown = mod().targetControl(indexOf(name))) return shown;
        auto* knob = new gui::Knob(ui.get());
        knob->setBounds(x, y, 40, 40);
        knob->parent = &root();
        mod().bindControl(indexOf(name), knob);
        return knob;
    }
    void addSource(const std::string& item) {
        // Chooses the item by its menu text. The 50 ms advance lets the addition reach the section
        // before the caller looks at panels or counts.
        openMenu(*section()->bar().addSourceButton(), item);
        system.advance(50);
    }
    void drag(const gui::Control& from, const gui::Control& to) {
        // Press, a move to the midpoint and a move onto the target are separate steps 20 ms apart,
        // so the drag starts with movement and is over the target when released. The 600 ms after
        // release gives the drop's timers time to run before the caller checks the result.
        const gui::Point a = centre(from), b = centre(to);
        window().moveMouse(a.x, a.y);
        window().pressButton(gui::native::LeftButton, a.x, a.y);
        system.advance(20);
        window().moveMouse((a.x + b.x) / 2, (a.y + b.y) / 2);
        system.advance(20);
        window().moveMouse(b.x, b.y);
        system.advance(20);
        window().releaseButton(gui::native::LeftButton, b.x, b.y);
        system.advance(600);
    }
    // A click without the pause after it: timers keep their time.
    void press(const gui::Control& c) {
        // Used where a test must see a timed state, such as a pending removal, right after the
        // click.
        const gui::Point p = centre(c);
        window().click(p.x, p.y);
    }
    // Formats the parameter's current value with its own plainToText, as the host would display
    // it.
    std::string text(const std::string& name) { return param(name).plainToText(param(name).value()); }
    // Sets a parameter as the host would and lets the editor hear of it.
    void hostSet(const std::string& name, const std::string& typed) {
        // Text the parameter cannot parse fails here, with the name and text in the message.
        // deliverParameterReports passes the change on to the editor, and the 60 ms advance lets
        // it act on the change.
        float plain = 0.0f;
        ASSERT_TRUE(param(name).textToPlain(typed, plain)) << name << " = " << typed;
        param(name).setValue(plain, 0);
        plugin->deliverParameterReports();
        system.advance(60);
    }
    static gui::Rect rootRect(const gui::Control& c) {
        // Maps the control's origin into root coordinates and keeps its size, so controls under
        // different parents can be compared.
        const gui::Point p = c.toRoot({0, 0});
        return gui::Rect::ofSize(p.x, p.y, c.width(), c.height());
    }
    static bool overlap(const gui::Control& a, const gui::Control& b) {
        // True when the two root rectangles share any area.
        return !rootRect(a).intersection(rootRect(b)).isEmpty();
    }
    // The active slot count as an integer; every slot test reads it through this.
    int slotCount() { return int(param("Num Active Slots").value()); }
    // The slot controller behind the section's list, used where a test reads a slot's target index
    // rather than its text.
    ModMatrixParamController& slots() { return *mod().slotController(); }
};

TEST_F(ModulationSectionTest, AddSourceMenuHintsAndFullLists) {
    openShown();
    // The hint moves from kHintNoSources to kHintNoSlots with the first source, and is empty once
    // the XLFO list is full.
    const std::vector<std::string> items = openMenu(*section()->bar().addSourceButton());
    EXPECT_EQ(items, (std::vector<std::string>{"New XY Controller", "New XLFO", "New Envelope Generator",
                                               "New Envelope Follower", "New MIDI Source", "Sort Slots"}));
    EXPECT_EQ(section()->hintText(), SourceController::kHintNoSources);
    addSource("New XLFO");
    ASSERT_EQ(section()->interfaces().size(), 1u);
    EXPECT_EQ(section()->hintText(), SourceController::kHintNoSlots);
    // Seven more requests after the first make eight, but the list holds six: the count stops at 6
    // and the last two requests change nothing.
    for (int i = 0; i < 7; ++i) addSource("New XLFO");
    EXPECT_EQ(int(param("Num Active XLFOs").value()), 6);
    EXPECT_EQ(section()->interfaces().size(), 6u);
    EXPECT_EQ(section()->hintText(), "");
    // A full list's kind is greyed; the others stay.
    EXPECT_EQ(openMenu(*section()->bar().addSourceButton()),
              (std::vector<std::string>{"New XY Controller", "New XLFO [disabled]", "New Envelope Generator",
                                        "New Envelope Follower", "New MIDI Source", "Sort Slots"}));
    // Each addition is one step for undo.
    editor->undo();
    // The undo takes back one addition, 6 to 5, and the XLFO item is enabled again.
    system.advance(50);
    EXPECT_EQ(section()->interfaces().size(), 5u);
    EXPECT_EQ(openMenu(*section()->bar().addSourceButton()).at(1), "New XLFO");
}

TEST_F(ModulationSectionTest, DropOnTargetCreatesSlotAndFullListRefuses) {
    openShown();
    // The knob is bound before the source exists, so the drop below finds a target under the
    // pointer.
    gui::ValueControl* knob = targetKnob("Input Level");
    addSource("New XLFO");
    SourceDragButton* handle = section()->interfaces().at(0)->dragButton(0);
    drag(*handle, *knob);
    // The drop makes slot index 0, named "Slot 1": XLFO 1 onto Input Level, with level 0.160 and
    // neither bypassed nor inverted.
    ASSERT_EQ(slotCount(), 1);
    EXPECT_EQ(text("Slot 1 Source"), "XLFO 1");
    EXPECT_EQ(text("Slot 1 Target"), "Input Level");
    EXPECT_EQ(text("Slot 1 Level"), "0.160");
    EXPECT_EQ(text("Slot 1 Bypassed"), param("Slot 1 Bypassed").plainToText(0));
    EXPECT_EQ(text("Slot 1 Inverted"), param("Slot 1 Inverted").plainToText(0));
    ASSERT_TRUE(section()->slots().getSlotInterface(0));
    // The new row is placed in the XLFO panel's own container.
    EXPECT_EQ(section()->slots().getSlotInterface(0)->parent.get(), static_cast<gui::Control*>(&section()->interfaces()[0]->container()));
    EXPECT_EQ(history().undoCount(), 2);  // the source, then the connection

    // The drag made the first slot, so the loop starts at 1 and its 23 more slots fill the list to
    // 24.
    for (int i = 1; i < 24; ++i) section()->slots().createSlot(8, -1);
    system.advance(50);
    ASSERT_EQ(slotCount(), 24);
    // A second drop onto the same knob must leave the count at 24 and tell the user why through
    // the editor's hint.
    drag(*handle, *knob);
    EXPECT_EQ(slotCount(), 24);
    EXPECT_EQ(editor->hintText(), Editor::kNoFreeSlots);
}

TEST_F(ModulationSectionTest, DropOnHoverItemShowsMessageAndChangesNothing) {
    openShown();
    addSource("New XLFO");
    SourceDragButton* handle = section()->interfaces().at(0)->dragButton(0);
    ASSERT_FALSE(section()->bar().buttons().empty());
    // Bar buttons react only to hovering during a drag, so a drop on one shows kHoverOnly and
    // makes no slot.
    drag(*handle, *section()->bar().buttons()[0]);
    EXPECT_EQ(slotCount(), 0);
    EXPECT_EQ(editor->hintText(), Editor::kHoverOnly);
}

TEST_F(ModulationSectionTest, SourceButtonsShowTheirPanelsTitlesSideBySide) {
    openShown();
    // A button shows its panel's title whole, or on a crowded map its number, or nothing; buttons
    // never cover each other.
    auto check = [&](bool crowded) {
        // Buttons and panels are read again on each call, so the lambda sees the list after each
        // batch of additions.
        const auto& buttons = section()->bar().buttons();
        const auto shown = section()->interfaces();
        ASSERT_EQ(buttons.size(), shown.size());
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            SourceSelectionBar::SourceButton& b = *buttons[i];
            const std::string full = shown[i]->panel().displayName(), title = shown[i]->panel().title();
            const std::string name = b.text().text.get();
            // When crowded, a button may drop its name, keep the full name or the title, or keep
            // only the title's last word: a title such as "XLFO 3" gives "3". With no space, rfind
            // gives npos, and npos + 1 wraps to 0, so the whole title is taken.
            if (crowded)
                EXPECT_TRUE(name.empty() || name == full || name == title ||
                            name == title.substr(title.rfind(' ') + 1))
                    << name;
            else
                EXPECT_EQ(name, full);
            // The name is measured on a fresh Text at the button's size, so the check is on the
            // whole string; it must fit together with both margins.
            gui::Text whole;
            whole.size = b.text().size.get();
            whole.text = name;
            EXPECT_LE(whole.getWidth() + 2 * b.textMargin, b.width()) << "the whole name fits: " << name;
            // Strictly less than: neighbours run left to right and never touch.
            if (i > 0) {
                EXPECT_LT(buttons[i - 1]->bounds.get().right, b.bounds.get().left) << i;
            }
        }
    };
    // One source each of four kinds: few enough that every button shows its full name.
    for (const char* kind : {"New XY Controller", "New XLFO", "New Envelope Generator", "New MIDI Source"})
        addSource(kind);
    system.advance(600);
    check(false);
    // Every list full: the most buttons the map ever holds.
    for (const char* kind : {"New XY Controller", "New XLFO", "New Envelope Generator", "New Envelope Follower",
                             "New MIDI Source"})
        for (int i = 0; i < 8; ++i) addSource(kind);
    // Eight requests per kind go past each list's limit, so every list ends full. The extra 600 ms
    // pass before the crowded check.
    system.advance(600);
    check(true);
}

TEST_F(ModulationSectionTest, DwellingOnASourceButtonDuringADragScrollsToItsSource) {
    openShown();
    for (int i = 0; i < 4; ++i) addSource("New XLFO");
    // Starts at the first XLFO, so the scroll position has room to grow.
    section()->scrollToSource(1, 0);
    gui::ScrollArea& area = section()->strip().area();
    const float start = area.scrollPosition();
    const gui::Point a = centre(*section()->interfaces()[0]->dragButton(0));
    const gui::Point b = centre(*section()->bar().buttons().back());
    window().moveMouse(a.x, a.y);
    window().pressButton(gui::native::LeftButton, a.x, a.y);
    window().moveMouse(b.x, b.y);
    // At 100 ms short of kDwellMs the strip has not moved. The next 150 ms pass the dwell by 50
    // ms, and the strip scrolls.
    system.advance(gui::DragStage::kDwellMs - 100);
    EXPECT_EQ(area.scrollPosition(), start);  // not yet
    system.advance(150);
    EXPECT_GT(area.scrollPosition(), start);
    window().releaseButton(gui::native::LeftButton, b.x, b.y);
    system.advance(50);
    // The release over a bar button, a hover-only place, makes no slot.
    EXPECT_EQ(slotCount(), 0);
}

TEST_F(ModulationSectionTest, SelectorDragScrollsAndAShortPressJumps) {
    openShown();
    for (int i = 0; i < 5; ++i) addSource("New XLFO");
    SourceSelectionBar& bar = section()->bar();
    gui::ScrollArea& area = section()->strip().area();
    // Five XLFOs make the content wider than the strip, so there is room to scroll.
    ASSERT_GT(area.maximumPosition(), 0);
    area.setScrollPosition(0);
    const gui::Point origin = bar.toRoot({0, 0});
    const gui::Rect selector = bar.selectorRect();
    // Along the top edge, clear of the source buttons.
    const int x = origin.x + selector.left + 2, y = origin.y + 1;
    // A wobble within the threshold is a click: the strip jumps to the clicked place, here the end.
    const int end = origin.x + bar.width() - SourceSelectionBar::kAddWidth - 12;
    // The press point lies 12 px inside the map's end, just left of the add button's kAddWidth. A
    // click that far right lands at the content's end, so the position equals maximumPosition.
    window().moveMouse(end, y);
    window().pressButton(gui::native::LeftButton, end, y);
    window().moveMouse(end - 3, y);
    window().releaseButton(gui::native::LeftButton, end - 3, y);
    EXPECT_EQ(area.scrollPosition(), float(area.maximumPosition()));
    // Lets the click's timers run out before the drag below starts.
    system.advance(600);
    // A drag moves the strip by the pointer's movement scaled from the map to the content.
    area.setScrollPosition(0);
    window().moveMouse(x, y);
    window().pressButton(gui::native::LeftButton, x, y);
    window().moveMouse(x + 20, y);
    window().releaseButton(gui::native::LeftButton, x + 20, y);
    // The map width is the bar less kAddWidth and 8 px, and the content width counts as at least
    // the area's width. Example: content 1600 and map 400 give a scale of 4, so 20 px of pointer
    // movement is 80 px of scroll, capped at maximumPosition. The 1 px tolerance covers rounding.
    const float scale = float(std::max(area.contentWidth(), area.width())) / float(bar.width() - SourceSelectionBar::kAddWidth - 8);
    EXPECT_NEAR(area.scrollPosition(), std::min(20.0f * scale, float(area.maximumPosition())), 1.0f);
}

TEST_F(ModulationSectionTest, EnvelopeStagesShareTheDisplaysIndicator) {
    openShown();
    addSource("New Envelope Generator");
    addSource("New Envelope Generator");
    ModulationIndicatorManager& indicators = section()->indicators();
    // The attack parameter has no indicator of its own; the second envelope's stage parameters are
    // gathered on its display.
    EXPECT_FALSE(indicators.indicatorOf(indexOf("EG 2 Attack")));
    auto& envelope = dynamic_cast<EGSourceInterface&>(section()->interfaces()[1]->panel()).envelope();
    ModulationIndicator* shown = indicators.indicatorOn(&envelope);
    ASSERT_TRUE(shown);
    // Six consecutive targets from firstTarget; the checks on attack's target below show the stage
    // lies in that run.
    EXPECT_EQ(shown->targetCount(), 6);
    // Hidden while nothing modulates any of the six.
    EXPECT_EQ(shown->state(), ModulationIndicator::Hidden);
    auto* attack = dynamic_cast<ModulationTargetParameter*>(&param("EG 2 Attack"));
    ASSERT_TRUE(attack);
    EXPECT_GE(attack->target(), shown->firstTarget());
    EXPECT_LT(attack->target(), shown->firstTarget() + 6);
    // Modulating one stage is enough to mark the shared indicator Modulated after the refresh.
    section()->slots().createSlot(8, attack->target());
    editor->refreshControls();
    EXPECT_EQ(shown->state(), ModulationIndicator::Modulated);
}

TEST_F(ModulationSectionTest, LoopShowsWarningUntilBypassed) {
    openShown();
    addSource("New XLFO");
    const int slot = section()->slots().createSlot(8, 16);  // XLFO 1 onto its own frequency
    // The first slot of an empty list has index 0.
    ASSERT_EQ(slot, 0);
    editor->refreshControls();
    SlotInterface* row = section()->slots().getSlotInterface(0);
    ASSERT_TRUE(row);
    // A source on its own parameter forms a loop, shown as a warning on the row until the slot is
    // bypassed.
    EXPECT_TRUE(row->warningShown());
    click(*row->bypassButton());
    system.advance(50);
    // Read again through the list rather than the old pointer, so the check is on the row as now
    // shown.
    EXPECT_FALSE(section()->slots().getSlotInterface(0)->warningShown());
}

TEST_F(ModulationSectionTest, IndicatorHighlightsChainAndSecondClickClears) {
    openShown();
    gui::ValueControl* knob = targetKnob("Wet Level");
    addSource("New XLFO");
    addSource("New XLFO");
    AbstractSlotController& list = section()->slots();
    // The target index the editor gives the bound knob. A negative value would mean the knob is no
    // target, so the test stops there.
    const int wet = mod().targetOf(knob);
    ASSERT_GE(wet, 0);
    list.createSlot(8, 0);                                  // slot 0: elsewhere
    list.createSlot(8, wet);                                // slot 1: the knob
    list.createSlot(9, Editor::kFirstSlotLevelTarget + 1);  // slot 2: slot 1's level
    editor->refreshControls();
    system.advance(50);
    ModulationIndicator* indicator = section()->indicators().indicatorOf(indexOf("Wet Level"));
    ASSERT_TRUE(indicator);
    EXPECT_EQ(indicator->state(), ModulationIndicator::Modulated);
    EXPECT_TRUE(indicator->visible.get());
    click(*indicator);
    // Selecting the indicator filters the list. Slot 1 targets the knob and slot 2 feeds slot 1's
    // level, so both are highlighted; slot 0 leads elsewhere and is dimmed.
    EXPECT_EQ(indicator->state(), ModulationIndicator::Selected);
    EXPECT_EQ(list.highlightState(0), AbstractSlotController::Dimmed);
    EXPECT_EQ(list.highlightState(1), AbstractSlotController::Highlighted);
    EXPECT_EQ(list.highlightState(2), AbstractSlotController::Highlighted);
    // A second click on the same indicator clears the filter, and every row goes back to Normal.
    click(*indicator);
    EXPECT_EQ(indicator->state(), ModulationIndicator::Modulated);
    for (int s = 0; s < 3; ++s) EXPECT_EQ(list.highlightState(s), AbstractSlotController::Normal);
}

TEST_F(ModulationSectionTest, IndicatorWhileSectionHiddenOnlyFlashesTheButton) {
    openShown(false);
    gui::ValueControl* knob = targetKnob("Wet Level");
    section()->slots().createSlot(8, mod().targetOf(knob));
    editor->refreshControls();
    ModulationIndicator* indicator = section()->indicators().indicatorOf(indexOf("Wet Level"));
    ASSERT_TRUE(indicator);
    // The editor's toggle that shows the section; its value stays false throughout.
    auto* button = dynamic_cast<LorimaneInterface&>(*editor).modulationButton();
    // What the window shows of the button: the flash must be seen, not only be a state.
    auto face = [&] {
        // Copies the button's pixels from the back buffer, so the check is on what the window
        // shows.
        const gui::Bitmap* drawn = ui->windowControl()->backBuffer();
        const gui::Rect r = rootRect(*button);
        std::vector<uint32_t> pixels;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) pixels.push_back(drawn->pixel(x, y));
        return pixels;
    };
    // The cursor leaves and 400 ms pass, so no hover colour is in the baseline.
    window().moveCursorOutside();
    system.advance(400);
    const std::vector<uint32_t> normal = face();
    const gui::Point p = centre(*indicator);
    // The cursor leaves at once after the click, so any Hovered look after it comes from the
    // flash, not from the pointer.
    window().click(p.x, p.y);
    window().moveCursorOutside();
    EXPECT_EQ(button->visualState(), gui::Button::Hovered);
    // No filter is set and the section stays closed: the click only flashes the button.
    EXPECT_FALSE(section()->slots().hasFilter());
    EXPECT_FALSE(button->value.get()) << "the section stays hidden";
    // At 120 ms the flash is under way and its pixels differ from the baseline.
    system.advance(120);
    EXPECT_NE(face(), normal) << "the flash shows";
    // After kFlashMs and 400 ms more, the button is Normal and its pixels match the baseline
    // again.
    system.advance(ModulationIndicatorManager::kFlashMs + 400);
    EXPECT_EQ(button->visualState(), gui::Button::Normal);
    EXPECT_EQ(face(), normal);
}

TEST_F(ModulationSectionTest, CountChangeKeepsTheHighlightAndSlotChangesFollowIt) {
    openShown();
    gui::ValueControl* knob = targetKnob("Wet Level");
    addSource("New XLFO");
    AbstractSlotController& list = section()->slots();
    list.createSlot(8, 0);                     // slot 0, dimmed under the filter below
    list.createSlot(8, mod().targetOf(knob));  // slot 1
    editor->refreshControls();
    // Filters on the knob's target, so slot 1 is highlighted and slot 0 dimmed.
    list.setTargetFilter(mod().targetOf(knob), 1);
    ASSERT_EQ(list.highlightState(1), AbstractSlotController::Highlighted);
    // The count parameter belongs to no slot: its change must not clear the filter as a change
    // of the dimmed slot 0 would.
    editor->refreshParameter(indexOf("Num Active Slots"));
    EXPECT_TRUE(list.hasFilter());
    EXPECT_EQ(list.highlightState(1), AbstractSlotController::Highlighted);
    // Slot names count from 1, so "Slot 1 Level" belongs to the dimmed slot 0, and its refresh
    // clears the filter.
    editor->refreshParameter(indexOf("Slot 1 Level"));
    EXPECT_FALSE(list.hasFilter());
}

TEST_F(ModulationSectionTest, DropAnimationRunsIntoTheNewSlotsOwnRow) {
    openShown();
    gui::ValueControl* knob = targetKnob("Wet Level");
    addSource("New XLFO");
    addSource("New XLFO");
    section()->scrollToSource(1, 0);
    section()->slots().createSlot(9, 0);  // XLFO 2's row comes first in the list
    editor->refreshControls();
    // XLFO 1's handle goes to the knob with no pause, so the drop animation is still running when
    // checked at 100 ms.
    const gui::Point a = centre(*section()->interfaces()[0]->dragButton(0)), b = centre(*knob);
    window().moveMouse(a.x, a.y);
    window().pressButton(gui::native::LeftButton, a.x, a.y);
    window().moveMouse(b.x, b.y);
    window().releaseButton(gui::native::LeftButton, b.x, b.y);
    system.advance(100);
    ModulationDragStage* stage = nullptr;
    // The stage is among the root's children only while it animates; the loop keeps the last one
    // found.
    for (gui::Control* c : root().children())
        if (auto* s = dynamic_cast<ModulationDragStage*>(c)) stage = s;
    ASSERT_TRUE(stage);
    EXPECT_TRUE(stage->animating());
    // The new slot comes after XLFO 2's, at index 1, and the animation runs to that slot's row in
    // XLFO 1's container.
    EXPECT_EQ(stage->droppedSlot(), 1);
    ASSERT_TRUE(stage->targetRow());
    EXPECT_EQ(stage->targetRow()->parent.get(), static_cast<gui::Control*>(&section()->interfaces()[0]->container()));
    system.advance(ModulationDragStage::kDropAnimationMs);
    // Once kDropAnimationMs has passed, no stage is left on the root.
    for (gui::Control* c : root().children()) EXPECT_FALSE(dynamic_cast<ModulationDragStage*>(c));
}

TEST_F(ModulationSectionTest, TargetMenuGroupsTargetsBySectionAndSourceAndOffersOnlyThoseInUse) {
    openShown();
    addSource("New XLFO");
    // The panel's add-slot button makes a slot with this source and no target yet.
    section()->interfaces()[0]->container().addSlotButton(0)->clicked();
    system.advance(50);
    ASSERT_TRUE(section()->slots().getSlotInterface(0));
    EXPECT_EQ(text("Slot 1 Source"), "XLFO 1");
    EXPECT_EQ(text("Slot 1 Target"), "< Target >");
    // Scrolls back to the first XLFO before each opening, so the slot's target button is in sight;
    // choose picks an item by its text.
    auto menu = [&](const std::string& choose = {}) {
        section()->scrollToSource(1, 0);
        return openMenu(*section()->slots().getSlotInterface(0)->targetButton(), choose);
    };
    const std::vector<std::string> lines = menu();
    // Every target two moves away: a group, then the target in it, in target order, named so that
    // group and item make the target's name.
    std::vector<std::string> groups, targets;
    std::string group;
    for (const std::string& line : lines) {
        // Two leading spaces mark an item inside a submenu; a line without them is a group.
        const bool item = line.rfind("  ", 0) == 0;
        // Four spaces would mean a second level of nesting.
        ASSERT_NE(line.rfind("    ", 0), 0u) << "no deeper than one submenu: " << line;
        // Markers such as " [disabled]" or " [checked]" are cut before the name is used.
        std::string name = line.substr(item ? 2 : 0);
        name = name.substr(0, name.find(" ["));
        if (!item) {
            groups.push_back(line);
            group = name;
            continue;
        }
        // Joins group and item into the parameter's text for a target. "Slot 1" under Slot Levels
        // gives "Slot 1 Level", items under Input and Output stand alone, and "Phase Offset" under
        // "XLFO 1" gives "XLFO 1 Phase Offset".
        if (group == "Slot Levels")
            targets.push_back(name + " Level");
        else if (group == "Input and Output")
            targets.push_back(name);
        else
            targets.push_back(group + " " + name);
    }
    const AbstractPluginParameter& target = param("Slot 1 Target");
    std::vector<std::string> all;
    // Every target value from 1 to the maximum, in order, as the parameter names it. The lone "<
    // Target >" line is a group and adds no entry to targets, so the two lists line up.
    for (int t = 1; t <= int(target.maxValue()); ++t) all.push_back(target.plainToText(float(t)));
    EXPECT_EQ(targets, all);
    // Only XLFO 1 exists, so the other source groups are greyed; Delay, Filter, Input and Output
    // and Slot Levels stay enabled here.
    const std::vector<std::string> expectedGroups = {
        "< Target >",         "Delay 1",           "Delay 2",           "Filter 1",          "Filter 2",
        "XLFO 1",             "XLFO 2 [disabled]", "XLFO 3 [disabled]", "XLFO 4 [disabled]", "XLFO 5 [disabled]",
        "XLFO 6 [disabled]",  "EG 1 [disabled]",   "EG 2 [disabled]",   "EG 3 [disabled]",   "EG 4 [disabled]",
        "EG 5 [disabled]",    "EG 6 [disabled]",   "EF 1 [disabled]",   "EF 2 [disabled]",   "EF 3 [disabled]",
        "EF 4 [disabled]",    "Input and Output",  "Slot Levels"};
    // "< Target >" is the one item of its own; it is marked while no target is chosen.
    ASSERT_FALSE(groups.empty());
    // Strips the marker from the first group only, so the others' [disabled] still counts in the
    // comparison.
    groups[0] = groups[0].substr(0, groups[0].find(" ["));
    EXPECT_EQ(groups, expectedGroups);
    // Returns the first line starting with the prefix, or "missing", so a failed lookup shows in
    // the message.
    auto find = [&](const std::vector<std::string>& in, const std::string& start) {
        const auto at = std::find_if(in.begin(), in.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
        return at == in.end() ? std::string("missing") : *at;
    };
    // Inside a greyed group every target is greyed too; slot 1's own level is in use.
    EXPECT_EQ(find(lines, "  Glide") , "  Glide");  // XLFO 1's
    // Six XLFO groups each hold a Glide, and five of them belong to absent sources.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "  Glide [disabled]"), 5);
    // Slot 1's level is offered and slot 2's is not, as only one slot exists.
    EXPECT_EQ(find(lines, "  Slot 1"), "  Slot 1");
    EXPECT_EQ(find(lines, "  Slot 2"), "  Slot 2 [disabled]");

    // XLFO 1's Phase Offset is the one enabled item of that name.
    menu("Phase Offset");
    system.advance(50);
    EXPECT_EQ(text("Slot 1 Target"), "XLFO 1 Phase Offset");
    EXPECT_EQ(section()->slots().getSlotInterface(0)->targetButton()->text().text.get(), "XLFO 1 Phase Offset");
    const std::vector<std::string> again = menu();
    // Reopened, both the group and its item carry the check mark.
    EXPECT_EQ(find(again, "XLFO 1"), "XLFO 1 [checked]");
    EXPECT_EQ(find(again, "  Phase Offset"), "  Phase Offset [checked]");

    addSource("New XLFO");
    addSource("New XLFO");
    // With three XLFOs, the third group is enabled and carries no marker.
    EXPECT_EQ(find(menu(), "XLFO 3"), "XLFO 3");
}

TEST_F(ModulationSectionTest, RemoveSlotTakesTheSlotsModulatingItsLevel) {
    openShown();
    addSource("New XLFO");
    AbstractSlotController& list = section()->slots();
    list.createSlot(8, 0);
    list.createSlot(8, Editor::kFirstSlotLevelTarget + 0);  // modulates slot 0's level
    list.createSlot(8, 2);
    editor->refreshControls();
    // Removing slot 0 also takes slot 1, which modulates slot 0's level. Slot 2 moves down to
    // index 0 with its target 2, and one row is left.
    click(*list.getSlotInterface(0)->removeButton());
    ASSERT_EQ(slotCount(), 1);
    EXPECT_EQ(slots().getTarget(0), 2);
    EXPECT_EQ(list.slotInterfaceCount(), 1);
}

TEST_F(ModulationSectionTest, LevelsOfOneSourceMoveTogetherUnderTheLinkingModifier) {
    openShown();
    addSource("New XLFO");
    addSource("New XLFO");
    AbstractSlotController& list = section()->slots();
    list.createSlot(8, 0);
    list.createSlot(9, 1);
    list.createSlot(8, 2);
    editor->refreshControls();
    // Brings the first XLFO's rows into view, so the slider is under the pointer.
    section()->scrollToSource(1, 0);
    const std::string other = text("Slot 2 Level");
    const gui::Point p = centre(*list.getSlotInterface(0)->levelSlider());
    window().moveMouse(p.x, p.y);
    // Alt is held through press, move and release. The 12 px drag moves slot 0's level, and slot
    // 2, made with the same source, takes the same value.
    window().pressButton(gui::native::LeftButton, p.x, p.y, gui::native::KeyAlt);
    window().moveMouse(p.x + 12, p.y, gui::native::KeyAlt);
    window().releaseButton(gui::native::LeftButton, p.x + 12, p.y, gui::native::KeyAlt);
    system.advance(50);
    // The level no longer reads its default of 0.160, so the drag took effect.
    EXPECT_NE(text("Slot 1 Level"), "0.160");
    EXPECT_EQ(text("Slot 3 Level"), text("Slot 1 Level"));
    EXPECT_EQ(text("Slot 2 Level"), other);  // another source's slot stays
}

// A factory whose default presets always apply, and a section the editor never refreshes: the
// count change of an addition never reaches it.
class SilentFactory : public SourceController::Listener {
public:
    explicit SilentFactory(gui::UserInterface* ui) : ui_(ui) {}
    // No button, panel or row is ever made, so the section has nothing to show for an addition.
    gui::Button* createSourceButton(int) override { return nullptr; }
    LorimaneSourceInterface* createSourceInterface(int, int) override { return nullptr; }
    SlotInterface* createSlotInterface() override { return nullptr; }
    bool applyDefaultPreset(int, int) override { return true; }

private:
    gui::UserInterface* ui_;
};

TEST_F(ModulationSectionTest, AnAdditionThatNeverArrivesStopsBlockingLaterAdditions) {
    openShown();
    ModulationArt art(ui.get());
    SilentFactory factory(ui.get());
    // Built on the editor's own parameters, so its additions change the real count the test reads.
    auto* lone = new SourceController(ui.get(), mod(), factory, art);
    // Gives the controller the section's list 1 as an XLFO kind, so its additions raise Num Active
    // XLFOs.
    lone->addSourceKind(section()->list(1), "XLFO", 2, 1);
    // The first request raises the count to 1, then waits for the change to come back, which it
    // never does.
    lone->addSource(0);
    EXPECT_TRUE(lone->additionPending());
    EXPECT_EQ(int(param("Num Active XLFOs").value()), 1);
    lone->addSource(0);  // still pending
    EXPECT_EQ(int(param("Num Active XLFOs").value()), 1);
    // After kAdditionTimeoutMs and 50 ms more, the wait is dropped and the next request raises the
    // count to 2.
    system.advance(SourceController::kAdditionTimeoutMs + 50);
    EXPECT_FALSE(lone->additionPending());
    lone->addSource(0);
    EXPECT_EQ(int(param("Num Active XLFOs").value()), 2);
    // Drag items are released and children deleted before the controller itself; it was made with
    // new outside the editor, so the test deletes it.
    lone->releaseDragItems();
    lone->deleteAllChildren();
    delete lone;
}

TEST_F(ModulationSectionTest, RemovalWaitsForItsAnimationAndFollowsTheList) {
    openShown();
    for (int i = 0; i < 3; ++i) addSource("New XLFO");
    section()->slots().createSlot(9, 0);   // XLFO 2
    section()->slots().createSlot(10, 1);  // XLFO 3
    editor->refreshControls();
    // Brings the second XLFO panel into view, so its remove button can be pressed.
    section()->scrollToSource(1, 1);
    // A press, not a click, so the removal animation is still running for the checks below.
    press(*section()->interfaces()[1]->removeButton());
    // Until kRemovalMs passes, the count stays at 3 and additions are refused.
    EXPECT_TRUE(section()->removalPending());
    EXPECT_EQ(int(param("Num Active XLFOs").value()), 3);
    openMenu(*section()->bar().addSourceButton(), "New XLFO");  // ignored while the removal runs
    EXPECT_EQ(int(param("Num Active XLFOs").value()), 3);
    // Once the removal ends, XLFO 2 is gone. The slot that was on XLFO 3 now reads XLFO 2, and the
    // panel now second holds set 1, counting from 0.
    system.advance(SourceController::kRemovalMs);
    EXPECT_FALSE(section()->removalPending());
    EXPECT_EQ(int(param("Num Active XLFOs").value()), 2);
    ASSERT_EQ(slotCount(), 1);
    EXPECT_EQ(text("Slot 1 Source"), "XLFO 2");  // the former third follows its set
    ASSERT_EQ(section()->interfaces().size(), 2u);
    EXPECT_EQ(section()->interfaces()[1]->set(), 1);
}

TEST_F(ModulationSectionTest, UndoDuringPendingRemovalRemovesNothing) {
    openShown();
    for (int i = 0; i < 3; ++i) addSource("New XLFO");
    section()->slots().createSlot(10, 0);  // XLFO 3
    editor->refreshControls();
    section()->scrollToSource(1, 2);
    // Removal of the third XLFO starts and is left pending.
    press(*section()->interfaces()[2]->removeButton());
    // The list changes under the running removal: the third XLFO is gone already.
    editor->undo();
    editor->undo();
    // When the removal timer ends, the count is 2 rather than 1, no slot is left and the pending
    // flag is down.
    system.advance(SourceController::kRemovalMs + 50);
    EXPECT_EQ(int(param("Num Active XLFOs").value()), 2);
    EXPECT_EQ(slotCount(), 0);
    EXPECT_EQ(section()->interfaces().size(), 2u);
    EXPECT_FALSE(section()->removalPending());
    addSource("New XLFO");  // nothing stays blocked
    EXPECT_EQ(int(param("Num Active XLFOs").value()), 3);
}

TEST_F(ModulationSectionTest, SourcePanelsPresetButtonsLoadTheirKindsPresetsIntoTheirOwnSet) {
    openShown();
    struct Case {
        const char* item;
        int kind;
        const char* preset;
        const char* first;   // a parameter the preset sets, of the first set
        const char* second;  // the same parameter of the second set, whose panel loads it
    };
    // Kinds 1 to 4 are the XLFO, envelope generator, envelope follower and MIDI source lists. Each
    // case adds two of its kind and loads the preset through the second panel.
    const Case cases[] = {{"New XLFO", 1, "Slow Sine", "XLFO 1 Frequency", "XLFO 2 Frequency"},
                          {"New Envelope Generator", 2, "Pluck", "EG 1 Decay", "EG 2 Decay"},
                          {"New Envelope Follower", 3, "Fast Ducker", "EF 1 Attack", "EF 2 Attack"},
                          {"New MIDI Source", 4, "Velocity", "MIDI Source 1 Input", "MIDI Source 2 Input"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        addSource(c.item);
        addSource(c.item);
        // Sets count from 0, so this is the kind's second panel.
        SourceInterface* shown = section()->interfaceOf(c.kind, 1);
        ASSERT_TRUE(shown);
        SectionPresetButton* presets = shown->panel().presetButton();
        ASSERT_TRUE(presets);
        EXPECT_TRUE(presets->isShowing());
        // In the title row beside the remove button, covering neither it nor a drag handle.
        EXPECT_LE(rootRect(*presets).bottom, rootRect(shown->panel()).top + LorimaneSourceInterface::kTitleHeight);
        EXPECT_LE(rootRect(*presets).right, rootRect(*shown->removeButton()).left);
        EXPECT_FALSE(overlap(*presets, *shown->dragButton(0)));
        // Values of both sets and the undo count before the load, so the load can be shown to
        // change only the second set, in one step.
        const std::string before = text(c.first), other = text(c.second);
        const int steps = history().undoCount();
        const std::vector<std::string> items = openMenu(*presets, c.preset);
        system.advance(50);
        // The menu offers Default and the named preset, and ends with the save-as entry.
        EXPECT_NE(std::find(items.begin(), items.end(), "Default"), items.end());
        EXPECT_NE(std::find(items.begin(), items.end(), c.preset), items.end());
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items.back(), ComponentPresetHandler::kSaveAs);
        EXPECT_NE(text(c.second), other) << "the panel's own set takes the preset";
        EXPECT_EQ(text(c.first), before) << "the other set keeps its settings";
        EXPECT_EQ(history().undoCount(), steps + 1);
    }
    // The XY pad has no section presets.
    addSource("New XY Controller");
    // Kind 0 is the XY pad; its panel has no preset button at all.
    ASSERT_TRUE(section()->interfaceOf(0, 0));
    EXPECT_FALSE(section()->interfaceOf(0, 0)->panel().presetButton());
}

TEST_F(ModulationSectionTest, TheSourceBarNamesAMidiSourceAfterWhatItListensTo) {
    openShown();
    addSource("New MIDI Source");
    addSource("New MIDI Source");
    auto names = [&] {
        std::vector<std::string> shown;
        for (SourceSelectionBar::SourceButton* b : section()->bar().buttons()) shown.push_back(b->text().text.get());
        return shown;
    };
    // A new MIDI source listens to the mod wheel, and each name ends with its short number.
    EXPECT_EQ(names(), (std::vector<std::string>{"Mod Wheel (MS 1)", "Mod Wheel (MS 2)"}));
    // Set as the host would, one parameter at a time: a controller source shows its controller
    // number, a velocity source the word.
    hostSet("MIDI Source 1 Input", "Controller");
    hostSet("MIDI Source 1 Controller Number", "7");
    hostSet("MIDI Source 2 Input", "Velocity");
    EXPECT_EQ(names(), (std::vector<std::string>{"7 (MS 1)", "Velocity (MS 2)"}));
}

TEST_F(ModulationSectionTest, AddSlotStaysInReachAndAClickOnAnArrowScrollsAStep) {
    // The narrow layout, where a third column of slots runs past the strip's end.
    dynamic_cast<LorimaneSettings&>(plugin->settings()).interfaceLayout = 0;
    openShown();
    addSource("New XLFO");
    SourceContainer& container = section()->interfaces()[0]->container();
    gui::ScrollArea& area = section()->strip().area();
    // Slot after slot, the button moves on into new columns; each time it is still in sight.
    for (int i = 1; i <= 20; ++i) {
        // Each click adds one slot to XLFO 1, so the count equals the loop index. After each, the
        // add button must lie inside the strip horizontally, the strip having scrolled to follow
        // it.
        click(*container.addSlotButton(0));
        ASSERT_EQ(slotCount(), i);
        const gui::Rect add = rootRect(*container.addSlotButton(0)), strip = rootRect(area);
        EXPECT_GE(add.left, strip.left) << i;
        EXPECT_LE(add.right, strip.right) << i;
    }
    // Twenty slots reach past the narrow strip, so it must have scrolled.
    ASSERT_GT(area.scrollPosition(), 0.0f);

    // A click on an arrow scrolls by half of what shows; a hold scrolls as long as it lasts.
    gui::ScrollButton& left = section()->strip().leftButton();
    // Halved in integers before the float conversion: a width of 501 steps 250.
    const float step = float(area.width() / 2);
    area.setScrollPosition(float(area.maximumPosition()));
    const float end = area.scrollPosition();
    // The end must be more than one step from 0, so a whole step can be seen.
    ASSERT_GT(end, step);
    ASSERT_TRUE(left.isShowing());
    click(left);
    // A single click moves exactly one step back from the end.
    EXPECT_FLOAT_EQ(area.scrollPosition(), end - step);
    area.setScrollPosition(end);
    const gui::Point p = centre(left);
    window().moveMouse(p.x, p.y);
    window().pressButton(gui::native::LeftButton, p.x, p.y);
    // Held for 1000 ms, the arrow keeps scrolling; more than 20 px must pass.
    system.advance(1000);
    window().releaseButton(gui::native::LeftButton, p.x, p.y);
    const float held = end - area.scrollPosition();
    EXPECT_GT(held, 20.0f);
    system.advance(600);
    // In the 600 ms after the release, the position moves less than 10 px more.
    EXPECT_NEAR(end - area.scrollPosition(), held, 10.0f) << "the hold stops where it is let go";
}

TEST_F(ModulationSectionTest, AClickOnTheEmptyStripRightOfThePanelsClearsTheHighlight) {
    openShown();
    gui::ValueControl* knob = targetKnob("Wet Level");
    addSource("New XLFO");
    AbstractSlotController& list = section()->slots();
    list.createSlot(8, mod().targetOf(knob));
    editor->refreshControls();
    list.setTargetFilter(mod().targetOf(knob), 1);
    ASSERT_TRUE(list.hasFilter());
    const gui::Rect strip = rootRect(section()->strip().area());
    const gui::Rect panels = rootRect(*section()->interfaces().back());
    // 10 px inside the strip's right edge, at its vertical middle.
    const int x = strip.right - 10, y = strip.top + strip.height() / 2;
    // The point must lie more than 10 px right of the last panel, so the click lands on empty
    // strip.
    ASSERT_GT(x, panels.right + 10);
    window().click(x, y);
    system.advance(600);
    EXPECT_FALSE(list.hasFilter());
}

TEST_F(ModulationSectionTest, TheStripsHintShowsWholeInBothLayouts) {
    // Each pass opens a fresh editor but the plugin stays, so the XLFO count is reset to 0 before
    // opening and the pass starts without sources.
    for (int layout : {0, 1}) {
        SCOPED_TRACE(layout);
        dynamic_cast<LorimaneSettings&>(plugin->settings()).interfaceLayout = layout;
        param("Num Active XLFOs").setValue(0.0f, 0);
        openShown();
        addSource("New XLFO");
        ASSERT_EQ(section()->hintText(), SourceController::kHintNoSlots);
        gui::Label& hint = section()->hintLabel();
        ASSERT_TRUE(hint.isShowing());
        const gui::Rect shown = rootRect(hint), strip = rootRect(section()->strip().area());
        EXPECT_EQ(strip.intersection(shown), shown) << "the hint lies in the visible strip";
        EXPECT_FALSE(overlap(hint, *section()->interfaces()[0]));
        // Its text, descenders included, inside the label's margins.
        const gui::Rect inside = hint.segmentRect(0);
        gui::Text& t = hint.text();
        EXPECT_LE(t.getWidth(), inside.width());
        EXPECT_LE(t.getHeight(), inside.height());
        // Dropping the editor and interface lets the next pass open anew.
        editor.reset();
        ui.reset();
    }
}

}  // namespace
