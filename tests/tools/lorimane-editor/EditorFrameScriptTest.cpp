// The editor's frame and strip driven by scripts as a user drives them: the top and bottom bars,
// MIDI learn, the value display, the filter buttons and what locate finds. Where a script cannot
// print what it checks, the test reads the running editor in-process.

#include <gtest/gtest.h>

#include <sstream>

#include "gui/Label.h"
#include "gui/MultiLabel.h"
#include "gui/RootControl.h"
#include "gui/native/WindowInterface.h"
#include "interface/GenericPluginInterface.h"
#include "interface/HelpHintWindow.h"
#include "interface/LorimaneInterface.h"
#include "interface/ValueDisplay.h"
#include "interface/controls/ModulationComponentDisplay.h"
#include "interface/delay/FilterButton.h"
#include "interface/delay/FilterSection.h"
#include "interface/modulation/ModulationIndicator.h"
#include "interface/modulation/ModulationIndicatorManager.h"
#include "interface/modulation/SourceController.h"
#include "interface/modulation/SourceSlotController.h"
#include "tools/lorimane-editor/EditorSession.h"
#include "tools/lorimane-editor/ScriptRunner.h"

namespace {

class EditorFrameScriptTest : public ::testing::Test {
protected:
    void SetUp() override { open({}); }

    void open(const EditorSession::Options& options) {
        runner.reset();
        session.reset();
        std::string error;
        session = EditorSession::open(options, out, error);
        ASSERT_TRUE(session) << error;
        runner = std::make_unique<ScriptRunner>(*session, out);
        // No welcome hint in the way, and the drag hints off as a first start has them.
        GenericPlugin::sharedSettings()->showComponentDisplays = false;
        session->editor().refreshControls();
        session->editor().hideHelpHint();
    }

    // Runs a script that must succeed; answers what it printed.
    std::string run(const std::string& script) {
        out.str("");
        err.str("");
        std::istringstream in(script);
        EXPECT_EQ(runner->runScript(in, err), 0) << err.str() << "\nscript:\n" << script;
        return out.str();
    }

    struct Rect {
        int x = 0, y = 0, w = 0, h = 0;
        std::string centre() const { return std::to_string(x + w / 2) + " " + std::to_string(y + h / 2); }
    };
    Rect locate(const std::string& name) {
        const std::string answer = run("locate " + name + "\n");
        Rect r;
        if (answer.size() <= name.size() + 4) return r;
        std::istringstream words(answer.substr(name.size() + 4));
        words >> r.x >> r.y >> r.w >> r.h;
        return r;
    }
    int undoSteps() {
        std::istringstream words(run("undo\n").substr(5));
        int steps = 0;
        words >> steps;
        return steps;
    }
    LorimaneInterface& editor() { return dynamic_cast<LorimaneInterface&>(session->editor()); }

