/*
 * Runs the editor side of a generic plug-in. It binds GUI value controls to plug-in parameters,
 * turns their gestures into host edit calls and undo steps, and drives the top bar, popup menus,
 * preset files, help hints and MIDI learn. For each parameter index, bindings_ holds the controls
 * that show it and the links that make other controls follow it while it is dragged. Notifications
 * reach it through notify as posted UI events and are handled on the UI thread by eventReceived.
 * The constructor creates menus and the timer, finishConstruction wires the top bar and builds the
 * hint window and value display, and the housekeeping timer then keeps lights, fading messages,
 * the preset name and the top bar current.
 */
#include "interface/GenericPluginInterface.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "framework/AbstractMusicEventReceiver.h"
#include "framework/AbstractPluginParameter.h"
#include "framework/DefaultEventReceiver.h"
#include "framework/MidiVirtualPluginParameter.h"
#include "framework/CompareStates.h"
#include "framework/UndoHistory.h"
#include "gui/Bitmap.h"
#include "gui/Light.h"
#include "gui/MenuItem.h"
#include "gui/OpenSaveDialog.h"
#include "gui/PopupMenu.h"
#include "gui/RootControl.h"
#include "gui/SelectFolderDialog.h"
#include "gui/Timer.h"
#include "gui/ValueControl.h"
#include "interface/EditorHost.h"
#include "interface/HelpHintWindow.h"
#include "interface/ValueDisplay.h"
#include "interface/HelpTexts.h"
#include "interface/MidiLearnController.h"
#include "persistence/PersistenceGlobals.h"
#include "persistence/PresetMenu.h"
#include "streams/Resource.h"

namespace {

// Below this distance from the centre a ratio link would divide by almost nothing and throw the
// linked control to a limit: the linked value holds instead.
constexpr double kSmallestRatioDivisor = 0.01;
// The opacity of the preset name while the preset is modified, and of idle top-bar buttons.
constexpr int kModifiedNameAlpha = 255 * 161 / 256;
constexpr int kIdleButtonOpacity = 90;

// For a ratio link this returns how far the linked control moves per unit the dragged one moves,
// both measured from the centre 0.5. With moved 0.75 and linked 0.6 the divisor is 0.25 and the
// ratio 0.4. Every other kind, and a drag that starts exactly at the centre, gets 1, so the linked
// control moves by the same amount.
double linkRatio(int kind, double moved, double linked) {
    if (kind != GenericPluginInterface::kRatioLink) return 1.0;
    const double divisor = moved - 0.5;
    if (divisor == 0.0) return 1.0;
    if (std::abs(divisor) < kSmallestRatioDivisor) return 0.0;
    return (linked - 0.5) / divisor;
}

// Compares 32-bit millisecond clock values through their signed difference, so it still works when
// the clock wraps. With deadline 0xFFFFFFF0 and now 0x10, now - deadline is 0x20, so the deadline
// counts as reached even though now is numerically smaller.
bool timeReached(uint32_t now, uint32_t deadline) { return static_cast<int32_t>(now - deadline) >= 0; }

// May be null; every caller checks before use.
GenericPlugin::SharedSettings* shared() { return GenericPlugin::sharedSettings(); }

// Turns a preset file path into the name shown for it: "/presets/Warm Pad.bxp" gives "Warm Pad".
std::string fileStem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

}  // namespace

// A menu item that runs an action when chosen.
class GenericPluginInterface::ActionItem : public gui::MenuItem {
public:
    ActionItem(std::string text, std::function<void()> action)
        : gui::MenuItem(std::move(text)), action_(std::move(action)) {
        chosenEvent.setOwnerHandler(this, &ActionItem::chosen);
    }

private:
    void chosen(void*) {
        if (action_) action_();
    }
    std::function<void()> action_;
};

// bindings_ gets one slot per parameter, and a negative count gives none. The undo history's
// initial state is set here, so the first gesture is compared against the state the editor opened
// with. A compare already initialized is left as it is.
GenericPluginInterface::GenericPluginInterface(GenericPlugin& plugin, gui::UserInterface& ui, EditorHost& host)
    : plugin_(plugin), ui_(ui), host_(host) {
    bindings_.resize(static_cast<std::size_t>(std::max(0, plugin.getParameterCount())));
    ui_.addListener(this);
    if (UndoHistory* undo = plugin.undoHistory()) undo->setInitialState();
    if (CompareStates* compare = plugin.compareStates(); compare && !compare->initialized())
        compare->initializeCompare();
    for (auto* menu : {&presetMenu_, &midiMenu_, &helpMenu_, &optionsMenu_}) {
        *menu = ui.createPopupMenu();
        // All four menus share one opening handler; menuOpening tells them apart by pointer and
        // rebuilds the one that opens.
        if (*menu) (*menu)->openingEvent.setOwnerHandler(this, &GenericPluginInterface::menuOpening);
    }
    timer_ = ui.createTimer();
    if (timer_) {
        // Housekeeping runs every kHousekeepingMs while the editor lives.
        timer_->interval = kHousekeepingMs;
        timer_->firedEvent.setOwnerHandler(this, &GenericPluginInterface::timerFired);
        timer_->running = true;
    }
    // The editor's factory registers it as the plug-in's listener once the whole editor is built:
    // registered here, a notification from another thread could reach parts not yet constructed.
}

GenericPluginInterface::~GenericPluginInterface() {
    // Clearing the plug-in's listener first stops notifications from reaching an editor that is
    // being torn down. An active learn target is dropped so the channel receiver stops learning
    // for a closed editor.
    plugin_.setListener(nullptr);
    if (midiLearnActive_) setLearnTarget(-1);
    ui_.removeListener(this);
    ui_.closePopupMenus();
    delete timer_;
    // The controls go before the styles and images they draw with, and before this listener.
    deleteControls();
}

void GenericPluginInterface::deleteControls() {
    ui_.closePopupMenus();
    // Children are deleted here only when a root exists and the UI itself is not already being
    // destroyed.
    if (gui::RootControl* root = ui_.getRootControl(); root && !ui_.isDestroying()) root->deleteAllChildren();
}

