/*
 * Implements the owner's parameter-side editing of modulation slots. Every operation goes through
 * one lazily created ModMatrixParamController, which is handed the engine's matrix once getMatrix
 * returns one. Level scaling and duplication follow chains of slots that modulate another slot's
 * level, found with levelTargetOf and findSlotsOfTarget. Multi-slot edits are wrapped in
 * beginUpdate/endUpdate so they form one batch. Clearing, copying, sorting and compacting are
 * delegated to a ModulationSlotEditor built over the same controller. A vector indexed by target
 * number holds the registered target parameters, and the ModulationSlotHooks overrides forward
 * slot reads and writes to the controller and slot removal to the slot set list.
 */
#include "modulation/ModulationMatrixOwner.h"

#include <cmath>

#include "framework/AbstractParameterSetList.h"
#include "modulation/ModMatrixParamController.h"
#include "modulation/ModulationMatrix.h"
#include "modulation/ModulationSlotEditor.h"
#include "modulation/ModulationSlotParameterSetList.h"

namespace {
constexpr int kEnvelopeFollowerType = 3;
}

ModulationMatrixOwner::ModulationMatrixOwner() = default;

ModulationMatrixOwner::~ModulationMatrixOwner() = default;

ModMatrixParamController& ModulationMatrixOwner::getController() {
    // The controller is built with this owner on the first call; every later call returns the same
    // one.
    if (!controller_) controller_ = std::make_unique<ModMatrixParamController>(*this);
    // Created before the engine made its matrix, the controller learns of it on the next use.
    if (!controller_->matrix()) controller_->setMatrix(getMatrix());
    return *controller_;
}

void ModulationMatrixOwner::registerTargetParameter(int target, ModulationTargetParameter* parameter) {
    // Negative target numbers are ignored rather than registered.
    if (target < 0) return;
    // The table grows with null entries, so targets that were never registered read back as null:
    // registering target 5 in an empty table gives six entries, 0 to 4 null.
    if (std::size_t(target) >= targetParameters_.size())
        targetParameters_.resize(std::size_t(target) + 1, nullptr);
    targetParameters_[std::size_t(target)] = parameter;
}

ModulationTargetParameter* ModulationMatrixOwner::targetParameter(int target) const {
    // Negative or unregistered numbers give null rather than reading past the table.
    if (target < 0 || std::size_t(target) >= targetParameters_.size()) return nullptr;
    return targetParameters_[std::size_t(target)];
}

// --- slot operations -----------------------------------------------------------------------------

void ModulationMatrixOwner::scaleSlotLevel(int slot, float a, float b) {
    // A zero divisor would make every level infinite, so such a call, like one on an invalid slot,
    // changes nothing.
    if (!ModulationMatrix::validSlot(slot) || b == 0.0f) return;
    ModMatrixParamController& c = getController();
    // The slot, then the slots modulating its level, and so on: a work list in which every slot
    // enters once, so levels that modulate each other in a circle are scaled once each.
    std::vector<bool> seen(ModulationMatrix::kSlotCount, false);
    std::vector<int> work{slot};
    std::vector<int> modulators;
    seen[std::size_t(slot)] = true;
    // One batch around the whole chain, so all scaled levels arrive together.
    c.beginUpdate();
    // The loop uses an index, not iterators, because work grows while it runs. For example, slot
    // 2's level is modulated by slot 5 and slot 5's by slot 2: slot 2 is scaled and 5 queued, then
    // 5 is scaled and 2 is found already seen, so the loop ends.
    for (std::size_t next = 0; next < work.size(); ++next) {
        int s = work[next];
        // With a = 1 and b = 2 a level of 0.6 becomes 0.3; the product is taken before the
        // division.
        c.setLevel(s, c.getLevel(s) * a / b);
        // Looks up the slots aimed at this slot's level; they are queued only if not yet seen.
        c.findSlotsOfTarget(c.levelTargetOf(s), modulators);
        for (int m : modulators) {
            if (!ModulationMatrix::validSlot(m) || seen[std::size_t(m)]) continue;
            seen[std::size_t(m)] = true;
            work.push_back(m);
        }
    }
    c.endUpdate();
}

void ModulationMatrixOwner::scaleSlotsForKind(int kind, int source, float a, float b) {
    ModulationMatrix* matrix = getMatrix();
    if (!matrix) return;
    ModMatrixParamController& c = getController();
    std::vector<int> slots;
    // Candidates come from the source's type and the kind; the loop below keeps only slots whose
    // source is exactly this one.
    c.findSlotsByType(matrix->sourceType(source), kind, slots);
    for (int s : slots)
        if (c.getSource(s) == source) scaleSlotLevel(s, a, b);
}

void ModulationMatrixOwner::scaleSlotsOfTargetFromSource(int target, int source) {
    ModMatrixParamController& c = getController();
    std::vector<int> slots;
    c.findSlotsOfTarget(target, slots);
    for (int s : slots)
        if (c.getSource(s) == source) scaleSlotLevel(s, 4.2f, 1.0f);
}

void ModulationMatrixOwner::halveEnvelopeFollowerSlots(int target) {
    ModulationMatrix* matrix = getMatrix();
    if (!matrix) return;
    ModMatrixParamController& c = getController();
    std::vector<int> slots;
    c.findSlotsOfTarget(target, slots);
    for (int s : slots)
        if (matrix->sourceType(c.getSource(s)) == kEnvelopeFollowerType) scaleSlotLevel(s, 1.0f, 2.0f);
}

int ModulationMatrixOwner::duplicateSlot(int slot, float factor) {
    // A single batch covers the whole recursive copy, including the copied modulators.
    getController().beginUpdate();
    int d = duplicateInto(slot, factor, 0);
    getController().endUpdate();
    return d;
}

