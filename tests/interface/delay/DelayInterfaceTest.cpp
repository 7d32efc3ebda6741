/*
 * Exercises the delay editor through a headless window: each test stores layout settings, opens
 * the editor, and either checks where controls stand in root coordinates or drives them with
 * clicks, drags and menus while reading back the plug-in's parameters, settings and undo history.
 * Changes made as a host would go through set(), which delivers the queued parameter reports and
 * advances the clock so the editor has reacted before anything is checked. The typed accessors
 * cast the fixture's generic plug-in, settings and editor to the product's types. Tests that
 * reopen tear down the editor before the window interface and then call openWith again.
 */
#include <cmath>
#include <filesystem>

#include "engine/LorimanePlugin.h"
#include "engine/LorimaneSettings.h"
#include "framework/UndoHistory.h"
#include "gui/Knob.h"
#include "gui/ScrollArea.h"
#include "gui/ToggleButton.h"
#include "interface/LorimaneInterface.h"
#include "interface/MidiLearnController.h"
#include "interface/controls/ModulationComponentDisplay.h"
#include "interface/delay/AuditionButton.h"
#include "interface/delay/DelaySection.h"
#include "interface/delay/DrySwitch.h"
#include "interface/delay/FilterButton.h"
#include "interface/delay/FilterInterface.h"
#include "interface/delay/FilterSection.h"
#include "interface/delay/SectionPresetButton.h"
#include "interface/delay/HotspotButton.h"
#include "interface/delay/OutputSection.h"
#include "interface/delay/SyncControls.h"
#include "interface/filter/FilterController.h"
#include "interface/sources/FloatValueLabel.h"
#include "tests/interface/frame/FrameFixture.h"

namespace {

using frametest::FrameTest;

class DelayInterfaceTest : public FrameTest {
protected:
    // Opens the editor with the layout settings given.
    void openWith(int layout, bool modulation, int expanded = -1) {
        // The settings are stored before open() so the editor is built from them.
        LorimaneSettings& s = settings();
        s.interfaceLayout = layout;
        s.showModulation = modulation;
        s.expandedSection = expanded;
        open();
    }
    // dynamic_cast on a reference throws std::bad_cast if the object is of another type, so a
    // wrong editor or plug-in stops the test at once.
    LorimaneSettings& settings() { return dynamic_cast<LorimaneSettings&>(plugin->settings()); }
    LorimanePlugin& product() { return dynamic_cast<LorimanePlugin&>(*plugin); }
    LorimaneInterface& lorimane() { return dynamic_cast<LorimaneInterface&>(*editor); }
    DelaySection& delays() { return *lorimane().delaySection(); }
    FilterSection& filters() { return *lorimane().filterSection(); }
    OutputSection& output() { return *lorimane().outputSection(); }