// --- notifications ------------------------------------------------------------------------------

void GenericPluginInterface::notify(int code, int value) {
    // On the audio thread a full queue (an editor that stopped draining) drops the notice rather than
    // grow under a lock.
    ui_.postEvent(code, value, code == GenericPlugin::kParameterChanged, !plugin_.onAudioThread());
}

// Runs on the UI thread for events posted by notify or by this class. value is a parameter index
// for kParameterChanged and is unused for the other codes. OpenWebAddress reads the address a menu
// action stored in webAddressToOpen_ before posting the event.
void GenericPluginInterface::eventReceived(int code, int value) {
    switch (code) {
        case GenericPlugin::kParameterChanged:
            refreshParameter(value);
            break;
        case GenericPlugin::kPresetChanged:
            refreshPresetName();
            break;
        case GenericPlugin::kMidiReceived:
            midiReceived();
            break;
        case Resize:
            resizeEditor();
            break;
        case OpenHelpDocument:
            if (PersistenceGlobals* globals = PersistenceGlobals::instance()) {
                const std::string& help = globals->settingsState().helpFileName;
                if (!help.empty()) ui_.openDocument(help);
            }
            break;
        case OpenWebAddress:
            if (!webAddressToOpen_.empty()) ui_.openWebAddress(webAddressToOpen_);
            break;
        default:
            break;
    }
}

// --- parameters and gestures ---------------------------------------------------------------------

AbstractPluginParameter* GenericPluginInterface::parameter(int index) const {
    // Returns null for any index outside the plug-in's parameters, and most methods here rely on
    // that as their range check.
    if (index < 0 || index >= plugin_.getParameterCount()) return nullptr;
    return plugin_.getParameter(index);
}

// In MIDI learn mode, touching a control also makes its parameter the learn target, so the next
// controller received is assigned to it.
void GenericPluginInterface::touch(int index) {
    host_.editBegan(index);
    if (midiLearnActive_) setLearnTarget(index);
}

// gestureDepth_ counts nested beginEdit and endEdit pairs, and only the outermost sets the
// description. For begin(A), begin(B), end(B), end(A), a single undo step is recorded, named after
// A.
void GenericPluginInterface::beginEdit(int index) {
    AbstractPluginParameter* p = parameter(index);
    if (!p) return;
    if (gestureDepth_++ == 0) gestureDescription_ = p->name();
    touch(index);
}

// The value is clamped to 0..1 before conversion, so a control that overshoots still gives a plain
// value inside the parameter's range.
void GenericPluginInterface::setNormalized(int index, float normalized) {
    if (AbstractPluginParameter* p = parameter(index))
        p->setValue(p->normalizedToPlain(std::clamp(normalized, 0.0f, 1.0f)), 0);
}

void GenericPluginInterface::endEdit(int index) {
    if (!parameter(index)) return;
    host_.editEnded(index);
    // The depth never drops below zero, so an unmatched endEdit still tells the host but records
    // nothing.
    if (gestureDepth_ > 0 && --gestureDepth_ == 0) recordIfChanged(gestureDescription_);
}

// A step is recorded only when the state differs from the history's current one, and only then is
// the compare slot marked changed. The top bar is refreshed either way so undo and redo follow.
void GenericPluginInterface::recordIfChanged(const std::string& description) {
    UndoHistory* undo = plugin_.undoHistory();
    if (undo && !undo->isCurrentState()) {
        undo->record(description);
        if (CompareStates* compare = plugin_.compareStates()) compare->setChanged(true);
    }
    refreshTopBar();
}

// A control is listed once per index even if bound again. Its hover handler is removed before
// being added, so repeated binding never doubles the calls. The parameter's help text fills only
// an empty hint, and the current value is shown at once.
void GenericPluginInterface::bindControl(int index, gui::ValueControl* control) {
    AbstractPluginParameter* p = parameter(index);
    if (!p || !control) return;
    std::vector<gui::ValueControl*>& controls = bindings_[std::size_t(index)].controls;
    if (std::find(controls.begin(), controls.end(), control) == controls.end()) controls.push_back(control);
    control->parameterIndex = index;
    control->setListener(this);
    control->hoverChangedEvent.removeHandlers(this);
    control->hoverChangedEvent.addHandler(this, &GenericPluginInterface::boundControlHoverChanged);
    if (control->hint.get().empty()) control->hint = p->helpText();
    showControlValue(control, index);
}

// Removes every trace of the control: open gestures, the value display, its binding and every link
// that points at it. It must run before the control is deleted so no stale pointer remains. The
// listener is cleared only if it is this object.
void GenericPluginInterface::unbindControl(int index, gui::ValueControl* control) {
    std::erase(openControls_, control);
    if (control) control->hoverChangedEvent.removeHandlers(this);
    if (control == valueDisplayControl_) hideValueDisplay();
    if (index >= 0 && index < static_cast<int>(bindings_.size())) std::erase(bindings_[std::size_t(index)].controls, control);
    for (Binding& b : bindings_) std::erase_if(b.links, [&](const Link& l) { return l.control == control; });
    if (control && control->listener() == this) control->setListener(nullptr);
}

// Links belong to the dragged parameter's index. The same control may be linked under several
// indices, and kind picks ratio or same-amount following.
void GenericPluginInterface::linkControl(int index, gui::ValueControl* control, int kind) {
    if (index < 0 || index >= static_cast<int>(bindings_.size()) || !control) return;
    bindings_[std::size_t(index)].links.push_back({control, kind});
}

const std::vector<gui::ValueControl*>& GenericPluginInterface::boundControls(int index) const {
    // An empty static vector answers out-of-range indices, so the returned reference is always
    // valid.
    static const std::vector<gui::ValueControl*> none;
    return index >= 0 && index < static_cast<int>(bindings_.size()) ? bindings_[std::size_t(index)].controls : none;
}

