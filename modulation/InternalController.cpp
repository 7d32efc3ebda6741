/*
 * Answers the controller's slot queries and edits by reading and writing the matrix's slot, source
 * and target records directly. Getters first check the slot with validSlot and give neutral values
 * for a bad slot: false, 0.0f or -1. Setters pass straight through to the matrix's change
 * functions, so the check on their arguments is left to those functions.
 */
#include "modulation/InternalController.h"

// The matrix goes to the Controller base as a pointer and is also kept as records_ for direct
// record access.
InternalController::InternalController(ModulationMatrix& matrix)
    : ModulationMatrix::Controller(&matrix), records_(matrix) {}

bool InternalController::isBypassed(int slot) {
    return validSlot(slot) && records_.slotRecord(slot).bypassed;
}

bool InternalController::isInverted(int slot) {
    return validSlot(slot) && records_.slotRecord(slot).inverted;
}

// A slot's level lives in a separate target record named by levelTarget. An invalid slot or an
// invalid level target gives 0.0f.
float InternalController::getLevel(int slot) {
    if (!validSlot(slot)) return 0.0f;
    int level = records_.slotRecord(slot).levelTarget;
    return ModulationMatrix::validTarget(level) ? records_.targetRecord(level).baseValue : 0.0f;
}

int InternalController::getSource(int slot) {
    return validSlot(slot) ? records_.slotRecord(slot).source : -1;
}

int InternalController::getTarget(int slot) {
    return validSlot(slot) ? records_.slotRecord(slot).target : -1;
}

// out is cleared before the check, so an invalid source leaves it empty rather than holding stale
// numbers.
void InternalController::findSlotsOfSource(int source, std::vector<int>& out) {
    out.clear();
    if (!ModulationMatrix::validSource(source)) return;
    for (const ModulationMatrix::SlotRecord* slot : records_.sourceRecord(source).slots)
        out.push_back(slot->slotNumber);
}

void InternalController::findSlotsOfTarget(int target, std::vector<int>& out) {
    out.clear();
    if (!ModulationMatrix::validTarget(target)) return;
    for (const ModulationMatrix::SlotRecord* slot : records_.targetRecord(target).modulatingSlots)
        out.push_back(slot->slotNumber);
}

void InternalController::setBypassed(int slot, bool bypassed) {
    records_.changeSlotBypassed(slot, bypassed);
}

void InternalController::setInverted(int slot, bool inverted) {
    records_.changeSlotInverted(slot, inverted);
}

// Writes the level target's base value rather than anything in the slot, which is the same value
// that getLevel reads back.
void InternalController::setLevel(int slot, float level) {
    if (!validSlot(slot)) return;
    records_.setTargetBaseValue(records_.slotRecord(slot).levelTarget, level);
}

void InternalController::setSource(int slot, int source) {
    records_.changeSlotSource(slot, source);
}

void InternalController::setTarget(int slot, int target) {
    records_.changeSlotTarget(slot, target);
}

// Calls visitSlot once for each slot that modulates the target, in join order. An invalid target
// visits nothing.
void InternalController::visitTarget(int target) {
    if (!ModulationMatrix::validTarget(target)) return;
    for (const ModulationMatrix::SlotRecord* slot : records_.targetRecord(target).modulatingSlots)
        visitSlot(slot->slotNumber);
}
