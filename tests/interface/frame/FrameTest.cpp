/*
 * Drives the product's full editor in a headless window on the manual clock and checks what each
 * user action leaves behind: parameter values, undo steps, host touch and release events, preset
 * files, scripted message boxes and the hint text. Each test calls open() first; tests that loop
 * over settings reset the editor and then the window interface before the next open(), in the
 * fixture destructor's order. Menus are read and chosen through openMenu, which reports items as
 * indented text with their check and disabled marks. Time-dependent behaviour such as hint delays,
 * the MIDI light and deferred work is stepped with system.advance.
 */
#include <filesystem>
#include <fstream>

#include "framework/UndoHistory.h"
#include "gui/Button.h"
#include "gui/Light.h"
#include "gui/SelectButton.h"
#include "gui/ToggleButton.h"
#include "gui/ValueControl.h"
#include "AudioThreadGuard.h"
#include "interface/HelpTexts.h"
#include "interface/ValueDisplay.h"
#include "interface/sources/ParameterWatcher.h"
#include "interface/LorimaneInterface.h"
#include "interface/MidiLearnController.h"
#include "persistence/PresetManager.h"
#include "tests/interface/frame/FrameFixture.h"

namespace frametest {
namespace {

using Strings = std::vector<std::string>;

// Scans the menu from its last item back to the nearest "-" separator, inserting at the front so
// the order is kept; for {"A", "-", "B", "C"} it returns {"B", "C"}, and with no separator it
// returns the whole menu.
Strings commands(const Strings& menu) {
    // The items after the preset tree's closing separator.
    Strings tail;
    for (auto it = menu.rbegin(); it != menu.rend() && *it != "-"; ++it) tail.insert(tail.begin(), *it);
    return tail;
}

TEST_F(FrameTest, PresetMenuOffersItsCommandsWithSaveOnlyWhenEnabled) {
    // Each pass builds a fresh editor because the setting is read when the menu is built, and the
    // pass ends by tearing that editor down again.
    for (bool saveItem : {true, false}) {
        GenericPlugin::sharedSettings()->savePresetItemEnabled = saveItem;
        open();
        Strings expected = {"Save As...", "Options", "  Enable MIDI Program Changes", "Save As Default",
                            "Open Other Preset...", "Change Preset Folder...", "Restore Factory Presets"};
        // "Save" is the only item that depends on the setting, and when present it leads the list.
        if (saveItem) expected.insert(expected.begin(), "Save");
        const Strings menu = openMenu(*editor->topBar().presetName);
        EXPECT_EQ(commands(menu), expected);
        // The factory tree comes first.
        EXPECT_GT(menu.size(), expected.size() + 1);
        // The editor goes before the window interface it was created on, as in the fixture's
        // destructor.
        editor.reset();
        ui.reset();
    }
}

TEST_F(FrameTest, HelpAndMidiMenusShowTheirItems) {
    open();
    // The fixture's constructor turned interactive help on and component displays off, which is
    // why only the first toggle carries " [checked]".
    EXPECT_EQ(openMenu(*editor->topBar().help),
              (Strings{"Help Topics", "Show Interactive Help Hints [checked]", "Show Component Displays", "-",
                       "Brixholde Web Site", "Brixholde Support"}));
    // "Clear" is disabled because the fixture's constructor emptied the controller map, so the
    // submenu has no entries.
    EXPECT_EQ(openMenu(*editor->topBar().midiMenu),
              (Strings{"Enable MIDI [checked]", "Clear [disabled]", "Revert", "Save"}));
    openMenu(*editor->topBar().help, "Brixholde Support");
    EXPECT_EQ(system.openedWebAddresses(), Strings{"https://www.brixholde.com/support/"});
}

TEST_F(FrameTest, MidiMenuClearsRevertsAndSavesTheControllerMap) {
    open();
    MidiControllerMap& map = globals().controllerMap();
    const int delay = indexOf("Channel Mode");
    // Controller 7 then shows as the one-level-indented entry "  7: Channel Mode" under "Clear",
    // and choosing "Save" stores this map for the later "Revert".
    map.assignController(7, delay);
    const Strings menu = openMenu(*editor->topBar().midiMenu, "Save");
    EXPECT_EQ(menu[1], "Clear");
    EXPECT_EQ(menu[2], "  7: Channel Mode");
    EXPECT_EQ(menu[3], "  -");
    EXPECT_EQ(menu[4], "  Clear All");
    openMenu(*editor->topBar().midiMenu, "Clear All");
    EXPECT_EQ(map.parameterFor(7), -1);
    // Revert brings back the map saved above, so controller 7 points at the parameter again after
    // "Clear All" removed it.
    openMenu(*editor->topBar().midiMenu, "Revert");
    EXPECT_EQ(map.parameterFor(7), delay);
    // Choosing the checked item toggles it off, which shows up as the "Receive Midi" parameter
    // taking the disabled value.
    openMenu(*editor->topBar().midiMenu, "Enable MIDI");
    EXPECT_EQ(param("Receive Midi").value(), float(GenericPlugin::MidiDisabled));
}

TEST_F(FrameTest, EachFinishedGestureIsOneUndoStepAndUndoRedoWalkThem) {
    open();
    gui::Button* undo = editor->topBar().undo;
    // A freshly opened editor has nothing to undo, so the button starts out non-interactive.
    EXPECT_FALSE(undo->interactive.get());
    auto* autoMute = editor->boundControls(indexOf("Auto Mute Self-Osc")).front();
    const float before = param("Auto Mute Self-Osc").value();
    // One click is one begin/end gesture: it sends a single touch and release to the host and
    // records exactly one undo step.
    click(*autoMute);
    EXPECT_NE(param("Auto Mute Self-Osc").value(), before);
    EXPECT_EQ(history().undoCount(), 1);
    EXPECT_TRUE(undo->interactive.get());
    EXPECT_EQ(host.events, (Strings{"touch " + std::to_string(indexOf("Auto Mute Self-Osc")),
                                    "release " + std::to_string(indexOf("Auto Mute Self-Osc"))}));

    // A wheel gesture over another control does not keep later gestures from being steps.
    const int modeIndex = indexOf("Channel Mode");
    const gui::Point wheelAt = centre(*editor->boundControls(modeIndex).front());
    window().turnWheel(-1.0f, wheelAt.x, wheelAt.y);
    // A full second on the manual clock passes before the next click, so the wheel gesture is over
    // by then.
    system.advance(1000);
    click(*autoMute);
    EXPECT_EQ(param("Auto Mute Self-Osc").value(), before);
    // At least two rather than exactly two, since the wheel turn may have recorded a step of its
    // own.
    EXPECT_GE(history().undoCount(), 2);
    // A single undo reverts only the latest click, so the value is back to the toggled one, not
    // the original.
    click(*undo);
    EXPECT_NE(param("Auto Mute Self-Osc").value(), before);
    while (history().canUndo()) click(*undo);
    EXPECT_EQ(param("Auto Mute Self-Osc").value(), before);
    EXPECT_FALSE(undo->interactive.get());
    // After everything has been undone, one redo replays only the first step, leaving exactly one
    // step to undo.
    click(*editor->topBar().redo);
    EXPECT_NE(param("Auto Mute Self-Osc").value(), before);
    EXPECT_EQ(history().undoCount(), 1);

    // The ring holds 99 steps back at most.
    const int mode = indexOf("Channel Mode");
    // Alternating between 0 and 1 makes each gesture a real change, and the processed block after
    // each one lets it reach the engine; 120 steps is more than the history keeps, so the oldest
    // ones drop out.
    for (int i = 0; i < 120; ++i) {
        editor->beginEdit(mode);
        editor->setNormalized(mode, float(i % 2));
        editor->endEdit(mode);
        processBlock();
    }
    EXPECT_EQ(history().undoCount(), UndoHistory::kMaxSteps);
    EXPECT_EQ(history().redoCount(), 0);
}

TEST_F(FrameTest, ABSwitchesSettingsAndCopyLightsWhileTheyDiffer) {
    open();
    AbstractPluginParameter& mode = param("Channel Mode");
    const float a = mode.value();
    editor->beginEdit(mode.index());
    // Moves the parameter to whichever end it is not already at, so the A and B settings are sure
    // to differ.
    editor->setNormalized(mode.index(), a >= 1.0f ? 0.0f : 1.0f);
    editor->endEdit(mode.index());
    processBlock();
    const float changed = mode.value();
    // The copy button is fully opaque (255) while A and B differ and dims to 90 once they match.
    EXPECT_EQ(editor->topBar().copy->opacity.get(), 255);
    click(*editor->topBar().ab);
    EXPECT_EQ(mode.value(), a);
    click(*editor->topBar().ab);
    EXPECT_EQ(mode.value(), changed);
    // Copying makes both settings equal, so the next A/B switch leaves the changed value in place.
    click(*editor->topBar().copy);
    EXPECT_EQ(editor->topBar().copy->opacity.get(), 90);
    click(*editor->topBar().ab);
    EXPECT_EQ(mode.value(), changed);
}

TEST_F(FrameTest, PresetNavigationWrapsWithinTheTree) {
    open();
    PresetManager& presets = globals().mainPresets();
    const std::vector<PresetEntry*> list = presets.flatten();
    ASSERT_GE(presets.mainCount(), 2);
    // Starts from the last entry of the main part of the flattened tree, so that "next" has to
    // wrap around to the front.
    ASSERT_TRUE(editor->loadPresetFromEditor(list[std::size_t(presets.mainCount() - 1)]->record()));
    click(*editor->topBar().nextPreset);
    EXPECT_EQ(plugin->presetState().record().path, list.front()->path);
    click(*editor->topBar().previousPreset);
    EXPECT_EQ(plugin->presetState().record().path, list[std::size_t(presets.mainCount() - 1)]->path);
    EXPECT_EQ(editor->topBar().presetName->text().text.get(), list[std::size_t(presets.mainCount() - 1)]->name);
}

TEST_F(FrameTest, PresetLoadFailuresShowTheirMessageOnlyWhereTheUserChoseAPreset) {
    GenericPlugin::sharedSettings()->showInteractiveHelp = false;
    open();
    const std::string bad = globals().mainPresets().path() + "Broken.bxp";
    // Writes a file with the preset extension but no valid preset content, so that any load of it
    // fails.
    std::ofstream(bad) << "not a preset";
    const int steps = history().undoCount();
    // Through "Open Other Preset...": nothing changes and nothing is said.
    system.scriptFileChoice(bad);
    // A failure reached through the file dialog changes nothing: no hint appears and no undo step
    // is added.
    openMenu(*editor->topBar().presetName, "Open Other Preset...");
    EXPECT_EQ(editor->hintText(), "");
    EXPECT_EQ(history().undoCount(), steps);
    // Chosen from the tree: the message reaches the user although hints are off.
    globals().mainPresets().setFolder(globals().mainPresets().path());
    openMenu(*editor->topBar().presetName, "Broken");
    // This message comes through even though hints were switched off before open().
    EXPECT_EQ(editor->hintText(), GenericPluginInterface::kPresetLoadFailed);
    EXPECT_EQ(history().undoCount(), steps);
    std::filesystem::remove(bad);
}

TEST_F(FrameTest, SaveAsRoundTripAndSaveWithoutPathAsksForAFile) {
    open();
    // With an empty record there is no current file, so "Save" has to ask for one.
    plugin->presetState().setRecord({});
    const std::string path = globals().mainPresets().path() + "Round Trip.bxp";
    system.scriptFileChoice(path);
    openMenu(*editor->topBar().presetName, "Save");  // no current file: acts as "Save As..."
    ASSERT_TRUE(system.lastFileRequest().has_value());
    EXPECT_TRUE(system.lastFileRequest()->save);
    ASSERT_TRUE(std::filesystem::exists(path));
    // The preset name is the chosen file name without its extension: "Round Trip.bxp" gives "Round
    // Trip".
    EXPECT_EQ(plugin->presetState().record().name, "Round Trip");

    AbstractPluginParameter& mode = param("Channel Mode");
    const float saved = mode.value();
    // Changes the value directly and outside any gesture; reopening the saved file must restore
    // the saved value.
    mode.setValue(saved >= 1.0f ? 0.0f : 1.0f, 0);
    system.scriptFileChoice(path);
    openMenu(*editor->topBar().presetName, "Open Other Preset...");
    EXPECT_EQ(mode.value(), saved);
    std::filesystem::remove(path);
}

TEST_F(FrameTest, RestoreFactoryPresetsAsksFirstAndReportsAFailure) {
    open();
    // A cancelled confirmation shows only the question box and restores nothing.
    system.scriptMessageBox(gui::native::ResultCancel);
    openMenu(*editor->topBar().presetName, "Restore Factory Presets");
    ASSERT_EQ(system.messageBoxes().size(), 1u);
    EXPECT_EQ(system.messageBoxes()[0].text, GenericPluginInterface::kRestoreQuestion);
    EXPECT_EQ(system.messageBoxes()[0].caption, "Confirmation");

    system.scriptMessageBox(gui::native::ResultOk);
    openMenu(*editor->topBar().presetName, "Restore Factory Presets");
    // Confirming shows a second question box, and a successful restore adds no further box.
    EXPECT_EQ(system.messageBoxes().size(), 2u);

    // A preset folder that cannot be written (under a file).
    const std::string file = globals().mainPresets().path() + "plain-file";
    std::ofstream(file) << "x";
    // A folder path underneath a plain file cannot be created, so the restore fails after the
    // question: box three is the question and box four reports the failure.
    globals().mainPresets().setFolder(file + "/");
    system.scriptMessageBox(gui::native::ResultOk);
    openMenu(*editor->topBar().presetName, "Restore Factory Presets");
    ASSERT_EQ(system.messageBoxes().size(), 4u);
    EXPECT_EQ(system.messageBoxes()[3].text, GenericPluginInterface::kRestoreFailed);
    std::filesystem::remove(file);
}

TEST_F(FrameTest, MidiLearnBindsTheClickedControlMovingAnEarlierBinding) {
    open();
    MidiControllerMap& map = globals().controllerMap();
    const int mode = indexOf("Channel Mode");
    map.assignController(3, mode);
    // The first click enters learn mode and shows the prompt; clicking a bound control then makes
    // its parameter the learn target.
    click(*editor->topBar().midiLearn);
    MidiLearnController* learn = editor->midiLearnController();
    ASSERT_NE(learn, nullptr);
    EXPECT_EQ(learn->labelText(), GenericPluginInterface::kLearnPrompt);
    click(*editor->boundControls(mode).front());
    EXPECT_EQ(editor->learnTarget(), mode);
    EXPECT_EQ(learn->labelText(), std::string(GenericPluginInterface::kLearnTargetShort) + "Channel Mode");
    // A control change (status 0xB0) on controller 7 binds it to the target, and the parameter's
    // earlier binding on controller 3 is removed.
    sendMidi(0xB0, 7, 127);
    EXPECT_EQ(map.parameterFor(7), mode);
    EXPECT_EQ(map.parameterFor(3), -1);
    // Leaving learn mode drops the target: later controllers bind nothing.
    click(*editor->topBar().midiLearn);
    EXPECT_EQ(editor->learnTarget(), -1);
    sendMidi(0xB0, 9, 0);
    EXPECT_EQ(map.parameterFor(9), -1);
}

TEST_F(FrameTest, MidiLightGoesOutAfterAQuarterSecond) {
    open();
    sendMidi(0xB0, 20, 64);
    // After 60 ms the light is still fully lit at 255; by 360 ms it has gone dark.
    system.advance(60);
    EXPECT_EQ(editor->midiLight()->level.get(), 255);
    system.advance(300);
    EXPECT_EQ(editor->midiLight()->level.get(), 0);
}

TEST_F(FrameTest, HintsAppearAfterTheDelayAndMessagesStillShowWithHintsOff) {
    open();
    const gui::Point p = centre(*editor->topBar().help);
    window().moveMouse(p.x, p.y);
    // No hint appears after 1000 ms of hovering; it shows only once 1600 ms have passed.
    system.advance(1000);
    EXPECT_EQ(editor->hintText(), "");
    system.advance(600);
    EXPECT_EQ(editor->hintText(), helptext::kHelp);

    openMenu(*editor->topBar().help, "Show Interactive Help Hints");
    EXPECT_FALSE(GenericPlugin::sharedSettings()->showInteractiveHelp.get());
    // Moving to the A/B button's column at the same height hovers a different control, so an old
    // hint cannot simply remain on screen.
    window().moveMouse(centre(*editor->topBar().ab).x, p.y);
    system.advance(2000);
    EXPECT_EQ(editor->hintText(), "");
    editor->showMessage("plain", 0);
    EXPECT_EQ(editor->hintText(), "");
    // With hints off a message with flags 0 is dropped, while ShowAlways forces it to be shown.
    editor->showMessage("must show", GenericPluginInterface::ShowAlways);
    EXPECT_EQ(editor->hintText(), "must show");
}

// The value display follows the pointer over a bound control, shows the value an edit sets, stays
// inside the editor and goes when the pointer leaves.
TEST_F(FrameTest, TheValueDisplayShowsTheHoveredControlsParameterAndFollowsItsEdits) {
    open();
    AbstractPluginParameter& autoMute = param("Auto Mute Self-Osc");
    ASSERT_FALSE(editor->boundControls(autoMute.index()).empty());
    gui::ValueControl& control = *editor->boundControls(autoMute.index()).front();
    ValueDisplay& display = *editor->valueDisplay();
    EXPECT_FALSE(display.visible.get());

    const gui::Point p = centre(control);
    window().moveMouse(p.x, p.y);
    ASSERT_TRUE(display.visible.get());
    // The display shows the parameter's own text for its current plain value, so both use the same
    // formatting.
    EXPECT_EQ(display.valueText(), autoMute.plainToText(autoMute.value()));
    const gui::Rect shown = display.bounds;
    EXPECT_GE(shown.left, 0);
    EXPECT_GE(shown.top, 0);
    EXPECT_LE(shown.right, root().width());
    EXPECT_LE(shown.bottom, root().height());
    EXPECT_FALSE(shown.contains(p)) << "the display never covers the control under the pointer";

    const std::string before = display.valueText();
    // A click edits the parameter, and the display must switch to the new value's text while the
    // pointer stays put.
    click(control);
    EXPECT_NE(display.valueText(), before);
    EXPECT_EQ(display.valueText(), autoMute.plainToText(autoMute.value()));

    // The top bar's empty left end.
    window().moveMouse(4, 4);
    EXPECT_FALSE(display.visible.get());
}

// Notices from the audio thread never allocate or lock, even when the editor stopped draining and
// the queue is full.
TEST_F(FrameTest, AudioThreadNoticesNeverGrowTheEditorsQueue) {
    open();
    // Marks this thread as the audio thread for the plug-in, while the guard counts any
    // allocations and locks made inside its scope.
    GenericPlugin::AudioThreadScope audioThread(*plugin);
    AudioThreadGuard guard;
    // Three times the queue's node count ensures the queue fills up and overflows, since the
    // editor is not draining it here.
    for (int i = 0; i < 3 * gui::UserInterface::kQueueNodes; ++i)
        editor->notify(GenericPlugin::kParameterChanged, i % plugin->getParameterCount());
    EXPECT_EQ(guard.allocations(), 0);
    // Lock counts are checked only where the guard is able to count them.
    if (AudioThreadGuard::countsLocks()) {
        EXPECT_EQ(guard.locks(), 0);
    }
}

struct LayoutCase {
    int layout;
    bool modulation;
    int width, height, undoX;
};

TEST_F(FrameTest, ResizeFollowsTheLayoutSettingsOrExplainsARefusal) {
    open();
    auto* lorimane = static_cast<LorimaneInterface*>(editor.get());
    // Layout 1 ("Wide") gives a width of 926 and layout 0 a width of 640; the modulation button
    // switches the height between 321 and 514, and the undo button's left edge moves with the
    // layout.
    for (const LayoutCase& c : {LayoutCase{1, false, 926, 321, 330}, LayoutCase{1, true, 926, 514, 330},
                                LayoutCase{0, true, 640, 514, 310}, LayoutCase{0, false, 640, 321, 310}}) {
        openMenu(*lorimane->resizeButton(), c.layout ? "Wide" : "Normal");
        // The button is clicked only when its state differs from the case, since every click
        // toggles it.
        if (lorimane->modulationButton()->value.get() != int(c.modulation)) click(*lorimane->modulationButton());
        EXPECT_EQ(root().width(), c.width);
        EXPECT_EQ(root().height(), c.height);
        EXPECT_EQ(editor->topBar().undo->bounds.get().left, c.undoX);
        EXPECT_EQ(editor->midiLight()->bounds.get().top + editor->midiLight()->height() / 2,
                  c.height - LorimaneInterface::kBottomBarHeight / 2);
    }
    // Once the host refuses, the window keeps its size and a hint explains why, yet the plug-in's
    // editor width already records the requested wide layout.
    host.acceptResize = false;
    openMenu(*lorimane->resizeButton(), "Wide");
    EXPECT_EQ(root().width(), 640);
    EXPECT_EQ(editor->hintText(), GenericPluginInterface::kResizeRefused);
    EXPECT_EQ(plugin->getEditorWidth(), 926);
}

TEST_F(FrameTest, RatioLinkHoldsTheLinkedValueNearTheCentre) {
    open();
    const int moved = indexOf("Channel Mode"), linked = indexOf("Auto Mute Self-Osc");
    struct Case {
        double movedStart, linkedStart, movedEnd, linkedEnd;
    };
    for (const Case& c : {Case{0.75, 0.9, 0.8, 0.98}, Case{0.5 + 1.0 / 4096, 0.9, 0.6, 0.9}}) {
        // Both controls live on the stack, so each pass unbinds them and detaches them from the
        // root before they are destroyed.
        gui::ValueControl a(ui.get()), b(ui.get());
        a.parent = &root();
        b.parent = &root();
        editor->bindControl(moved, &a);
        editor->bindControl(linked, &b);
        editor->linkControl(moved, &b, GenericPluginInterface::kRatioLink);
        a.value = a.fromNormalized(c.movedStart);
        b.value = b.fromNormalized(c.linkedStart);
        a.edit(gui::ValueControl::Begin, 0);
        // The change is a delta in control units from the start value to the end value, passed
        // inside a complete begin/change/end gesture.
        a.edit(gui::ValueControl::Change, a.fromNormalized(c.movedEnd) - a.value);
        a.edit(gui::ValueControl::End, 0);
        // First case: moving the driving control from 0.75 to 0.8 takes the linked control from
        // 0.9 to 0.98; second case: moving it from just above 0.5 to 0.6 leaves the linked control
        // at 0.9, within two steps of 1/4096.
        EXPECT_NEAR(b.toNormalized(), c.linkedEnd, 2.0 / 4096) << c.movedStart;
        editor->unbindControl(moved, &a);
        editor->unbindControl(linked, &b);
        a.parent = nullptr;
        b.parent = nullptr;
    }
}

// A control whose callback refreshes the whole editor while its parameter keeps moving (a host
// automating it from another thread, here the callback itself) is served in a bounded number of
// passes, not by a recursion that ends in a stack overflow.
TEST_F(FrameTest, ARefreshRequestedInsideARefreshIsOneMorePass) {
    open();
    AbstractPluginParameter& moving = param("Delay L Feedback");
    int calls = 0;
    // The callback counts its calls, flips the parameter between 0.25 and 0.75, and asks for
    // another full refresh from inside the refresh that is running.
    ParameterWatcher watcher(ui.get(), [&] {
        ++calls;
        moving.setValue(moving.value() > 0.5f ? 0.25f : 0.75f, 0);
        editor->refreshControls();
    });
    watcher.parent = &root();
    editor->bindControl(indexOf("Delay L Feedback"), &watcher);
    moving.setValue(0.75f, 0);
    editor->refreshControls();
    // Exactly two calls show that the nested request ran as a single extra pass, not as a
    // recursion.
    EXPECT_EQ(calls, 2);
    editor->unbindControl(indexOf("Delay L Feedback"), &watcher);
    watcher.parent = nullptr;
}

TEST_F(FrameTest, HousekeepingLoadsProgramChangesUnlessTheHostDoes) {
    // Program changes have to be enabled, otherwise the message would be ignored in both cases.
    GenericPlugin::sharedSettings()->enableMidiProgramChanges = true;
    for (bool hostWorker : {true, false}) {
        host.hostWorker = hostWorker;
        open();
        const std::vector<PresetEntry*> list = globals().mainPresets().flatten();
        ASSERT_GE(list.size(), 2u);
        // Program change (status 0xC0) number 1 selects the second entry of the flattened preset
        // tree.
        sendMidi(0xC0, 1, 0);
        system.advance(100);
        // The editor's housekeeping loads the preset only when the host does not do the deferred
        // work itself.
        EXPECT_EQ(plugin->presetState().record().path == list[1]->path, !hostWorker);
        if (!hostWorker) {
            EXPECT_EQ(editor->topBar().presetName->text().text.get(), list[1]->name);
        }
        // When the host owns the deferred work, it is run here so nothing is left pending before
        // teardown.
        if (hostWorker) plugin->performDeferredWork();
        editor.reset();
        ui.reset();
    }
}

TEST_F(FrameTest, ControlsAreFoundByParameterAndByHelpText) {
    open();
    const int mode = indexOf("Channel Mode");
    // parameterAt maps a root point to the parameter bound to the control under it, and gives -1
    // for the top bar's empty corner.
    EXPECT_EQ(editor->parameterAt(centre(*editor->boundControls(mode).front())), mode);
    EXPECT_EQ(editor->parameterAt({5, 5}), -1);
    // find matches the start of a control's hint text or, as for "MIDI Learn", a button's exact
    // text.
    EXPECT_EQ(find("The Undo button"), editor->topBar().undo);
    EXPECT_EQ(find("MIDI Learn"), editor->topBar().midiLearn);
}

}  // namespace
}  // namespace frametest