void GenericPluginInterface::showControlValue(gui::ValueControl* control, int index) {
    AbstractPluginParameter* p = parameter(index);
    // A control being dragged is not overwritten, so a value echoed back by the host cannot fight
    // the user's gesture.
    if (!p || control->isEditing()) return;
    control->value = control->fromNormalized(p->plainToNormalized(p->value()));
}

void GenericPluginInterface::refreshControls() {
    // Showing a value can run a control's callback that refreshes everything again (a watcher whose
    // section redraws the editor). Such a request becomes one more pass here, never a recursion: a
    // host automating the watched parameter from another thread could deepen that without end.
    // Changes after the last pass reach the editor as parameter notifications anyway.
    if (refreshingControls_) {
        refreshControlsAgain_ = true;
        return;
    }
    refreshingControls_ = true;
    // With two passes, a refresh requested during the first pass gets exactly one more pass; a
    // request during the second is dropped.
    constexpr int kPasses = 2;
    for (int pass = 0; pass < kPasses; ++pass) {
        refreshControlsAgain_ = false;
        refreshParameter(-1);
        if (!refreshControlsAgain_) break;
    }
    refreshingControls_ = false;
}

void GenericPluginInterface::refreshParameter(int index) {
    // -1 means every binding.
    if (index == -1) {
        // By position: a control's callback may bind or unbind controls while we walk.
        for (std::size_t i = 0; i < bindings_.size(); ++i)
            for (std::size_t k = 0; k < bindings_[i].controls.size(); ++k)
                showControlValue(bindings_[i].controls[k], static_cast<int>(i));
        return;
    }
    const std::vector<gui::ValueControl*>& controls = boundControls(index);
    for (std::size_t k = 0; k < controls.size(); ++k) showControlValue(controls[k], index);
    // The value display is updated only for single-parameter refreshes.
    if (valueDisplayControl_ && valueDisplayControl_->parameterIndex == index) showValueDisplay(valueDisplayControl_);
}

void GenericPluginInterface::showValueDisplay(gui::ValueControl* control) {
    AbstractPluginParameter* p = control ? parameter(control->parameterIndex) : nullptr;
    // Does nothing until finishConstruction has created valueDisplay_.
    if (!valueDisplay_ || !p) return;
    valueDisplayControl_ = control;
    valueDisplay_->show(*control, p->name(), p->plainToText(p->value()));
}

void GenericPluginInterface::hideValueDisplay() {
    valueDisplayControl_ = nullptr;
    if (valueDisplay_) valueDisplay_->hide();
}

void GenericPluginInterface::boundControlHoverChanged(void* sender) {
    auto* control = static_cast<gui::ValueControl*>(sender);
    // While the control is being dragged the display stays up even when the pointer leaves it; the
    // End phase hides it.
    if (control->hoverTarget())
        showValueDisplay(control);
    else if (control == valueDisplayControl_ && !control->isEditing())
        hideValueDisplay();
}

// Always 0, whatever the control and amount.
int GenericPluginInterface::maxLinkedChange(gui::ValueControl*, int) { return 0; }

void GenericPluginInterface::valueEdited(gui::ValueControl* control, int phase, int) {
    const int index = control->parameterIndex;
    // A control with no parameter in range only reaches unboundControlEdited, and only at the end
    // of its gesture.
    if (index < 0 || index >= static_cast<int>(bindings_.size())) {
        if (phase == gui::ValueControlListener::End) unboundControlEdited(control);
        return;
    }
    std::vector<Link>& links = bindings_[std::size_t(index)].links;
    const double moved = control->toNormalized();
    // Tells whether this control already has a gesture open, so a repeated Begin or a stray End
    // can be recognised.
    const bool open = std::find(openControls_.begin(), openControls_.end(), control) != openControls_.end();
    switch (phase) {
        case gui::ValueControlListener::Begin:
            // A gesture whose end never arrived is finished before the control's next one, so that
            // it still becomes its own undo step.
            if (open) valueEdited(control, gui::ValueControlListener::End, 0);
            openControls_.push_back(control);
            touch(index);
            // The ratio is fixed here, for the whole drag: taken afresh on every step it would drift.
            for (Link& l : links) {
                l.start = l.control->toNormalized();
                // Each link keeps its own start and ratio. They are read in the Change phase
                // together with linkOrigin_, the dragged control's value at Begin.
                l.ratio = linkRatio(l.kind, moved, l.start);
                if (parameter(l.control->parameterIndex)) touch(l.control->parameterIndex);
            }
            linkOrigin_ = moved;
            showValueDisplay(control);
            break;
        case gui::ValueControlListener::Change:
            setNormalized(index, static_cast<float>(moved));
            if (control == valueDisplayControl_) showValueDisplay(control);
            for (Link& l : links) {
                // For a ratio link with origin 0.75, start 0.6 and ratio 0.4, dragging to 0.5
                // gives 0.6 + 0.4 × (−0.25) = 0.5. A same-amount link dragged from 0.75 to 0.85
                // moves its control from 0.6 to 0.7. Results are clamped to 0..1.
                const double target = std::clamp(l.start + l.ratio * (moved - linkOrigin_), 0.0, 1.0);
                l.control->value = l.control->fromNormalized(target);
                setNormalized(l.control->parameterIndex, static_cast<float>(target));
            }
            break;
        case gui::ValueControlListener::End: {
            // An End without a Begin sends no editEnded and records no step.
            if (!open) break;
            std::erase(openControls_, control);
            for (Link& l : links)
                if (parameter(l.control->parameterIndex)) host_.editEnded(l.control->parameterIndex);
            host_.editEnded(index);
            if (control == valueDisplayControl_ && !control->hoverTarget()) hideValueDisplay();
            // Each control's gesture is its own step, whatever other gestures are still open.
            recordIfChanged(parameter(index)->name());
            break;
        }
        default:
            break;
    }
}

