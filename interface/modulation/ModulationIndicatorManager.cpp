/*
 * Keeps modulation indicators on target controls in step with the slots. Editor notices create,
 * move or destroy indicators. These live in places_, indexed by parameter, or in extra_ when they
 * have no valid place. slotsChanged recounts slots per target in counts_, and updateState turns
 * those counts and the slot filter into Hidden, Modulated or Selected. A click toggles the slot
 * filter for an indicator's targets, or flashes the modulation button while that button is off.
 * last_ lets a control nested in the previous one share its indicator.
 */
#include "interface/modulation/ModulationIndicatorManager.h"

#include <algorithm>

#include "gui/Timer.h"
#include "gui/UserInterface.h"
#include "gui/ValueControl.h"
#include "interface/modulation/ModulationIndicator.h"
#include "modulation/ModMatrixParamController.h"

ModulationIndicatorManager::ModulationIndicatorManager(gui::UserInterface* ui, ModulationMatrixPluginInterface& editor,
                                                       AbstractSlotController& slots)
    : gui::Component(ui),
      editor_(editor),
      slots_(slots),
      places_(std::size_t(std::max(0, editor.plugin().getParameterCount())), nullptr),
      counts_(std::size_t(ModulationMatrixPluginInterface::kTargetCount), 0) {
    flashTimer_ = ui->createTimer();
    flashTimer_->interval = kFlashMs;
    flashTimer_->firedEvent.setOwnerHandler(this, &ModulationIndicatorManager::flashEnded);
}

ModulationIndicatorManager::~ModulationIndicatorManager() {
    // While the whole user interface is being destroyed, nothing here is deleted, the timer and
    // the indicators included.
    if (userInterface()->isDestroying()) return;
    delete flashTimer_;
    // The indicators sit in the panels of their controls; they go with this manager.
    std::vector<ModulationIndicator*> all = extra_;
    for (ModulationIndicator* i : places_)
        if (i) all.push_back(i);
    places_.assign(places_.size(), nullptr);
    extra_.clear();
    for (ModulationIndicator* i : all) delete i;
}

ModulationIndicator* ModulationIndicatorManager::indicatorOf(int parameter) const {
    return parameter >= 0 && parameter < int(places_.size()) ? places_[std::size_t(parameter)] : nullptr;
}

ModulationIndicator* ModulationIndicatorManager::create(gui::Control* control, int target, int place) {
    // A ring around a knob shares the knob's indicator: adjacent targets, nested controls.
    if (last_ && last_->targetCount() == 1 && last_->control() && std::abs(last_->firstTarget() - target) == 1 &&
        last_->control()->parent.get() == control->parent.get()) {
        const gui::Rect a = control->bounds, b = last_->control()->bounds;
        const bool inside = a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
        if (inside && !(a == b)) {
            last_->setTargets(std::min(target, last_->firstTarget()), 2);
            if (place >= 0 && place < int(places_.size())) places_[std::size_t(place)] = nullptr;
            return last_;
        }
    }
    auto* indicator = new ModulationIndicator(userInterface(), *this, control, target, 1, nullptr);
    indicator->setPlace(place);
    // Places outside the parameter range fall back to extra_, where indicatorOn can still find
    // them.
    if (place >= 0 && place < int(places_.size()))
        places_[std::size_t(place)] = indicator;
    else
        extra_.push_back(indicator);
    last_ = indicator;
    updateState(indicator);
    return indicator;
}

void ModulationIndicatorManager::destroy(int place) {
    ModulationIndicator* indicator = indicatorOf(place);
    if (!indicator) return;
    places_[std::size_t(place)] = nullptr;
    // Clearing last_ keeps a later create from merging into a deleted indicator.
    if (last_ == indicator) last_ = nullptr;
    delete indicator;
}

ModulationIndicator* ModulationIndicatorManager::addIndicator(gui::Control* control, int firstTarget, int count) {
    if (!control) return nullptr;
    // Range indicators cover at least one target and live in extra_, never in a parameter place.
    auto* indicator = new ModulationIndicator(userInterface(), *this, control, firstTarget, std::max(1, count), nullptr);
    extra_.push_back(indicator);
    last_ = indicator;
    updateState(indicator);
    return indicator;
}

ModulationIndicator* ModulationIndicatorManager::indicatorOn(const gui::Control* control) const {
    for (ModulationIndicator* i : extra_)
        if (i->control() == control) return i;
    return nullptr;
}

void ModulationIndicatorManager::retarget(ModulationIndicator* indicator, int firstTarget, int count) {
    if (!indicator) return;
    indicator->setTargets(firstTarget, std::max(1, count));
    updateState(indicator);
}

void ModulationIndicatorManager::indicatorGone(ModulationIndicator* indicator) {
    // Removes every reference to the indicator: in places_, in extra_ and in last_.
    std::replace(places_.begin(), places_.end(), indicator, static_cast<ModulationIndicator*>(nullptr));
    std::erase(extra_, indicator);
    if (last_ == indicator) last_ = nullptr;
}

