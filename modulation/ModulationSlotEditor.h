#pragma once

#include <vector>

#include "modulation/ModulationMatrix.h"

// The editing of the matrix's slots that the editor and the parameter sets ask for: connecting a
// source to a target, clearing slots (with the slots that modulate a cleared slot's level), copying,
// swapping, sorting and compacting. Every change goes through one controller and its batches, so on
// the parameter-based controller an edit is one undoable step that reaches the audio thread whole.
// [ui] throughout: the work lists allocate, so never on the audio thread, which applies the slot
// parameters through the matrix's own record-based controller.
class ModulationSlotEditor {
public:
    explicit ModulationSlotEditor(ModulationMatrix::Controller& controller) : c_(controller) {}

    // In one batch: source, target, the controller's default level, bypass and invert off.
    void connect(int slot, int source, int target);
    // Clears the slot and, recursively, every slot modulating the level of a cleared slot; appends
    // the cleared slot numbers.
    void clearSlot(int slot, std::vector<int>& cleared);
    void clearSlotsOfTarget(int target, std::vector<int>& cleared);
    // Clears the slots using the source and the slots aimed at the source's own targets.
    void clearSlotsOfSource(int source, std::vector<int>& cleared);
    void copySlot(int from, int to);
    // Exchanges the two slots' settings; modulations of either level follow their slot.
    void swapSlots(int a, int b);
    // Stable sort of the first count slots: with a source first, by source, with a target first, by
    // target. trackedSlot (may be null) follows its slot when it moves.
    void sortSlots(int count, int* trackedSlot);
    // Moves used slots in front of empty ones, keeping their order.
    void compactSlots();

private:
    ModulationMatrix::Controller& c_;
};