// Returns the parameter index of the smallest showing control that contains the point in root
// coordinates, or -1 when there is none. With a 100×100 ring and a 60×60 knob both under the
// point, the knob's area of 3600 beats 10000.
int GenericPluginInterface::parameterAt(gui::Point point) const {
    int found = -1;
    long smallest = 0;
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        for (const gui::ValueControl* c : bindings_[i].controls) {
            if (!c->isShowing()) continue;
            const gui::Point at = c->toRoot({0, 0});
            if (!gui::Rect::ofSize(at.x, at.y, c->width(), c->height()).contains(point)) continue;
            // The innermost of nested controls (a knob inside its ring) wins.
            const long area = static_cast<long>(c->width()) * c->height();
            if (found < 0 || area < smallest) {
                found = static_cast<int>(i);
                smallest = area;
            }
        }
    }
    return found;
}

// --- top bar -------------------------------------------------------------------------------------

void GenericPluginInterface::finishConstruction(const TopBar& topBar, gui::Light* midiLight) {
    // The hint window is created before layoutEditor, which does nothing without it, and
    // refreshAll follows so every control starts with its parameter's value.
    topBar_ = topBar;
    midiLight_ = midiLight;
    gui::Button* clickable[] = {topBar.undo, topBar.redo, topBar.ab, topBar.copy, topBar.previousPreset,
                                topBar.nextPreset, topBar.midiLearn};
    for (gui::Button* b : clickable)
        if (b) {
            b->clickEvent.setOwnerHandler(this, &GenericPluginInterface::buttonClicked);
            // Each press steps or toggles: a quick second press is a second click, not a double-click.
            b->doubleClickEnabled = false;
        }
    const std::pair<gui::Button*, gui::PopupMenu*> menus[] = {{topBar.presetName, presetMenu_.get()},
                                                              {topBar.help, helpMenu_.get()},
                                                              {topBar.midiMenu, midiMenu_.get()},
                                                              {topBar.options, optionsMenu_.get()}};
    for (const auto& [button, menu] : menus)
        if (button) button->popupMenu = menu;
    const std::pair<gui::Button*, const char*> hints[] = {
        {topBar.undo, helptext::kUndo},           {topBar.redo, helptext::kRedo},
        {topBar.ab, helptext::kAB},               {topBar.copy, helptext::kCopy},
        {topBar.previousPreset, helptext::kPreviousPreset}, {topBar.presetName, helptext::kPresets},
        {topBar.nextPreset, helptext::kNextPreset}, {topBar.help, helptext::kHelp},
        {topBar.midiLearn, helptext::kMidiLearn}, {topBar.midiMenu, helptext::kMidiLearnMenu},
        {topBar.options, helptext::kOptions}};
    for (const auto& [button, text] : hints)
        if (button && button->hint.get().empty()) button->hint = text;
    if (midiLight_ && midiLight_->hint.get().empty()) midiLight_->hint = helptext::kMidiLight;
    // The copy button works, and explains itself, while it is drawn dimmed.
    if (topBar.copy) topBar.copy->hitThreshold = 0;

    hintWindow_ = createHelpHintWindow();
    if (gui::RootControl* root = ui_.getRootControl(); root && hintWindow_) hintWindow_->parent = root;
    valueDisplay_ = new ValueDisplay(&ui_);
    if (gui::RootControl* root = ui_.getRootControl()) valueDisplay_->parent = root;
    layoutEditor();
    refreshAll();
    if (GenericPlugin::SharedSettings* s = shared()) {
        ui_.setHintsEnabled(s->showInteractiveHelp);
        if (s->showWelcomeHint) {
            // The flag lives in the shared settings and is cleared before the message is shown, so
            // the welcome appears once, not in each editor opened later.
            s->showWelcomeHint = false;
            showMessage(helptext::kWelcome, ShowAlways | FadeOut);
        }
    }
}

void GenericPluginInterface::buttonClicked(void* sender) {
    // Senders that are none of the top-bar buttons are ignored.
    if (sender == topBar_.undo) undo();
    else if (sender == topBar_.redo) redo();
    else if (sender == topBar_.ab) switchAB();
    else if (sender == topBar_.copy) copyAB();
    else if (sender == topBar_.previousPreset) stepPreset(PresetManager::Previous);
    else if (sender == topBar_.nextPreset) stepPreset(PresetManager::Next);
    else if (sender == topBar_.midiLearn) setMidiLearnActive(!midiLearnActive_);
}

void GenericPluginInterface::refreshTopBar() {
    UndoHistory* history = plugin_.undoHistory();
    CompareStates* compare = plugin_.compareStates();
    // Undo and redo are disabled and dimmed when there is nothing to do. Copy is only dimmed and
    // stays clickable, and A/B is lit while the second slot, index 1, is current.
    auto enable = [](gui::Button* b, bool on) {
        if (!b) return;
        b->interactive = on;
        b->opacity = on ? 255 : kIdleButtonOpacity;
    };
    enable(topBar_.undo, history && history->canUndo());
    enable(topBar_.redo, history && history->canRedo());
    if (topBar_.copy) topBar_.copy->opacity = compare && compare->changed() ? 255 : kIdleButtonOpacity;
    if (topBar_.ab) topBar_.ab->on = compare && compare->currentIndex() == 1;
    if (topBar_.midiLearn) topBar_.midiLearn->on = midiLearnActive_;
}

void GenericPluginInterface::refreshPresetName() {
    GenericPlugin::PresetState& state = plugin_.presetState();
    // shownModified_ is remembered so housekeeping refreshes the name only when the modified flag
    // changes. A modified preset's name is drawn with alpha 255 × 161 / 256 = 160.
    shownModified_ = state.modified();
    if (!topBar_.presetName) return;
    topBar_.presetName->setText(state.record().name);
    gui::Rgba colour = topBar_.presetName->textColour;
    colour.alpha = shownModified_ ? kModifiedNameAlpha : 255;
    topBar_.presetName->textColour = colour;
}

void GenericPluginInterface::refreshAll() {
    // Controls first, then the preset name and the top bar, which read the state the controls now
    // show.
    refreshControls();
    refreshPresetName();
    refreshTopBar();
}

void GenericPluginInterface::undo() {
    UndoHistory* history = plugin_.undoHistory();
    // Guarded here as well as by the disabled button, because a click can arrive after the history
    // changed.
    if (!history || !history->canUndo()) return;
    history->undo();
    refreshAll();
}