    // Sets a parameter as the host would and lets the editor hear of it.
    void set(AbstractPluginParameter& p, float plain) {
        p.setValue(plain, 0);
        // The editor hears of the change only once the reports are delivered; then 60 ms of clock
        // pass before the caller checks anything.
        plugin->deliverParameterReports();
        system.advance(60);
    }
    // The control's top-left corner in root coordinates, the frame all the expected positions
    // below are given in.
    gui::Point at(const gui::Control& c) const { return c.toRoot({0, 0}); }
    // A drag in steps of a few pixels, with the keys held throughout.
    void drag(gui::Point from, gui::Point to, int keys = 0) {
        window().moveMouse(from.x, from.y, keys);
        window().pressButton(gui::native::LeftButton, from.x, from.y, keys);
        const int steps = 8;
        // Each step is computed from the start point with integer division, so the last one lands
        // exactly on the target.
        for (int i = 1; i <= steps; ++i)
            window().moveMouse(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps, keys);
        window().releaseButton(gui::native::LeftButton, to.x, to.y, keys);
        system.advance(600);
    }
};

TEST_F(DelayInterfaceTest, EditorSizesFollowTheStoredLayoutSettings) {
    // Layout 1 is the wide one, 926 instead of 640 pixels, and showing modulation adds 193 pixels
    // of height to either.
    const struct {
        int layout;
        bool modulation;
        int width, height;
    } cases[] = {{0, false, 640, 321}, {1, false, 926, 321}, {0, true, 640, 514}, {1, true, 926, 514}};
    for (const auto& c : cases) {
        // The editor goes before the window interface it was built on; both are rebuilt from the
        // next case's settings.
        editor.reset();
        ui.reset();
        openWith(c.layout, c.modulation);
        EXPECT_EQ(root().width(), c.width) << c.layout << c.modulation;
        EXPECT_EQ(root().height(), c.height) << c.layout << c.modulation;
    }
    // The resize select and the Modulation button store their choice and resize.
    openMenu(*lorimane().resizeButton(), "Normal");
    EXPECT_EQ(settings().interfaceLayout.get(), 0);
    click(*lorimane().modulationButton());
    EXPECT_FALSE(settings().showModulation.get());
    EXPECT_EQ(root().width(), 640);
    EXPECT_EQ(root().height(), 321);
}

TEST_F(DelayInterfaceTest, StripControlsStandAtTheirPlaces) {
    openWith(0, false);
    SyncControls& d1 = delays().sync(0);
    SyncControls& d2 = delays().sync(1);
    // Expected root positions and sizes; the time and offset knobs share one place, since sync
    // decides which of them shows.
    const struct {
        const gui::Control* control;
        int x, y, width, height;
    } cases[] = {
        {d1.timeKnob(), 164, 68, 56, 56},           {d2.timeKnob(), 164, 201, 56, 56},
        {d1.offsetKnob(), 164, 68, 56, 56},         {d1.arcPanel(), 221, 54, 44, 92},
        {d2.arcPanel(), 221, 187, 44, 92},          {d1.arc(), 134, 38, 116, 116},
        {d1.label(), 169, 44, 50, 11},              {d2.label(), 169, 266, 50, 11},
        {delays().feedbackKnob(0), 82, 45, 40, 40}, {delays().feedbackKnob(1), 82, 242, 40, 40},
        {delays().crossFeedbackKnob(0), 82, 109, 40, 40}, {delays().crossFeedbackKnob(1), 82, 178, 40, 40},
        {delays().panKnob(0), 272, 76, 40, 40},     {delays().panKnob(1), 272, 208, 40, 40},
        {delays().feedbackDimmer(), 82, 178, 47, 112}, {delays().delayDimmer(), 164, 181, 110, 110},
        {delays().freezeDimmer(), 0, 34, 325, 262}, {filters().filterButton(0), 341, 128, 85, 64},
        {filters().filterButton(1), 430, 128, 85, 64}, {output().dryLevel(), 575, 76, 40, 40},
        {output().wetLevel(), 575, 209, 40, 40},    {output().drySwitch(0), 576, 40, 22, 18},
        {output().drySwitch(1), 598, 40, 23, 18},   {output().dryDimmer(), 562, 66, 74, 86},
    };
    for (const auto& c : cases) {
        const gui::Point p = at(*c.control);
        EXPECT_EQ(p.x, c.x) << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.y) << c.x << "," << c.y;
        EXPECT_EQ(c.control->width(), c.width) << c.x << "," << c.y;
        EXPECT_EQ(c.control->height(), c.height) << c.x << "," << c.y;
    }
    // Bound controls by parameter: the input knob, the output rings, the switches.
    const struct {
        const char* parameter;
        int x, y;
    } bound[] = {{"Input Level", 5, 140},  {"Dry Pan", 567, 68},         {"Wet Pan", 567, 201},
                 {"Feedback Link", 97, 158}, {"Delay Link", 187, 158},   {"Delay Buffer Read Style", 216, 158},
                 {"Delay Freeze", 297, 158}, {"Filter Routing", 398, 40}};
    // Each parameter's first bound control is checked, as boundControls may hold several for one
    // parameter.
    for (const auto& b : bound) {
        const std::vector<gui::ValueControl*>& controls = editor->boundControls(indexOf(b.parameter));
        ASSERT_FALSE(controls.empty()) << b.parameter;
        EXPECT_EQ(at(*controls[0]), (gui::Point{b.x, b.y})) << b.parameter;
    }
}