int ModulationMatrixOwner::duplicateInto(int slot, float factor, int depth) {
    // A chain of level modulations is at most as long as there are slots.
    if (!ModulationMatrix::validSlot(slot) || depth >= ModulationMatrix::kSlotCount) return -1;
    ModMatrixParamController& c = getController();
    // A negative result means no slot could be allocated; -1 is passed up and the chain stops
    // there.
    int d = c.allocateSlot();
    if (d < 0) return -1;
    ModulationSlotEditor(c).copySlot(slot, d);
    // The magnitude sets the level and the sign only flips inversion: factor -0.5 on a
    // non-inverted slot at 0.8 gives an inverted copy at 0.4.
    c.setLevel(d, c.getLevel(slot) * std::fabs(factor));
    if (factor < 0.0f) c.setInverted(d, !c.isInverted(slot));
    std::vector<int> modulators;
    c.findSlotsOfTarget(c.levelTargetOf(slot), modulators);
    for (int m : modulators) {
        // The copy takes the original's target, so when the original modulates its own level the
        // copy appears here; skipping it avoids copying the copy.
        if (m == d) continue;
        int copy = duplicateInto(m, factor, depth + 1);
        // Each copied modulator is moved from the original's level onto the copy's level, leaving
        // the original chain as it was; failed copies are skipped.
        if (copy >= 0) c.setTarget(copy, c.levelTargetOf(d));
    }
    return d;
}

void ModulationMatrixOwner::normalizeSlots(int count) {
    ModMatrixParamController& c = getController();
    c.beginUpdate();
    ModulationSlotEditor editor(c);
    // Compacting first puts the used slots in front, so the sort sees them before any empty ones.
    editor.compactSlots();
    editor.sortSlots(count, nullptr);
    int used = 0;
    // Counts used slots among the first count, clamped to the slot count; a slot is used when it
    // has a source or a target.
    for (int s = 0; s < std::min(count, ModulationMatrix::kSlotCount); ++s)
        if (c.getSource(s) >= 0 || c.getTarget(s) >= 0) ++used;
    if (slotList_) slotList_->numActiveParameter().setValue(float(used), 0);
    c.endUpdate();
}

void ModulationMatrixOwner::removeSourcesWithoutSlots(AbstractParameterSetList& list, int firstSource) {
    ModMatrixParamController& c = getController();
    std::vector<int> slots;
    // Walks down from the last active set to minimumCount, so sets below the minimum are kept, and
    // removing index i leaves the indices still to visit unchanged. Set i stands for source
    // firstSource + i.
    for (int i = list.activeCount() - 1; i >= list.minimumCount(); --i) {
        c.findSlotsOfSource(firstSource + i, slots);
        if (slots.empty()) list.removeAt(i);
    }
}

void ModulationMatrixOwner::remapSources(const std::vector<int>& table) {
    ModMatrixParamController& c = getController();
    c.beginUpdate();
    for (int s = 0; s < ModulationMatrix::kSlotCount; ++s) {
        int source = c.getSource(s);
        // Empty sources are left alone; sources beyond the table become -1. With table {2, 0},
        // source 0 becomes 2, source 1 becomes 0, and source 3 becomes -1.
        if (source >= 0) c.setSource(s, std::size_t(source) < table.size() ? table[std::size_t(source)] : -1);
    }
    c.endUpdate();
}

void ModulationMatrixOwner::remapTargets(int count, const std::vector<int>& table) {
    ModMatrixParamController& c = getController();
    c.beginUpdate();
    // Targets at or above count are treated as level targets and shifted to start at slot 0's:
    // with count 10, target 12 becomes firstLevel + 2.
    int firstLevel = c.levelTargetOf(0);
    for (int s = 0; s < ModulationMatrix::kSlotCount; ++s) {
        int target = c.getTarget(s);
        if (target < 0) continue;
        if (target < count)
            c.setTarget(s, std::size_t(target) < table.size() ? table[std::size_t(target)] : -1);
        else
            c.setTarget(s, firstLevel + target - count);
    }
    c.endUpdate();
}

// --- slot hooks ----------------------------------------------------------------------------------

void ModulationMatrixOwner::clearSlotsOfTarget(int target, std::vector<int>& cleared) {
    ModulationSlotEditor(getController()).clearSlotsOfTarget(target, cleared);
}

void ModulationMatrixOwner::clearSlotsOfSource(int source, std::vector<int>& cleared) {
    ModulationSlotEditor(getController()).clearSlotsOfSource(source, cleared);
}

void ModulationMatrixOwner::removeSlot(int slot) {
    // Without a slot list this does nothing.
    if (slotList_) slotList_->removeAt(slot);
}

const AbstractParameterSetList* ModulationMatrixOwner::slotList() const {
    return slotList_;
}

int ModulationMatrixOwner::slotCount() const {
    return ModulationMatrix::kSlotCount;
}

int ModulationMatrixOwner::slotSource(int slot) const {
    // const_cast is needed because getController may create the controller or hand it the matrix,
    // both of which change this object.
    return const_cast<ModulationMatrixOwner*>(this)->getController().getSource(slot);
}

void ModulationMatrixOwner::setSlotSource(int slot, int source) {
    getController().setSource(slot, source);
}

int ModulationMatrixOwner::slotTarget(int slot) const {
    return const_cast<ModulationMatrixOwner*>(this)->getController().getTarget(slot);
}

void ModulationMatrixOwner::setSlotTarget(int slot, int target) {
    getController().setTarget(slot, target);
}