void GenericPluginInterface::redo() {
    UndoHistory* history = plugin_.undoHistory();
    if (!history || !history->canRedo()) return;
    history->redo();
    refreshAll();
}

void GenericPluginInterface::switchAB() {
    CompareStates* compare = plugin_.compareStates();
    if (!compare) return;
    compare->switchAB();
    refreshAll();
}

void GenericPluginInterface::copyAB() {
    if (CompareStates* compare = plugin_.compareStates()) compare->copy();
    // Only the top bar is refreshed; the current values are left as they are.
    refreshTopBar();
}

PresetManager* GenericPluginInterface::presets() const {
    PersistenceGlobals* globals = PersistenceGlobals::instance();
    return globals ? &globals->mainPresets() : nullptr;
}

void GenericPluginInterface::stepPreset(int direction) {
    PresetManager* manager = presets();
    if (!manager) return;
    // neighbour looks up the current preset's path in the tree. When the path is not found,
    // Previous takes entry mainCount − 1 of the flattened list and Next takes its first entry:
    // with a count of 3, Previous loads list[2].
    PresetEntry* entry = manager->neighbour(plugin_.presetState().record().path, direction);
    if (!entry) {
        // The current preset is not in the tree (new, or from elsewhere): start at an end of it.
        const std::vector<PresetEntry*> list = manager->flatten();
        const int count = manager->mainCount();
        if (count <= 0) return;
        entry = direction == PresetManager::Previous ? list[std::size_t(count - 1)] : list.front();
    }
    loadPresetFromEditor(entry->record());
}

// A successful load becomes one undo step named after the preset and marks the compare slot
// changed.
bool GenericPluginInterface::loadPresetFromEditor(const GenericPlugin::PresetRecord& preset) {
    if (!plugin_.loadPreset(preset)) {
        // The user asked for this preset: the failure is shown whether hints are on or not.
        showMessage(kPresetLoadFailed, ShowAlways | FadeOut);
        return false;
    }
    if (UndoHistory* history = plugin_.undoHistory()) history->record(preset.name);
    if (CompareStates* compare = plugin_.compareStates()) compare->setChanged(true);
    refreshAll();
    return true;
}

// --- menus ---------------------------------------------------------------------------------------

gui::MenuItem* GenericPluginInterface::addAction(gui::Menu& menu, const std::string& text,
                                                 std::function<void()> action) {
    // Returns the item so the caller can set its check mark or enabled state.
    auto* item = new ActionItem(text, std::move(action));
    menu.addItem(item);
    return item;
}

void GenericPluginInterface::menuOpening(void* sender) {
    auto* menu = static_cast<gui::PopupMenu*>(sender);
    menu->clearItems();
    if (menu == presetMenu_.get()) buildPresetMenu(*menu);
    else if (menu == midiMenu_.get()) buildMidiMenu(*menu);
    else if (menu == helpMenu_.get()) buildHelpMenu(*menu);
    else if (menu == optionsMenu_.get()) buildOptionsMenu(*menu);
}

// Walks the preset tree recursively, one submenu per nested list. Entry actions capture their
// record by value, so they do not depend on the item list once it is gone. Command items add
// nothing, and separators take no check mark or enabled state.
void GenericPluginInterface::addPresetItems(gui::Menu& menu, const std::vector<PresetMenuItem>& items) {
    for (const PresetMenuItem& source : items) {
        gui::MenuItem* item = nullptr;
        switch (source.kind) {
            case PresetMenuItem::Entry: {
                const GenericPlugin::PresetRecord record{fileStem(source.path), source.path};
                item = addAction(menu, source.text, [this, record] { loadPresetFromEditor(record); });
                break;
            }
            case PresetMenuItem::Submenu:
                item = new gui::MenuItem(source.text);
                menu.addItem(item);
                addPresetItems(*item, source.items);
                break;
            case PresetMenuItem::Separator:
                menu.addSeparator();
                break;
            case PresetMenuItem::Command:
                break;
        }
        if (!item) continue;
        item->checkMark = source.checked;
        item->enabled = source.enabled;
    }
}

void GenericPluginInterface::buildPresetMenu(gui::PopupMenu& menu) {
    if (PresetManager* manager = presets()) {
        addPresetItems(menu, PresetMenu::mainItems(*manager, plugin_.presetState().record().path, false));
    } else {
        auto* none = new gui::MenuItem(PresetMenu::kNoPresets);
        none->enabled = false;
        menu.addItem(none);
    }
    menu.addSeparator();
    GenericPlugin::SharedSettings* settings = shared();
    // Save is offered only when the shared setting allows it; Save As is always there.
    if (settings && settings->savePresetItemEnabled) addAction(menu, "Save", [this] { savePreset(); });
    addAction(menu, "Save As...", [this] { savePresetAs(); });
    auto* options = new gui::MenuItem("Options");
    menu.addItem(options);
    buildOptionsMenu(*options);
    addAction(menu, "Save As Default", [this] { saveAsDefault(); });
    addAction(menu, "Open Other Preset...", [this] { openPresetFile(); });
    addAction(menu, "Change Preset Folder...", [this] { changePresetFolder(); });
    addAction(menu, "Restore Factory Presets", [this] { restoreFactoryPresets(); });
}

void GenericPluginInterface::buildOptionsMenu(gui::Menu& menu) {
    GenericPlugin::SharedSettings* settings = shared();
    // The action reads the shared settings again when chosen, and the item is disabled when there
    // are none.
    gui::MenuItem* item = addAction(menu, "Enable MIDI Program Changes", [] {
        if (GenericPlugin::SharedSettings* s = shared()) s->enableMidiProgramChanges = !s->enableMidiProgramChanges;
    });
    item->checkMark = settings && settings->enableMidiProgramChanges;
    item->enabled = settings != nullptr;
}

// Searches by the name "Receive Midi" and returns the first match, or null when no parameter
// carries that name.
AbstractPluginParameter* GenericPluginInterface::midiReceiveParameter() const {
    for (int i = 0; i < plugin_.getParameterCount(); ++i)
        if (AbstractPluginParameter* p = plugin_.getParameter(i); p && p->name() == "Receive Midi") return p;
    return nullptr;
}