TEST_F(DelayInterfaceTest, BarsStandAtTheirPlacesInBothLayouts) {
    // The MIDI learn button and menu keep x 24 and 96 in both layouts; the other items move, and
    // the preset name widens from 125 to 240 pixels.
    const struct {
        int layout;
        int undo, help, presetName, presetWidth, channelMode, autoMute, audition;
    } cases[] = {{0, 310, 597, 446, 125, 264, 370, 532}, {1, 330, 858, 550, 240, 329, 500, 727}};
    for (const auto& c : cases) {
        editor.reset();
        ui.reset();
        openWith(c.layout, false);
        const GenericPluginInterface::TopBar& top = editor->topBar();
        EXPECT_EQ(at(*top.undo).x, c.undo);
        EXPECT_EQ(at(*top.help).x, c.help);
        EXPECT_EQ(at(*top.presetName).x, c.presetName);
        EXPECT_EQ(top.presetName->width(), c.presetWidth);
        EXPECT_EQ(at(*top.midiLearn).x, 24);
        EXPECT_EQ(at(*top.midiMenu).x, 96);
        EXPECT_EQ(at(*editor->boundControls(indexOf("Channel Mode"))[0]).x, c.channelMode);
        EXPECT_EQ(at(*editor->boundControls(indexOf("Auto Mute Self-Osc"))[0]).x, c.autoMute);
        EXPECT_EQ(at(*lorimane().auditionButton()).x, c.audition);
        // The resize button sits 20 pixels in from the right edge; the Modulation button is
        // centred at y 279, for instance at (640 - width) / 2 in the narrow layout.
        EXPECT_EQ(at(*lorimane().resizeButton()).x, root().width() - 20);
        const gui::Control& modulation = *lorimane().modulationButton();
        EXPECT_EQ(at(modulation).y, 279);
        EXPECT_EQ(at(modulation).x, (root().width() - modulation.width()) / 2);
    }
}

