/*
 * Implements slot edits on the Controller held as c_, reading and writing each slot's source,
 * target, level, bypass and invert through it. Edits open beginUpdate/endUpdate batches, which are
 * also opened inside one another, as when clearSlotsOfTarget wraps several clearSlot calls. Links
 * from one slot to another's level are found with levelTargetOf and findSlotsOfTarget: clearing
 * follows these links, and swapping rewrites them so they stay with their slot. Sorting and
 * compacting are built only from swapSlots.
 */
#include "modulation/ModulationSlotEditor.h"

#include <algorithm>

namespace {
constexpr int kSlotCount = ModulationMatrix::kSlotCount;
}  // namespace

void ModulationSlotEditor::connect(int slot, int source, int target) {
    if (!ModulationMatrix::validSlot(slot)) return;
    c_.beginUpdate();
    c_.setSource(slot, source);
    c_.setTarget(slot, target);
    // The level comes from the controller's defaultLevel, not from what the slot held before.
    c_.setLevel(slot, c_.defaultLevel.get());
    c_.setBypassed(slot, false);
    c_.setInverted(slot, false);
    c_.endUpdate();
}

void ModulationSlotEditor::clearSlot(int slot, std::vector<int>& cleared) {
    if (!ModulationMatrix::validSlot(slot)) return;
    std::vector<int> work{slot};
    std::vector<int> modulators;
    std::vector<bool> seen(kSlotCount, false);
    for (std::size_t next = 0; next < work.size(); ++next) {
        int c = work[next];
        // Modulators are queued without checking, so the seen test happens here. If slot 1
        // modulates slot 4's level and slot 4 modulates slot 1's, slot 1 queues 4 and slot 4
        // queues 1, which is then skipped.
        if (seen[std::size_t(c)]) continue;
        seen[std::size_t(c)] = true;
        c_.beginUpdate();
        c_.setSource(c, -1);
        c_.setTarget(c, -1);
        c_.setBypassed(c, false);
        c_.setInverted(c, false);
        // An empty slot is left with no source or target, level 0 and both flags off.
        c_.setLevel(c, 0.0f);
        c_.endUpdate();
        cleared.push_back(c);
        c_.findSlotsOfTarget(c_.levelTargetOf(c), modulators);
        work.insert(work.end(), modulators.begin(), modulators.end());
    }
}

void ModulationSlotEditor::clearSlotsOfTarget(int target, std::vector<int>& cleared) {
    std::vector<int> slots;
    c_.findSlotsOfTarget(target, slots);
    c_.beginUpdate();
    for (int s : slots) clearSlot(s, cleared);
    c_.endUpdate();
}

void ModulationSlotEditor::clearSlotsOfSource(int source, std::vector<int>& cleared) {
    std::vector<int> slots;
    c_.findSlotsOfSource(source, slots);
    c_.beginUpdate();
    for (int s : slots) clearSlot(s, cleared);
    if (c_.matrix())
        for (int target : c_.matrix()->ownTargets(source)) clearSlotsOfTarget(target, cleared);
    c_.endUpdate();
}

void ModulationSlotEditor::copySlot(int from, int to) {
    if (!ModulationMatrix::validSlot(from) || !ModulationMatrix::validSlot(to) || from == to) return;
    c_.beginUpdate();
    c_.setSource(to, c_.getSource(from));
    c_.setTarget(to, c_.getTarget(from));
    c_.setInverted(to, c_.isInverted(from));
    c_.setBypassed(to, c_.isBypassed(from));
    c_.setLevel(to, c_.getLevel(from));
    c_.endUpdate();
}

void ModulationSlotEditor::swapSlots(int a, int b) {
    if (!ModulationMatrix::validSlot(a) || !ModulationMatrix::validSlot(b) || a == b) return;
    struct Settings {
        int source, target;
        bool inverted, bypassed;
        float level;
    };
    auto read = [this](int s) {
        return Settings{c_.getSource(s), c_.getTarget(s), c_.isInverted(s), c_.isBypassed(s), c_.getLevel(s)};
    };
    auto write = [this](int s, const Settings& v) {
        c_.setSource(s, v.source);
        c_.setTarget(s, v.target);
        c_.setInverted(s, v.inverted);
        c_.setBypassed(s, v.bypassed);
        c_.setLevel(s, v.level);
    };
    c_.beginUpdate();
    // Both slots are read before either is written, so neither write overwrites settings still to
    // be copied.
    Settings first = read(a);
    Settings second = read(b);
    write(a, second);
    write(b, first);
    int levelA = c_.levelTargetOf(a);
    int levelB = c_.levelTargetOf(b);
    // Slots aimed at a's level now aim at b's and the reverse, since the settings moved; a
    // negative level target is never matched, so empty slots' -1 targets stay as they are.
    for (int s = 0; s < kSlotCount; ++s) {
        int target = c_.getTarget(s);
        if (target == levelA && levelA >= 0)
            c_.setTarget(s, levelB);
        else if (target == levelB && levelB >= 0)
            c_.setTarget(s, levelA);
    }
    c_.endUpdate();
}

void ModulationSlotEditor::sortSlots(int count, int* trackedSlot) {
    count = std::min(count, kSlotCount);
    auto before = [this](int x, int y) {
        int sx = c_.getSource(x), sy = c_.getSource(y);
        // Slots with a source come first, ordered by source; ties are broken the same way by
        // target.
        if ((sx >= 0) != (sy >= 0)) return sx >= 0;
        if (sx != sy) return sx < sy;
        int tx = c_.getTarget(x), ty = c_.getTarget(y);
        if ((tx >= 0) != (ty >= 0)) return tx >= 0;
        return tx < ty;
    };
    bool batch = false;
    // Insertion sort by adjacent swaps, stable because only strictly earlier slots move back. The
    // batch opens on the first swap, so an already sorted range opens none.
    for (int i = 1; i < count; ++i) {
        for (int j = i; j > 0 && before(j, j - 1); --j) {
            if (!batch) {
                c_.beginUpdate();
                batch = true;
            }
            swapSlots(j, j - 1);
            // The tracked index moves with the slot it names through each swap.
            if (trackedSlot) {
                if (*trackedSlot == j)
                    *trackedSlot = j - 1;
                else if (*trackedSlot == j - 1)
                    *trackedSlot = j;
            }
        }
    }
    if (batch) c_.endUpdate();
}

void ModulationSlotEditor::compactSlots() {
    auto empty = [this](int s) { return c_.getSource(s) < 0 && c_.getTarget(s) < 0; };
    for (;;) {
        // Each pass finds the first hole and the first used slot after it and swaps them. For [A,
        // -, -, B], slots 1 and 3 are swapped, giving [A, B, -, -]; the next pass finds no used
        // slot after slot 2 and returns.
        int hole = 0;
        while (hole < kSlotCount && !empty(hole)) ++hole;
        int used = hole + 1;
        while (used < kSlotCount && empty(used)) ++used;
        if (used >= kSlotCount) return;
        swapSlots(hole, used);
    }
}