void GenericPluginInterface::buildMidiMenu(gui::PopupMenu& menu) {
    PersistenceGlobals* globals = PersistenceGlobals::instance();
    MidiControllerMap* map = globals ? &globals->controllerMap() : nullptr;
    if (featureFlags_ & EnableMidiItem) {
        AbstractPluginParameter* receive = midiReceiveParameter();
        gui::MenuItem* item = addAction(menu, "Enable MIDI", [this, receive] {
            const float enabled = static_cast<float>(GenericPlugin::MidiEnabled);
            receive->setValue(receive->value() == enabled ? static_cast<float>(GenericPlugin::MidiDisabled) : enabled, 0);
            recordIfChanged("Enable MIDI");
            refreshControls();
        });
        // The item is disabled without the parameter, so the action never runs with a null
        // receive.
        item->enabled = receive != nullptr;
        item->checkMark = receive && receive->value() == static_cast<float>(GenericPlugin::MidiEnabled);
    }
    auto* clear = new gui::MenuItem("Clear");
    menu.addItem(clear);
    if (map) {
        auto addClear = [&](int number, const std::string& name) {
            // A negative controller means the parameter is unmapped, and it gets no Clear item.
            // Virtual parameters are numbered from kFirstVirtualParameter, so the third one is
            // kFirstVirtualParameter + 2.
            const int controller = map->controllerFor(number);
            if (controller < 0) return;
            addAction(*clear, std::to_string(controller) + ": " + name, [this, map, controller] {
                map->clear(controller);
                midiMapChanged();
            });
        };
        for (int i = 0; i < plugin_.getParameterCount(); ++i)
            if (AbstractPluginParameter* p = plugin_.getParameter(i)) addClear(i, p->name());
        const auto& virtuals = plugin_.virtualParameters();
        for (std::size_t i = 0; i < virtuals.size(); ++i)
            addClear(GenericPlugin::kFirstVirtualParameter + static_cast<int>(i), virtuals[i]->name());
    }
    if (clear->itemCount() > 0) {
        clear->addSeparator();
        addAction(*clear, "Clear All", [this, map] {
            map->clearAll();
            midiMapChanged();
        });
    } else {
        // An empty Clear submenu is kept but disabled.
        clear->enabled = false;
    }
    gui::MenuItem* revert = addAction(menu, "Revert", [this, globals] {
        // A missing or foreign file leaves the map as it is.
        globals->controllerMap().load(globals->controllerMapPath());
        midiMapChanged();
    });
    gui::MenuItem* save = addAction(menu, "Save", [this, globals] {
        globals->saveControllerMap();
        midiMapChanged();
    });
    // Both are disabled without globals, so their actions never run with a null globals.
    revert->enabled = save->enabled = globals != nullptr;
}

void GenericPluginInterface::midiMapChanged() {
    refreshControls();
    // Redraws the controls and then the learn overlay, so both show the new mapping.
    if (learnController_) learnController_->invalidateAll();
}

void GenericPluginInterface::buildHelpMenu(gui::PopupMenu& menu) {
    GenericPlugin::SharedSettings* settings = shared();
    addAction(menu, "Help Topics", [this] { ui_.postEvent(OpenHelpDocument, 0); });
    gui::MenuItem* hints = addAction(menu, "Show Interactive Help Hints", [this] {
        if (GenericPlugin::SharedSettings* s = shared()) {
            s->showInteractiveHelp = !s->showInteractiveHelp;
            // The change applies at once, and turning hints off also clears the hint on screen.
            ui_.setHintsEnabled(s->showInteractiveHelp);
            if (!s->showInteractiveHelp) hideHelpHint();
        }
    });
    hints->checkMark = settings && settings->showInteractiveHelp;
    if (featureFlags_ & ComponentDisplaysItem) {
        gui::MenuItem* displays = addAction(menu, "Show Component Displays", [this] {
            if (GenericPlugin::SharedSettings* s = shared()) s->showComponentDisplays = !s->showComponentDisplays;
            // The displays follow the setting in the refresh, so it applies at once.
            refreshControls();
        });
        displays->checkMark = settings && settings->showComponentDisplays;
    }
    menu.addSeparator();
    addAction(menu, "Brixholde Web Site", [this] {
        // The address is stored before the event is posted, and eventReceived opens it when the
        // event arrives.
        webAddressToOpen_ = webAddress(0);
        ui_.postEvent(OpenWebAddress, 0);
    });
    addAction(menu, "Brixholde Support", [this] {
        webAddressToOpen_ = webAddress(1);
        ui_.postEvent(OpenWebAddress, 0);
    });
}

std::string GenericPluginInterface::webAddress(int kind) const {
    // Kind 0 gives the first address; any other kind gives the second.
    return kind == 0 ? "https://www.brixholde.com/" : "https://www.brixholde.com/support/";
}

// --- preset files --------------------------------------------------------------------------------

void GenericPluginInterface::savePreset() {
    const GenericPlugin::PresetRecord current = plugin_.presetState().record();
    // A preset that never came from a file has nowhere to be written back to.
    if (current.path.empty()) {
        savePresetAs();
        return;
    }
    if (!plugin_.savePreset(current)) showMessage(helptext::kSaveFailed, ShowAlways | FadeOut);
}

void GenericPluginInterface::savePresetAs() {
    std::unique_ptr<gui::OpenSaveDialog> dialog = ui_.createSaveDialog();
    if (!dialog) return;
    PresetManager* manager = presets();
    if (manager) dialog->initialFolder = manager->path();
    // The dialog opens in the preset folder with the current preset's name as the file name.
    dialog->path = plugin_.presetState().record().name;
    dialog->filter = "Brixholde Preset (*.bxp)|*.bxp|Any File (*.*)|*.*";
    dialog->defaultExtension = "bxp";
    if (!dialog->run()) return;
    const std::string path = dialog->path;
    if (!plugin_.savePreset({fileStem(path), path})) {
        showMessage(helptext::kSaveFailed, ShowAlways | FadeOut);
        return;
    }
    if (manager) manager->setFolder(manager->path());
    refreshPresetName();
}