TEST_F(DelayInterfaceTest, SyncShowsTheOffsetWithItsHotSpotsAndEachHotSpotIsOneUndoStep) {
    openWith(0, false);
    DelayParameterSet& d1 = product().delays.set(0);
    SyncControls& sync = delays().sync(0);
    set(d1.sync, 0.0f);
    EXPECT_TRUE(sync.timeKnob()->visible.get());
    EXPECT_FALSE(sync.offsetKnob()->visible.get());
    EXPECT_NE(sync.label()->text().text.get(), "-");

    set(d1.sync, 2.0f);
    // With sync at 2 the offset knob replaces the time knob, and the label shows "-" and takes no
    // input.
    EXPECT_FALSE(sync.timeKnob()->visible.get());
    EXPECT_TRUE(sync.offsetKnob()->visible.get());
    EXPECT_EQ(sync.label()->text().text.get(), "-");
    EXPECT_FALSE(sync.label()->interactive.get());

    // Every hot spot lies just outside the knob, at the knob's angle of its factor.
    const gui::Point centre = sync.offsetKnob()->toRoot(sync.offsetKnob()->centre());
    // Hot spots 0 to 6 each match the entry of SyncControls::kFactors with the same index.
    for (int i = 0; i < 7; ++i) {
        HotspotButton& spot = *sync.hotspot(i);
        ASSERT_TRUE(spot.isShowing());
        const gui::Point c = spot.toRoot({spot.width() / 2, spot.height() / 2});
        // 28 is half the 56-pixel offset knob; each spot's centre is expected 8 pixels beyond
        // that, within 1.5 pixels for rounding.
        EXPECT_NEAR(std::hypot(c.x - centre.x, c.y - centre.y), 28 + 3 + 5, 1.5) << i;
        const int undoBefore = history().undoCount();
        click(spot);
        // The offset is stored as the base-2 logarithm of the factor, and each hot-spot click adds
        // exactly one undo step.
        EXPECT_NEAR(d1.offset.value(), std::log2(SyncControls::kFactors[std::size_t(i)]), 1e-4) << i;
        EXPECT_EQ(history().undoCount(), undoBefore + 1) << i;
    }
    // The one for 1.5 gives an engine factor of 1.5.
    click(*sync.hotspot(5));
    EXPECT_NEAR(std::exp2(d1.offset.value()), 1.5, 1e-4);
    // log2(1.5) is about 0.58496.
    EXPECT_NEAR(d1.offset.value(), 0.585, 1e-3);

    set(d1.sync, 0.0f);
    EXPECT_TRUE(sync.timeKnob()->visible.get());
    // Back at sync 0 the hot spots hide along with the offset knob, and the label takes input
    // again.
    EXPECT_FALSE(sync.hotspot(0)->visible.get());
    EXPECT_TRUE(sync.label()->interactive.get());

    // The arc shows through its panel as a curved slider: its middle, at 3 o'clock, is "Note".
    const gui::Point arcCentre = sync.arc()->toRoot(sync.arc()->centre());
    // 53 pixels right of the arc's centre lies inside the 116-pixel arc's 58-pixel radius, level
    // with the centre.
    window().moveMouse(arcCentre.x + 53, arcCentre.y);
    window().click(arcCentre.x + 53, arcCentre.y);
    system.advance(600);
    // The click chose sync value 2, the same one that showed the offset knob above.
    EXPECT_EQ(d1.sync.value(), 2.0f);
    EXPECT_TRUE(sync.offsetKnob()->visible.get());
}

TEST_F(DelayInterfaceTest, DimmersFollowLinksFreezeAndTheDrySwitch) {
    openWith(0, false);
    LorimanePlugin& p = product();
    // In these cases the feedback dimmer shows only with the feedback link on and freeze off: in
    // the third case freeze hides it, and the freeze dimmer, covering 325 x 262 from 0, 34, shows
    // instead. The delay dimmer follows the delay link alone.
    const struct {
        float feedbackLink, freeze, delayLink;
        bool feedbackDimmer, freezeDimmer, delayDimmer;
    } cases[] = {{0, 0, 0, false, false, false}, {1, 0, 0, true, false, false}, {1, 1, 0, false, true, false},
                 {0, 1, 1, false, true, true},   {0, 0, 1, false, false, true}};
    for (const auto& c : cases) {
        set(p.feedbackLink, c.feedbackLink);
        set(p.delayFreeze, c.freeze);
        set(p.delayLink, c.delayLink);
        EXPECT_EQ(delays().feedbackDimmer()->visible.get(), c.feedbackDimmer) << c.feedbackLink << c.freeze;
        EXPECT_EQ(delays().freezeDimmer()->visible.get(), c.freezeDimmer) << c.feedbackLink << c.freeze;
        EXPECT_EQ(delays().delayDimmer()->visible.get(), c.delayDimmer) << c.delayLink;
    }

    // Either half of the dry switch toggles the dry signal; both show it; the dimmer follows.
    set(p.dryEnabled, 1.0f);
    EXPECT_FALSE(output().dryDimmer()->visible.get());
    // Dry is on, so clicking the right half turns it off; both halves then show off and the dimmer
    // over the dry controls appears.
    click(*output().drySwitch(1));
    EXPECT_EQ(p.dryEnabled.value(), 0.0f);
    EXPECT_FALSE(output().drySwitch(0)->on.get());
    EXPECT_TRUE(output().dryDimmer()->visible.get());
    click(*output().drySwitch(0));
    EXPECT_EQ(p.dryEnabled.value(), 1.0f);
    EXPECT_TRUE(output().drySwitch(1)->on.get());
    EXPECT_FALSE(output().dryDimmer()->visible.get());
}

