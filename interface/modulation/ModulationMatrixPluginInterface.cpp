/*
 * Adds the modulation matrix's editor side to BrixholdePluginInterface. bindControl records, per
 * parameter, the first visible interactive control of a target parameter and registers it for
 * dragging. It tells target listeners when such controls are added, moved, replaced or removed. A
 * target may be owned by a set of a parameter set list, so isTargetInUse follows how many sets are
 * active. The section is built on first request through LorimaneSourceFactory, placed by the host,
 * and told of parameter and preset-name refreshes.
 */
#include "interface/modulation/ModulationMatrixPluginInterface.h"

#include <algorithm>
#include <utility>

#include "framework/AbstractParameterSetList.h"
#include "gui/RootControl.h"
#include "gui/ValueControl.h"
#include "interface/modulation/LorimaneSourceFactory.h"
#include "interface/modulation/ModulationDragStage.h"
#include "interface/modulation/ModulationIndicatorManager.h"
#include "interface/modulation/SourceController.h"
#include "interface/modulation/SourceSlotController.h"
#include "modulation/ModMatrixParamController.h"
#include "modulation/ModulationMatrixOwner.h"
#include "modulation/ModulationSlotParameterSetList.h"
#include "modulation/ModulationTargetParameter.h"

ModulationMatrixPluginInterface::ModulationMatrixPluginInterface(GenericPlugin& plugin,
                                                                 gui::UserInterface& ui, EditorHost& host)
    : BrixholdePluginInterface(plugin, ui, host),
      owner_(dynamic_cast<ModulationMatrixOwner*>(&plugin)),
      targetControls_(std::size_t(std::max(0, plugin.getParameterCount()))),
      targetOwners_(kTargetCount) {
    dragManager_.setListener(this);
    // Slot i's level target is owned by the slot list's set i, so it is in use only while more
    // than i slots are active. Slots past kTargetCount get no owner.
    if (ModulationSlotParameterSetList* slots = slotList())
        for (int i = 0; i < slots->maximumCount() && kFirstSlotLevelTarget + i < kTargetCount; ++i)
            setTargetOwner(kFirstSlotLevelTarget + i, slots, i);
}

ModulationMatrixPluginInterface::~ModulationMatrixPluginInterface() {
    // The section and its panels go before the editor's own controls.
    destroySection();
    // Controls registered as drag targets leave the drag manager as they go: before it does.
    deleteControls();
    dragManager_.setListener(nullptr);
}

void ModulationMatrixPluginInterface::destroySection() {
    if (!section_) return;
    SourceController* section = section_;
    // section_ is cleared before anything is deleted, so calls made during teardown see no
    // section. sectionTried_ stays set, so modulationSection will not build another section.
    section_ = nullptr;
    // The section's panels unbind while this editor still exists.
    if (!userInterface().isDestroying()) {
        section->releaseDragItems();
        section->deleteAllChildren();
        delete section;
    }
    // Target listeners are forgotten even when the user interface is being destroyed and nothing
    // was deleted.
    listeners_.clear();
}

// --- target controls -----------------------------------------------------------------------------

int ModulationMatrixPluginInterface::targetOfParameter(int index) const {
    auto* target = dynamic_cast<ModulationTargetParameter*>(parameter(index));
    // -1 marks a parameter that is not a modulation target.
    return target ? target->target() : -1;
}

void ModulationMatrixPluginInterface::bindControl(int index, gui::ValueControl* control) {
    const int target = targetOfParameter(index);
    // Invisible helpers and second views of a parameter (a value label beside its knob) stay
    // ordinary bindings: the first interactive control is the one a source is dropped on.
    const bool candidate = control && target >= 0 && control->interactive.get() && control->visible.get();
    // The entry is free when it is empty or already holds this control; a second view of a
    // parameter already recorded fails this and binds plainly.
    const bool free = index >= 0 && index < int(targetControls_.size()) &&
                      (!targetControls_[std::size_t(index)].control ||
                       targetControls_[std::size_t(index)].control == control);
    if (candidate && free)
        bindControl(index, control, target);
    else
        BrixholdePluginInterface::bindControl(index, control);
}