void GenericPluginInterface::saveAsDefault() {
    PresetManager* manager = presets();
    if (!manager) return;
    const std::string name = plugin_.getDefaultPresetName();
    // The path is the manager's folder, the default preset name and the plug-in's preset extension
    // joined with no separator added.
    if (!plugin_.savePresetFile({name, manager->path() + name + plugin_.getPresetExtension()})) {
        showMessage(helptext::kSaveFailed, ShowAlways | FadeOut);
        return;
    }
    manager->setFolder(manager->path());
}

void GenericPluginInterface::openPresetFile() {
    std::unique_ptr<gui::OpenSaveDialog> dialog = ui_.createOpenDialog();
    if (!dialog) return;
    if (PresetManager* manager = presets()) dialog->initialFolder = manager->path();
    dialog->filter = "Brixholde Presets (*.bxp)|*.bxp|All Files (*.*)|*.*";
    dialog->defaultExtension = "bxp";
    if (!dialog->run()) return;
    const std::string path = dialog->path;
    const GenericPlugin::PresetRecord record{fileStem(path), path};
    // A file that cannot be loaded leaves the instance as it was, quietly.
    if (!plugin_.loadPreset(record)) return;
    if (UndoHistory* history = plugin_.undoHistory()) history->record(record.name);
    if (CompareStates* compare = plugin_.compareStates()) compare->setChanged(true);
    refreshAll();
}

void GenericPluginInterface::changePresetFolder() {
    PersistenceGlobals* globals = PersistenceGlobals::instance();
    std::unique_ptr<gui::SelectFolderDialog> dialog = ui_.createSelectFolderDialog();
    // Needs globals, a dialog and shared settings; without any of them nothing happens.
    if (!globals || !dialog || !shared()) return;
    dialog->title = "Select a folder to store your presets";
    dialog->path = globals->mainPresets().path();
    if (!dialog->run()) return;
    globals->changePresetFolder(dialog->path, *shared(), &plugin_.settings());
}

void GenericPluginInterface::restoreFactoryPresets() {
    PersistenceGlobals* globals = PersistenceGlobals::instance();
    if (!globals) return;
    // Any answer other than 0 cancels the restore.
    if (ui_.showMessage(kRestoreQuestion, 3) != 0) return;
    if (!globals->restoreFactoryPresets()) ui_.showMessage(kRestoreFailed, 1);
}

// --- hints, messages, MIDI, resizing --------------------------------------------------------------

HelpHintWindow* GenericPluginInterface::createHelpHintWindow() { return new HelpHintWindow(&ui_); }

void GenericPluginInterface::layoutEditor() {
    gui::RootControl* root = ui_.getRootControl();
    if (!root || !hintWindow_) return;
    // The hint is placed, raised above everything, and then the learn overlay is laid out again
    // for the current size.
    placeHelpHint();
    // Over everything else.
    root->bringToFront(hintWindow_);
    if (learnController_) learnController_->relayout();
}

void GenericPluginInterface::placeHelpHint() {
    if (!hintWindow_) return;
    const gui::Rect place = helpHintPlace();
    // The window keeps its own height when that is taller than the standard place.
    hintWindow_->setBounds(place.left, place.top, place.width(), std::max(place.height(), hintWindow_->height()));
}

gui::Rect GenericPluginInterface::helpHintPlace() const {
    const gui::RootControl* root = ui_.getRootControl();
    const int width = root ? root->width() : HelpHintWindow::kWidth;
    // Top right, 8 pixels from the right edge and 4 below the top bar. With a root 800 wide and a
    // window 240 wide, its left edge is 552.
    return gui::Rect::ofSize(width - HelpHintWindow::kWidth - 8, kTopBarHeight + 4, HelpHintWindow::kWidth,
                             HelpHintWindow::kHeight);
}

bool GenericPluginInterface::hintsOn() const {
    GenericPlugin::SharedSettings* settings = shared();
    // Hints are on when there are no shared settings.
    return !settings || settings->showInteractiveHelp;
}

void GenericPluginInterface::showHint(const std::string& text) {
    // Empty text always clears the hint, even with hints off.
    if (!text.empty() && !hintsOn()) return;
    setHintWindowText(text, false);
    placeHelpHint();
    gui::RootControl* root = ui_.getRootControl();
    if (text.empty() || !root || !hintWindow_) return;
    // A hint never hides the control it explains: over it, the window moves to the other half of
    // the editor, under the top bar.
    const gui::Control* hovered = root;
    while (hovered->hoverTarget() && hovered->hoverTarget() != hovered) hovered = hovered->hoverTarget();
    if (hovered == root) return;
    const gui::Point at = hovered->toRoot({0, 0});
    const gui::Rect control = gui::Rect::ofSize(at.x, at.y, hovered->width(), hovered->height());
    if (hintWindow_->bounds.get().intersection(control).isEmpty()) return;
    // The window goes to the half away from the control. A control centred at x = 100 in an
    // 800-wide root lies in the left half, so the window moves to 800 − width − 8.
    const int x = control.left + control.width() / 2 < root->width() / 2 ? root->width() - hintWindow_->width() - 8 : 8;
    hintWindow_->setPosition({x, kTopBarHeight + 4});
}

void GenericPluginInterface::showMessage(const std::string& text, int flags) {
    // ShowAlways bypasses the hint setting, which is used for failures the user caused directly.
    if (!(flags & ShowAlways) && !hintsOn()) return;
    setHintWindowText(text, flags & FadeOut);
}

void GenericPluginInterface::setHintWindowText(const std::string& text, bool fade) {
    if (!hintWindow_) return;
    hintWindow_->setText(text);
    hintWindow_->opacity = 255;
    if (gui::RootControl* root = ui_.getRootControl(); root && !text.empty()) root->bringToFront(hintWindow_);
    messageFading_ = fade && !text.empty();
    // The deadline is set even when not fading, but only messageFading_ makes housekeeping act on
    // it.
    messageFadeAt_ = ui_.clock().nowMs() + kMessageFadeMs;
}