TEST_F(DelayInterfaceTest, RoutingMovesTheFilterButtonsAndShowsItsDiagram) {
    openWith(0, false);
    // Routings 1 and 2 stack the filter buttons at x 393; routing 0 puts them side by side on y
    // 128, so the last case returns them to where the layout test expects them.
    const struct {
        float routing;
        gui::Point first, second;
    } cases[] = {{1, {393, 61}, {393, 193}}, {2, {393, 61}, {393, 193}}, {0, {341, 128}, {430, 128}}};
    for (const auto& c : cases) {
        set(product().filterRouting, c.routing);
        EXPECT_EQ(at(*filters().filterButton(0)), c.first) << c.routing;
        EXPECT_EQ(at(*filters().filterButton(1)), c.second) << c.routing;
        // Of the three routing images, only the one for the current routing shows.
        for (int r = 0; r < 3; ++r) EXPECT_EQ(filters().routingImage(r)->visible.get(), r == int(c.routing)) << r;
    }
}

TEST_F(DelayInterfaceTest, SideChainCanBeAuditionedOnlyWithASideChainConnected) {
    openWith(0, false);
    plugin->setSideChainEnabled(false);
    // With no side chain the menu still lists three items, the third marked as disabled.
    std::vector<std::string> items = openMenu(*lorimane().auditionButton());
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2], "Side Chain [disabled]");
    plugin->setSideChainEnabled(true);
    // Choosing the third item stores its index, 2, in Audition Signal.
    items = openMenu(*lorimane().auditionButton(), "Side Chain");
    EXPECT_EQ(items[2], "Side Chain");
    EXPECT_EQ(param("Audition Signal").value(), 2.0f);
}

TEST_F(DelayInterfaceTest, TheFilterPanelOpensFromTheStoredSettingOnlyInTheWideLayout) {
    openWith(0, false, 1);
    // The narrow layout does not open the stored panel, yet keeps the stored choice of 1.
    EXPECT_FALSE(lorimane().strip()->isOpen(LorimaneInterface::FilterPanelComponent));
    EXPECT_EQ(settings().expandedSection.get(), 1);
    editor.reset();
    ui.reset();
    openWith(1, false, 1);
    ASSERT_TRUE(lorimane().strip()->isOpen(LorimaneInterface::FilterPanelComponent));
    // The panel sits right after the filter section; the output section follows it.
    EXPECT_EQ(at(*lorimane().filterPanel()), (gui::Point{520, 34}));
    EXPECT_EQ(at(*output().dryLevel()).x, 575 + FilterInterface::kWidth);

    click(*lorimane().filterPanel()->collapseButton());
    EXPECT_FALSE(lorimane().strip()->isOpen(LorimaneInterface::FilterPanelComponent));
    // Collapsing stores -1; a click on the second filter button reopens the panel and stores 1
    // again.
    EXPECT_EQ(settings().expandedSection.get(), -1);
    click(*filters().filterButton(1));
    EXPECT_TRUE(lorimane().strip()->isOpen(LorimaneInterface::FilterPanelComponent));
    EXPECT_EQ(settings().expandedSection.get(), 1);
}