void ModulationMatrixPluginInterface::bindControl(int index, gui::ValueControl* control, int target) {
    // Indices outside the parameter range cannot be recorded and bind plainly.
    if (index < 0 || index >= int(targetControls_.size())) {
        BrixholdePluginInterface::bindControl(index, control);
        return;
    }
    TargetEntry& entry = targetControls_[std::size_t(index)];
    // A different control in the entry, or a request with no target, evicts the recorded control.
    // That control leaves the drag manager, and listeners hear Replaced with its old target.
    if (entry.control && (entry.control != control || target < 0)) {
        gui::ValueControl* old = entry.control;
        const int oldTarget = entry.target;
        dragManager_.removeDragItem(old);
        entry = {};
        tellListeners(index, old, oldTarget, TargetListener::Replaced);
    }
    if (!control || target < 0) {
        BrixholdePluginInterface::bindControl(index, control);
        return;
    }
    // Binding the same control again repeats only the ordinary binding, with no new notice.
    if (entry.control == control) {
        BrixholdePluginInterface::bindControl(index, control);
        return;
    }
    int movedFrom = -1;
    // A control already recorded under another parameter is moving. Its old entry is emptied, and
    // it keeps its drag registration instead of being added twice. Example: a control recorded at
    // 3 and now bound to 8 clears entry 3 and is announced as Moved from 3.
    const int bound = control->parameterIndex.get();
    if (bound >= 0 && bound < int(targetControls_.size()) && bound != index &&
        targetControls_[std::size_t(bound)].control == control) {
        targetControls_[std::size_t(bound)] = {};
        movedFrom = bound;
    } else {
        dragManager_.addDragItem(control, false, false);
    }
    entry = {control, target};
    BrixholdePluginInterface::bindControl(index, control);
    // Listeners are told only once the entry and the ordinary binding are both in place.
    if (movedFrom >= 0)
        tellListeners(movedFrom, control, target, TargetListener::Moved);
    else
        tellListeners(index, control, target, TargetListener::Added);
}

void ModulationMatrixPluginInterface::unbindControl(int index, gui::ValueControl* control) {
    // Only the recorded control leaves the target bookkeeping, but the ordinary unbinding runs on
    // every call.
    if (index >= 0 && index < int(targetControls_.size()) && control &&
        targetControls_[std::size_t(index)].control == control) {
        const int target = targetControls_[std::size_t(index)].target;
        dragManager_.removeDragItem(control);
        targetControls_[std::size_t(index)] = {};
        tellListeners(index, control, target, TargetListener::Removed);
    }
    BrixholdePluginInterface::unbindControl(index, control);
}

int ModulationMatrixPluginInterface::targetOf(const gui::Control* control) const {
    auto* value = dynamic_cast<const gui::ValueControl*>(control);
    if (!value) return -1;
    const int index = value->parameterIndex.get();
    if (index < 0 || index >= int(targetControls_.size())) return -1;
    const TargetEntry& entry = targetControls_[std::size_t(index)];
    // A control bound only as a plain second view of its parameter returns -1.
    return entry.control == value ? entry.target : -1;
}

gui::ValueControl* ModulationMatrixPluginInterface::targetControl(int parameter) const {
    return parameter >= 0 && parameter < int(targetControls_.size())
               ? targetControls_[std::size_t(parameter)].control
               : nullptr;
}

void ModulationMatrixPluginInterface::addTargetListener(TargetListener* listener) {
    // Null and already-added listeners are ignored.
    if (!listener || std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) return;
    listeners_.push_back(listener);
    // A listener that comes late hears of the target controls bound before it.
    for (std::size_t i = 0; i < targetControls_.size(); ++i)
        if (targetControls_[i].control)
            listener->targetControlChanged(int(i), targetControls_[i].control, targetControls_[i].target,
                                           TargetListener::Added);
}

void ModulationMatrixPluginInterface::removeTargetListener(TargetListener* listener) {
    std::erase(listeners_, listener);
}

void ModulationMatrixPluginInterface::tellListeners(int parameter, gui::ValueControl* control, int target,
                                                    int code) {
    // A listener may go while it is told (an indicator's panel closing): walk a copy.
    const std::vector<TargetListener*> listeners = listeners_;
    for (TargetListener* l : listeners)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end())
            l->targetControlChanged(parameter, control, target, code);
}