void GenericPluginInterface::hideHelpHint() { setHintWindowText(std::string(), false); }

std::string GenericPluginInterface::hintText() const {
    // Empty while the window is hidden.
    return hintWindow_ && hintWindow_->visible ? hintWindow_->text() : std::string();
}

void GenericPluginInterface::midiReceived() {
    if (learnController_) learnController_->refresh();
    if (!midiLight_) return;
    midiLight_->level = 255;
    midiLightOn_ = true;
    // The light stays on until kMidiLightMs after the last message received; housekeeping turns it
    // off.
    midiLightOffAt_ = ui_.clock().nowMs() + kMidiLightMs;
}

MidiLearnController* GenericPluginInterface::createMidiLearnOverlay() {
    PersistenceGlobals* globals = PersistenceGlobals::instance();
    auto* overlay = new MidiLearnController(*this, globals ? &globals->controllerMap() : nullptr);
    overlay->show();
    // Only controls bound at this moment become learn targets.
    for (const Binding& b : bindings_)
        for (gui::ValueControl* c : b.controls) overlay->addTarget(c);
    // The button that started learn mode ends it, and the MIDI menu beside it stays in reach.
    overlay->addPassThrough(topBar_.midiLearn);
    overlay->addPassThrough(topBar_.midiMenu);
    return overlay;
}

AbstractChannelEventReceiver* GenericPluginInterface::channelReceiver() const {
    // Only a DefaultEventReceiver has a channel receiver. With any other receiver, setting the
    // learn target does nothing and learnTarget returns −1.
    auto* receiver = dynamic_cast<DefaultEventReceiver*>(&plugin_.eventReceiver());
    return receiver ? &receiver->channelReceiver() : nullptr;
}

void GenericPluginInterface::setLearnTarget(int parameterNumber) {
    if (AbstractChannelEventReceiver* receiver = channelReceiver()) receiver->setLearnTarget(parameterNumber);
}

int GenericPluginInterface::learnTarget() const {
    AbstractChannelEventReceiver* receiver = channelReceiver();
    return receiver ? receiver->learnTarget() : -1;
}

void GenericPluginInterface::setMidiLearnActive(bool active) {
    // Setting the state it already has does nothing, so a second activation never stacks overlays.
    if (active == midiLearnActive_) return;
    midiLearnActive_ = active;
    if (active) {
        learnController_ = createMidiLearnOverlay();
        layoutEditor();
    } else {
        // Turning learn mode off clears the learn target, hides the overlay and drops the pointer
        // to it.
        setLearnTarget(-1);
        if (learnController_) learnController_->hide();
        learnController_ = nullptr;
    }
    refreshTopBar();
}

void GenericPluginInterface::resizeEditor() {
    if (!ui_.isUiThread()) {
        // Off the UI thread the request is posted as a Resize event, and eventReceived calls this
        // again on the UI thread.
        ui_.postEvent(Resize, 0);
        return;
    }
    gui::RootControl* root = ui_.getRootControl();
    const int width = plugin_.getEditorWidth();
    const int height = plugin_.getEditorHeight();
    if (!root || (root->width() == width && root->height() == height)) return;
    // The host may refuse the size; then the root keeps its size and a message says so.
    if (!host_.resizeRequested(width, height)) {
        showMessage(kResizeRefused, ShowAlways | FadeOut);
        return;
    }
    root->setSize(width, height);
    // The background is reloaded for the new size and the layout is redone after it.
    if (!backgroundName_.empty()) loadBackground(backgroundName_);
    layoutEditor();
}

void GenericPluginInterface::loadBackground(const std::string& name) {
    // The name is remembered so a resize can reload it. An unknown name leaves the background
    // image as it was, and the root is redrawn either way.
    backgroundName_ = name;
    if (const EmbeddedResource* r = findEmbeddedResource(embeddedResources(), name))
        ui_.setBackgroundImage(r->data, r->size);
    if (gui::RootControl* root = ui_.getRootControl()) root->invalidateAll();
}

gui::Bitmap* GenericPluginInterface::image(const std::string& name) {
    // Bitmaps are cached by name. An unknown name caches an empty bitmap, so the result is never
    // null, and the pointer stays valid while the cache entry lives.
    std::unique_ptr<gui::Bitmap>& slot = images_[name];
    if (!slot) {
        slot = std::make_unique<gui::Bitmap>();
        if (const EmbeddedResource* r = findEmbeddedResource(embeddedResources(), name)) slot->load(r->data, r->size);
    }
    return slot.get();
}

// --- housekeeping --------------------------------------------------------------------------------

void GenericPluginInterface::timerFired(void*) { housekeeping(); }

void GenericPluginInterface::housekeeping() {
    // A program change the audio thread handed over, where the host runs no thread of its own.
    if (!host_.performsDeferredWork() && plugin_.deferredWorkPending()) plugin_.performDeferredWork();
    const uint32_t now = ui_.clock().nowMs();
    if (midiLightOn_ && timeReached(now, midiLightOffAt_)) {
        midiLightOn_ = false;
        if (midiLight_) midiLight_->level = 0;
    }
    if (messageFading_ && hintWindow_) {
        // left counts the milliseconds to the deadline as a signed value. In the last kFadeTailMs
        // the opacity falls linearly: with a 500 ms tail and 125 ms left it is 255 × 125 / 500 =
        // 63.
        const int32_t left = static_cast<int32_t>(messageFadeAt_ - now);
        if (left <= 0) {
            hideHelpHint();
        } else if (left < kFadeTailMs) {
            hintWindow_->opacity = 255 * left / kFadeTailMs;
        }
    }
    if (learnController_) learnController_->refresh();
    if (plugin_.presetState().modified() != shownModified_) refreshPresetName();
    // The hint setting is applied again on every tick, so a change made from another editor's menu
    // reaches this one too.
    ui_.setHintsEnabled(hintsOn());
    refreshTopBar();
}