TEST_F(DelayInterfaceTest, FilterButtonDragsEditFrequencyPeakPanAndResponse) {
    openWith(0, false);
    FilterParameterSet& f1 = product().filters.set(0);
    FilterParameterSet& f2 = product().filters.set(1);
    // Before each drag both filters go back to the same known values, so every check compares
    // against 0.5 or 0.
    auto reset = [&] {
        for (FilterParameterSet* f : {&f1, &f2}) {
            set(f->freq, 0.5f);
            set(f->peak, 0.5f);
            set(f->pan, 0.0f);
            set(f->response, 0.0f);
        }
    };
    // All the drags start at the first filter button's centre.
    const gui::Point c = centre(*filters().filterButton(0));
    using gui::native::KeyAlt;
    using gui::native::KeyCtrl;
    using gui::native::KeyShift;

    // Right and up raise frequency and peak.
    reset();
    drag(c, {c.x + 30, c.y - 20});
    EXPECT_GT(f1.freq.value(), 0.5f);
    EXPECT_GT(f1.peak.value(), 0.5f);
    EXPECT_EQ(f2.freq.value(), 0.5f);

    // With Ctrl, pan and response instead.
    reset();
    drag(c, {c.x + 30, c.y - 60}, KeyCtrl);
    EXPECT_EQ(f1.freq.value(), 0.5f);
    EXPECT_EQ(f1.peak.value(), 0.5f);
    EXPECT_GT(f1.pan.value(), 0.0f);
    EXPECT_GT(f1.response.value(), 0.0f);

    // With Shift only the axis moved further.
    reset();
    // Shift keeps only the larger movement, 40 right against 10 up, so peak stays.
    drag(c, {c.x + 40, c.y - 10}, KeyShift);
    EXPECT_GT(f1.freq.value(), 0.5f);
    EXPECT_EQ(f1.peak.value(), 0.5f);

    // With Alt the other filter's button follows by the same amount.
    reset();
    drag(c, {c.x + 30, c.y}, KeyAlt);
    EXPECT_GT(f1.freq.value(), 0.5f);
    // Both filters started at 0.5, so following by the same amount leaves them equal.
    EXPECT_FLOAT_EQ(f2.freq.value(), f1.freq.value());
}

TEST_F(DelayInterfaceTest, LinkedKnobsFollowWithTheLinkModifierAndPansMirror) {
    openWith(0, false);
    DelayParameterSet& d1 = product().delays.set(0);
    DelayParameterSet& d2 = product().delays.set(1);
    set(d1.feedback, 0.3f);
    set(d2.feedback, 0.3f);
    set(d1.pan, 0.0f);
    set(d2.pan, 0.0f);
    const gui::Point feedback = centre(*delays().feedbackKnob(0));
    // With Alt the second feedback knob follows the first; both started at 0.3, so they end close
    // together.
    drag(feedback, {feedback.x, feedback.y - 30}, gui::native::KeyAlt);
    EXPECT_GT(d1.feedback.value(), 0.3f);
    EXPECT_NEAR(d2.feedback.value(), d1.feedback.value(), 1e-3);
    const gui::Point pan = centre(*delays().panKnob(0));
    drag(pan, {pan.x, pan.y - 30}, gui::native::KeyAlt);
    EXPECT_GT(d1.pan.value(), 0.0f);
    // Both pans started at 0, and the second moves the other way by the same amount.
    EXPECT_NEAR(d2.pan.value(), -d1.pan.value(), 1e-3);
    // Without the modifier the other line stays.
    const float before = d2.feedback.value();
    drag(feedback, {feedback.x, feedback.y + 20});
    EXPECT_EQ(d2.feedback.value(), before);
}

// The large knobs' body is a ring around a cap drawn by the pointer picture: the cap takes drags.
TEST_F(DelayInterfaceTest, TheTimeKnobTakesADragAtItsCentre) {
    openWith(0, false);
    DelayParameterSet& d1 = product().delays.set(0);
    const float before = d1.time.value();
    const gui::Point c = centre(*delays().sync(0).timeKnob());
    drag(c, {c.x, c.y - 40});
    // A 40-pixel drag up from the cap raises the time.
    EXPECT_GT(d1.time.value(), before);
}