void ModulationIndicatorManager::targetControlChanged(int parameter, gui::ValueControl* control, int target, int code) {
    using TL = ModulationMatrixPluginInterface::TargetListener;
    switch (code) {
        case TL::Added:
            // Additions made while suppressed get no indicator; showSet uses this for envelope
            // stage controls.
            if (suppression_ == 0 && control) create(control, target, parameter);
            break;
        // parameter is the index the control left, and its parameterIndex is the one it now holds.
        // An indicator at the old place moves to the new place, deleting any indicator already
        // there, and shrinks to the single notified target. With none to move, a fresh one is made
        // unless suppressed.
        case TL::Moved: {
            ModulationIndicator* indicator = indicatorOf(parameter);
            const int now = control ? control->parameterIndex.get() : -1;
            if (indicator && now >= 0 && now < int(places_.size())) {
                places_[std::size_t(parameter)] = nullptr;
                destroy(now);
                indicator->setTargets(target, 1);
                indicator->setPlace(now);
                places_[std::size_t(now)] = indicator;
                updateState(indicator);
            } else if (control && suppression_ == 0) {
                create(control, target, now);
            }
            break;
        }
        default:
            // Removed, Replaced and any other code delete the indicator in that parameter's place.
            destroy(parameter);
            break;
    }
}

int ModulationIndicatorManager::slotsOfTarget(int target) const {
    return target >= 0 && target < int(counts_.size()) ? counts_[std::size_t(target)] : 0;
}

void ModulationIndicatorManager::slotsChanged(int activeCount) {
    // Only the first activeCount slots are counted, and out-of-range targets are skipped. For
    // example, two active slots on target 5 plus an inactive third give counts_[5] = 2. Every
    // indicator is then updated.
    std::fill(counts_.begin(), counts_.end(), 0);
    if (ModMatrixParamController* c = editor_.slotController())
        for (int slot = 0; slot < activeCount; ++slot) {
            const int t = c->getTarget(slot);
            if (t >= 0 && t < int(counts_.size())) ++counts_[std::size_t(t)];
        }
    for (ModulationIndicator* i : places_)
        if (i) updateState(i);
    for (ModulationIndicator* i : extra_) updateState(i);
}

void ModulationIndicatorManager::updateState(ModulationIndicator* indicator) {
    bool modulated = false;
    // An indicator is modulated if any target in its range has a slot. It is Selected when the
    // slot list reports its filter as this range.
    for (int t = indicator->firstTarget(); t < indicator->firstTarget() + indicator->targetCount(); ++t)
        modulated = modulated || slotsOfTarget(t) > 0;
    if (!modulated)
        indicator->setState(ModulationIndicator::Hidden);
    else if (slots_.isTargetFilter(indicator->firstTarget(), indicator->targetCount()))
        indicator->setState(ModulationIndicator::Selected);
    else
        indicator->setState(ModulationIndicator::Modulated);
}

void ModulationIndicatorManager::indicatorClicked(ModulationIndicator* indicator) {
    // With the modulation button off, the slots are out of view, so the click only flashes the
    // button. flashShown_ makes only the first click of a flash save the real icon, so that later
    // clicks do not save the hovered picture over it. Stopping and then starting the timer
    // restarts the 250 ms count.
    if (modulationButton_ && modulationButton_->value.get() == 0) {
        // The slots are out of sight: point at the button that shows them. Its off icon covers
        // its whole face, so the hovered picture stands in for the icon while the flash lasts.
        if (!flashShown_) {
            flashShown_ = true;
            flashSavedIcon_ = modulationButton_->iconOverride[0];
            if (const gui::Bitmap* hovered = modulationButton_->style().background[gui::Button::Hovered])
                modulationButton_->iconOverride[0] = hovered;
        }
        modulationButton_->mouseEntered();
        modulationButton_->invalidateAll();
        flashTimer_->running = false;
        flashTimer_->running = true;
        return;
    }
    // Clicking the selected indicator clears the filter; clicking any other sets the filter to its
    // targets.
    if (indicator->state() == ModulationIndicator::Selected)
        slots_.clearFilter();
    else
        slots_.setTargetFilter(indicator->firstTarget(), indicator->targetCount());
}

bool ModulationIndicatorManager::flashing() const {
    return flashTimer_->running.get();
}

void ModulationIndicatorManager::flashEnded(void*) {
    // The timer is stopped so that it fires once per flash. With no button, there is nothing to
    // restore.
    flashTimer_->running = false;
    if (!modulationButton_) return;
    if (flashShown_) {
        flashShown_ = false;
        modulationButton_->iconOverride[0] = flashSavedIcon_;
    }
    modulationButton_->mouseExited();
    modulationButton_->invalidateAll();
}