    std::ostringstream out, err;
    std::unique_ptr<EditorSession> session;
    std::unique_ptr<ScriptRunner> runner;
};

// The MIDI Learn button starts and ends learn mode through the overlay, and the MIDI menu beside
// it stays in reach while the rest of the editor chooses learn targets.
TEST_F(EditorFrameScriptTest, MidiLearnButtonTogglesLearnModeAndTheMidiMenuStaysInReach) {
    const Rect learn = locate("MIDI Learn");
    const Rect menu = locate("MIDI Learn menu");
    ASSERT_GT(learn.w, 0);
    run("click " + learn.centre() + "\nwait 300\n");
    ASSERT_TRUE(session->editor().midiLearnActive());

    // A control under the overlay becomes the target; the menu button opens its menu.
    run("click " + locate("Delay L Feedback").centre() + "\nwait 300\n");
    EXPECT_GE(session->editor().learnTarget(), 0);
    const std::string items = run("menu cancel\nclick " + menu.centre() + "\nwait 300\n");
    EXPECT_NE(items.find("menu: Clear"), std::string::npos) << items;
    EXPECT_TRUE(session->editor().midiLearnActive());

    run("click " + learn.centre() + "\nwait 300\n");
    EXPECT_FALSE(session->editor().midiLearnActive());
    EXPECT_EQ(session->editor().learnTarget(), -1);
}

// Buttons that step or toggle take a quick second press as a second click.
TEST_F(EditorFrameScriptTest, StepAndToggleButtonsTakeEveryPressAsAClick) {
    const std::string first = run("preset\n");
    run("double-click " + locate("Next Preset").centre() + "\nwait 600\n");
    const std::string twice = run("preset\n");
    run("click " + locate("Previous Preset").centre() + "\nwait 600\n");
    const std::string back = run("preset\n");
    EXPECT_NE(twice, first);
    EXPECT_NE(back, twice) << "the second press of the double-click stepped too";
    EXPECT_NE(back, first) << "the second press of the double-click stepped too";

    // A double-click on A/B switches twice: back where it started.
    run("set Delay L Feedback=0.3\nclick " + locate("A/B").centre() + "\nwait 600\nset Delay L Feedback=0.6\n");
    const std::string b = run("print Delay L Feedback\n");
    run("double-click " + locate("A/B").centre() + "\nwait 600\n");
    EXPECT_EQ(run("print Delay L Feedback\n"), b);
}

// A drag released outside its knob ends with the value display hidden, without a further move.
TEST_F(EditorFrameScriptTest, ValueDisplayHidesWhenADragEndsOutsideItsControl) {
    const Rect knob = locate("Delay L Feedback");
    const std::string from = knob.centre();
    run("move " + from + "\nwait 100\n");
    ASSERT_TRUE(session->editor().valueDisplay()->visible.get());
    // Up and to the left, onto the strip's empty ground.
    run("drag " + from + " " + std::to_string(knob.x - 40) + " " + std::to_string(knob.y + 10) + " 6 20\nwait 100\n");
    EXPECT_FALSE(session->editor().valueDisplay()->visible.get());

    // Released over the knob, it stays while the pointer rests there.
    run("drag " + from + " " + from + " 2 20\nwait 100\n");
    EXPECT_TRUE(session->editor().valueDisplay()->visible.get());
}

// Ctrl-click on a filter button resets its filter as one step of the undo history.
TEST_F(EditorFrameScriptTest, FilterButtonResetIsOneUndoStep) {
    const Rect button = locate("filter buttons");
    ASSERT_GT(button.w, 0);
    run("set Filter 1 Freq=2000 Hz\nset Filter 1 Peak=50 %\nset Filter 1 Pan=0.5\n");
    // The changed filter is a step of its own, as if the user had made it.
    session->plugin().undoHistory()->record("changed");
    const std::string changed = run("print Filter 1 Freq\nprint Filter 1 Peak\nprint Filter 1 Pan\n");
    const int before = undoSteps();
    const std::string low = std::to_string(button.x + button.w / 2) + " " + std::to_string(button.y + button.h - 8);
    run("click " + low + " ctrl\nwait 600\n");
    const std::string reset = run("print Filter 1 Freq\nprint Filter 1 Peak\nprint Filter 1 Pan\n");
    EXPECT_NE(reset, changed);
    EXPECT_EQ(undoSteps(), before + 1);
    run("click " + locate("Undo").centre() + "\nwait 600\n");
    EXPECT_EQ(run("print Filter 1 Freq\nprint Filter 1 Peak\nprint Filter 1 Pan\n"), changed);
}

// "Show Component Displays" in the Help menu applies to the next hover, without any other change.
TEST_F(EditorFrameScriptTest, ShowComponentDisplaysAppliesAtOnce) {
    const Rect button = locate("filter buttons");
    const std::string over = std::to_string(button.x + button.w / 2) + " " + std::to_string(button.y + button.h - 8);
    const gui::MultiLabel* label = editor().strip()->hintLabel(0);
    ASSERT_TRUE(label);
    run("move " + over + "\nwait 100\nmove 5 5\n");
    EXPECT_FALSE(label->visible.get() && label->isShowing());
    run("menu Show Component Displays\nclick " + locate("Help").centre() + "\nwait 100\nmove " + over + "\nwait 100\n");
    EXPECT_TRUE(label->isShowing());
    run("move 5 5\nmenu Show Component Displays\nclick " + locate("Help").centre() + "\nwait 100\nmove " + over +
        "\nwait 100\n");
    EXPECT_FALSE(label->visible.get() && label->isShowing());
}

// The dimmed Copy button and the MIDI light explain themselves like every control.
TEST_F(EditorFrameScriptTest, DimmedCopyButtonAndMidiLightShowTheirHints) {
    for (const char* name : {"Copy", "MIDI light"}) {
        const Rect r = locate(name);
        ASSERT_GT(r.w, 0) << name;
        const std::string hint = run("move 5 5\nwait 100\nmove " + r.centre() + "\nwait 1500\nhint\n");
        EXPECT_EQ(hint.rfind(std::string("hint: The ") + name, 0), 0u) << name << ": " << hint;
    }
}

// A source held over a filter button opens the filter panel and closes it again at the end of the
// drag; a drop on the button is refused with the hover-only message.
TEST_F(EditorFrameScriptTest, FilterButtonsTakePartInASourceDrag) {
    EditorSession::Options options;
    options.wide = true;
    options.modulation = true;
    open(options);
    // An XY controller gives a source to drag.
    run("menu New XY Controller\nclick " + locate("Add Source").centre() + "\nwait 600\n");
    const Rect source = locate("Drag the source drag button");
    ASSERT_GT(source.w, 0);
    const Rect button = locate("filter buttons");
    const std::string over = std::to_string(button.x + button.w / 2) + " " + std::to_string(button.y + button.h - 8);
    ASSERT_FALSE(editor().strip()->isOpen(LorimaneInterface::FilterPanelComponent));
    run("press " + source.centre() + "\nmove " + over + "\nwait 100\nmove " + over + "\nwait 600\n");
    EXPECT_TRUE(editor().strip()->isOpen(LorimaneInterface::FilterPanelComponent));
    run("release " + over + "\nwait 600\nhint\n");
    EXPECT_FALSE(editor().strip()->isOpen(LorimaneInterface::FilterPanelComponent));
    EXPECT_NE(run("hint\n").find(ModulationMatrixPluginInterface::kHoverOnly), std::string::npos);
}

// A modulated filter shows so on its button while the panel with its knobs is closed.
TEST_F(EditorFrameScriptTest, ModulatedFilterIsMarkedOnItsButton) {
    EditorSession::Options options;
    options.modulation = true;
    open(options);
    SourceController* section = editor().modulationSection();
    ASSERT_TRUE(section);
    FilterButton* button = editor().filterSection()->filterButton(1);
    ModulationIndicator* indicator = section->indicators().indicatorOn(button);
    ASSERT_TRUE(indicator);
    EXPECT_FALSE(indicator->visible.get());
    // A slot from the first XY controller's horizontal axis to filter 2's peak.
    run("menu New XY Controller\nclick " + locate("Add Source").centre() + "\nwait 600\n");
    ASSERT_GE(section->slots().createSlot(0, FilterButton::kFirstTarget + 3 + 2), 0);
    run("wait 100\n");
    EXPECT_TRUE(indicator->visible.get() && indicator->isShowing());
    EXPECT_FALSE(section->indicators().indicatorOn(editor().filterSection()->filterButton(0))->visible.get());
}

// locate finds a control by the parameter it edits, by the label it shows, or by the name its help
// text gives it first, as the README says.
TEST_F(EditorFrameScriptTest, LocateFindsControlsByParameterLabelOrName) {
    for (const char* name : {"Undo", "Redo", "Delay L Time", "MIDI Learn", "Channel Mode", "Help", "A/B"})
        EXPECT_GT(locate(name).w, 0) << name;
    // The name must end at a word's end: "Und" names nothing.
    std::istringstream in("locate Und\n");
    EXPECT_EQ(runner->runScript(in, err), 2);
}

// In the Normal layout the welcome hint shows whole and hides none of the controls a user needs
// first: the routing select, the filter presets, the DRY switch and the filter buttons.
TEST_F(EditorFrameScriptTest, WelcomeHintHidesNoControlAUserNeedsFirst) {
    for (const char* routing : {"Serial", "Parallel"}) {
        GenericPlugin::sharedSettings()->showWelcomeHint = true;
        runner.reset();
        session.reset();
        EditorSession::Options options;
        options.settings = {std::string("Filter Routing=") + routing};
        std::string error;
        session = EditorSession::open(options, out, error);
        ASSERT_TRUE(session) << error;
        runner = std::make_unique<ScriptRunner>(*session, out);
        ASSERT_NE(run("hint\n"), "hint: \n") << routing;
        HelpHintWindow* window = nullptr;
        for (gui::Control* c : session->ui().getRootControl()->children())
            if (auto* w = dynamic_cast<HelpHintWindow*>(c)) window = w;
        ASSERT_TRUE(window);
        const gui::Rect hint = window->bounds;
        EXPECT_GE(hint.height(), window->label().getHeight()) << "the text is cut";
        for (const char* name : {"Filter Routing", "Dry Enabled"}) {
            const Rect r = locate(name);
            ASSERT_GT(r.w, 0) << name;
            EXPECT_TRUE(hint.intersection(gui::Rect::ofSize(r.x, r.y, r.w, r.h)).isEmpty()) << routing << ": " << name;
        }
        // The filter section's presets button stands at 480, 40.
        EXPECT_TRUE(hint.intersection(gui::Rect::ofSize(480, 40, 18, 18)).isEmpty()) << routing;
        for (int f = 0; f < 2; ++f) {
            const gui::Control* button = editor().filterSection()->filterButton(f);
            const gui::Point at = button->toRoot({0, 0});
            EXPECT_TRUE(hint.intersection(gui::Rect::ofSize(at.x, at.y, button->width(), button->height())).isEmpty())
                << routing << ": filter button " << f + 1;
        }
    }
}

// A hint never hides the control it explains, however long it is.
TEST_F(EditorFrameScriptTest, HintKeepsClearOfTheControlItExplains) {
    HelpHintWindow* window = nullptr;
    for (gui::Control* c : session->ui().getRootControl()->children())
        if (auto* w = dynamic_cast<HelpHintWindow*>(c)) window = w;
    ASSERT_TRUE(window);
    for (int f = 0; f < 2; ++f) {
        const gui::Control* button = editor().filterSection()->filterButton(f);
        const gui::Point at = button->toRoot({0, 0});
        const gui::Rect r = gui::Rect::ofSize(at.x, at.y, button->width(), button->height());
        run("move 5 60\nwait 100\nmove " + std::to_string(r.left + r.width() / 2) + " " + std::to_string(r.bottom - 8) +
            "\nwait 1500\n");
        ASSERT_EQ(run("hint\n").rfind("hint: The filter buttons", 0), 0u);
        EXPECT_TRUE(window->bounds.get().intersection(r).isEmpty()) << "filter button " << f + 1;
        EXPECT_GE(window->height(), window->label().getHeight()) << "the text is cut";
    }
}

// The per-channel diagram names its channels as the channel mode does, and only it shows them.
TEST_F(EditorFrameScriptTest, PerChannelDiagramNamesItsChannelsByTheChannelMode) {
    FilterSection& filters = *editor().filterSection();
    EXPECT_FALSE(filters.channelLabel(0)->isShowing());
    run("set Filter Routing=Per Channel\nwait 100\n");
    ASSERT_TRUE(filters.channelLabel(0)->isShowing());
    EXPECT_EQ(filters.channelLabel(0)->text().text.get() + filters.channelLabel(1)->text().text.get(), "LR");
    run("set Channel Mode=Mid/Side\nwait 100\n");
    EXPECT_EQ(filters.channelLabel(0)->text().text.get() + filters.channelLabel(1)->text().text.get(), "MS");
}

// The bottom bar's label stands where the layout puts it.
TEST_F(EditorFrameScriptTest, ChannelModeLabelStandsAtItsPlace) {
    EXPECT_EQ(locate("Channel Mode:").x, 183);
    EditorSession::Options options;
    options.wide = true;
    open(options);
    EXPECT_EQ(locate("Channel Mode:").x, 248);
}

}  // namespace