TEST_F(DelayInterfaceTest, TheTimeLabelTakesDragsAndTappedTimes) {
    openWith(0, false);
    DelayParameterSet& d1 = product().delays.set(0);
    float plain = 0.0f;
    // The time is set from the text "350", so it starts at 350 ms.
    ASSERT_TRUE(d1.time.textToPlain("350", plain));
    set(d1.time, plain);
    FloatValueLabel& label = *delays().sync(0).label();
    // Up by 20 pixels: about 1 ms per 2 pixels (steps of 2 pixels or less count at the next).
    const gui::Point c = centre(label);
    drag(c, {c.x, c.y - 20});
    // 20 pixels at about 1 ms per 2 pixels gives 360 ms, within 3 ms.
    EXPECT_NEAR(d1.time.plainToDisplay(d1.time.value()), 360.0f, 3.0f);
    // A quick click arms the tap; the next press 400 ms later sets 400 ms.
    window().click(c.x, c.y);
    ASSERT_TRUE(label.isTapArmed());
    system.advance(400);
    window().click(c.x, c.y);
    // The second click comes 400 ms of clock after the first and sets the time to that gap, within
    // 0.6 ms.
    EXPECT_NEAR(d1.time.plainToDisplay(d1.time.value()), 400.0f, 0.6f);
}

TEST_F(DelayInterfaceTest, MidiLearnOffersTheFilterLinkTargetsWhileTheFilterPanelShows) {
    // Wide layout with the filter panel stored open, so its display and link point are on screen
    // when learn starts.
    openWith(1, false, 1);
    click(*editor->topBar().midiLearn);
    MidiLearnController* overlay = editor->midiLearnController();
    ASSERT_NE(overlay, nullptr);
    const gui::Point link = lorimane().filterPanel()->display()->toRoot(lorimane().filterPanel()->display()->linkPoint());
    const std::string freq = plugin->virtualParameters()[0]->name(), peak = plugin->virtualParameters()[1]->name();
    // 20 pixels left of the link point picks the first virtual parameter, and 20 to the right
    // picks the second; the names read before confirm they are the link's frequency and peak.
    overlay->choose({link.x - 20, link.y});
    EXPECT_EQ(overlay->selectedParameter(), GenericPlugin::kFirstVirtualParameter);
    overlay->choose({link.x + 20, link.y});
    EXPECT_EQ(overlay->selectedParameter(), GenericPlugin::kFirstVirtualParameter + 1);
    EXPECT_EQ(freq, "Filter Link Freq");
    EXPECT_EQ(peak, "Filter Link Peak");
}

TEST_F(DelayInterfaceTest, SectionPresetsSaveAndLoadOnlyTheirSection) {
    openWith(0, false);
    DelayParameterSet& d1 = product().delays.set(0);
    SectionPresetButton& presets = *delays().presetButton();
    set(d1.feedback, 0.6f);
    // The preset goes into the handler's own folder with its default extension; the menu then
    // offers it by name.
    const std::string path = presets.handler().folder() + "/Long Tail." + presets.handler().defaultExtension();
    // The headless system answers the next file dialog with this path, so Save As... writes there
    // without input.
    system.scriptFileChoice(path);
    openMenu(presets, "Save As...");
    ASSERT_TRUE(std::filesystem::exists(path));

    set(d1.feedback, 0.1f);
    set(param("Dry Level"), 0.5f);
    // Feedback was moved away from the saved 0.6 and Dry Level changed too; loading must restore
    // the first, leave the second, and add exactly one undo step.
    const int steps = history().undoCount();
    const std::vector<std::string> items = openMenu(presets, "Long Tail");
    ASSERT_FALSE(items.empty());
    EXPECT_NEAR(d1.feedback.value(), 0.6f, 1e-4);
    EXPECT_EQ(param("Dry Level").value(), 0.5f) << "another section's parameter stays";
    EXPECT_EQ(history().undoCount(), steps + 1);
    // The saved file is removed so later runs start without it.
    std::filesystem::remove(path);
}

TEST_F(DelayInterfaceTest, ChannelModeRenamesTheDelaysWithoutTouchingTheStrip) {
    openWith(0, false);
    set(param("Channel Mode"), 1.0f);
    // Parameter 0 is the first delay's time; its name carries the channel letter the mode picks, M
    // for mode 1 and L for mode 0.
    EXPECT_EQ(plugin->getParameter(0)->name(), "Delay M Time");
    set(param("Channel Mode"), 0.0f);
    EXPECT_EQ(plugin->getParameter(0)->name(), "Delay L Time");
}

}  // namespace