// --- slots and owners ----------------------------------------------------------------------------

ModMatrixParamController* ModulationMatrixPluginInterface::slotController() const {
    // With no owner or no slot parameters there is no slot controller, and modulationSection then
    // never builds a section.
    return owner_ && owner_->slotParameters() ? &owner_->getController() : nullptr;
}

ModulationSlotParameterSetList* ModulationMatrixPluginInterface::slotList() const {
    return owner_ ? owner_->slotSetList() : nullptr;
}

void ModulationMatrixPluginInterface::setTargetOwner(int target, AbstractParameterSetList* list, int set) {
    // Targets out of range are ignored.
    if (target >= 0 && target < kTargetCount) targetOwners_[std::size_t(target)] = {list, set};
}

bool ModulationMatrixPluginInterface::isTargetInUse(int target) const {
    if (target < 0 || target >= kTargetCount) return false;
    const TargetOwner& owner = targetOwners_[std::size_t(target)];
    // A target with no owning list is always in use. Otherwise sets count from 0, so set 2 of a
    // list with 2 active sets is not in use.
    return !owner.list || owner.set < owner.list->activeCount();
}

// --- drag and section ----------------------------------------------------------------------------

gui::DragStage* ModulationMatrixPluginInterface::createDragStage(gui::Control*) {
    SourceController* section = modulationSection();
    if (!section) return nullptr;
    return new ModulationDragStage(&userInterface(), *this, section->slots());
}

SourceController* ModulationMatrixPluginInterface::modulationSection() {
    // Only one attempt is made: after a failed build, later calls return null without trying
    // again.
    if (section_ || sectionTried_) return section_;
    sectionTried_ = true;
    if (!slotController()) return nullptr;
    section_ = LorimaneSourceFactory::buildSection(*this);
    if (section_) section_->rebuild();
    return section_;
}

ModulationComponentDisplay::TargetFilter* ModulationMatrixPluginInterface::targetFilter() {
    SourceController* section = modulationSection();
    return section ? &section->slots() : nullptr;
}

void ModulationMatrixPluginInterface::placeModulationSection(const gui::Rect& area, bool shown,
                                                             gui::Button* modulationButton) {
    SourceController* section = modulationSection();
    if (!section) return;
    // The button is passed to the indicators, so that clicks while it is off can flash it.
    section->indicators().setModulationButton(modulationButton);
    section->bounds = area;
    section->visible = shown;
}

void ModulationMatrixPluginInterface::refreshParameter(int index) {
    // A control that shows a value may ask for every control again (the XLFO's snap switch changes
    // the ranges of its step sliders). That inner refresh only shows values: bringing the section
    // up to date could rebuild it, deleting the control still being refreshed and the bound
    // controls the outer refresh is walking, so the section follows once the outer one is done.
    ++showing_;
    BrixholdePluginInterface::refreshParameter(index);
    --showing_;
    // The section's own refreshes of the bound controls come back here; they need no second pass.
    if (!section_ || refreshing_) return;
    // Inside a nested refresh the section is only noted. The first index is kept, a repeat of it
    // leaves it unchanged, and a different index turns it into -1. Example: nested refreshes of 7
    // then 7 leave 7 pending; 7 then 9 leave -1.
    if (showing_ > 0) {
        sectionPending_ = !sectionPending_ || *sectionPending_ == index ? index : -1;
        return;
    }
    refreshing_ = true;
    section_->parameterChanged(index);
    const std::optional<int> pending = std::exchange(sectionPending_, std::nullopt);
    // The pending index is passed on only when it differs from the outer index and the outer index
    // is not -1, since -1 already reaches the whole section.
    if (pending && index != -1 && *pending != index) section_->parameterChanged(*pending);
    refreshing_ = false;
}

void ModulationMatrixPluginInterface::refreshPresetName() {
    BrixholdePluginInterface::refreshPresetName();
    // The section is told -1 after a preset-name change. refreshing_ keeps the section's own
    // refreshes from reaching it again.
    if (section_ && !refreshing_) {
        refreshing_ = true;
        section_->parameterChanged(-1);
        refreshing_ = false;
    }
}
