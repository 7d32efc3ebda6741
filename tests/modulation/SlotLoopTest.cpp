// Loops of slot levels and source parameters, made in any order and any grouping of changes: a slot
// that would close a loop keeps its settings but stays inactive, the active slots follow from the
// final settings alone, and nothing the audio thread does around them walks without end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "MatrixTestPlugin.h"

using namespace numbers;

namespace {

constexpr int kSlots = ModulationMatrix::kSlotCount;
constexpr int kEG2 = 15, kEG6 = 19, kMidi8 = 31, kXLFO3Freq = 22;

// Pulls every target's signal for a few blocks, as the engine and the sources would, under the
// allocation guard; answers whether the audio thread stayed real-time safe.
bool runEveryTarget(MatrixTestPlugin& p, int blocks = 2) {
    std::vector<ModulationMatrix::GlobalTargetController*> handles;
    for (int t = 0; t < ModulationMatrix::kTargetCount; ++t)
        handles.push_back(p.matrix().getTargetController(t));
    AudioThreadGuard guard;
    p.applyParameterChanges();
    for (int b = 0; b < blocks; ++b) {
        p.environment().advanceCycle();
        for (auto* handle : handles) handle->pull(MatrixTestPlugin::kBlock, 0);
        p.environment().process(MatrixTestPlugin::kBlock, 0);
    }
    return guard.allocations() == 0 && (!AudioThreadGuard::countsLocks() || guard.locks() == 0);
}

// The loop rule worked out from the settings alone, by a fixed-point closure rather than a search:
// a slot is valid when it has a source and a target, is not bypassed, and its target is not among
// what its signal depends on (its level, its source's parameters, and what modulates those).
std::vector<bool> expectedActive(MatrixTestPlugin& p) {
    ModMatrixParamController& c = p.controller();
    std::vector<bool> result(kSlots, false);
    for (int s = 0; s < kSlots; ++s) {
        if (c.getSource(s) < 0 || c.getTarget(s) < 0 || c.isBypassed(s)) continue;
        std::vector<bool> depends(ModulationMatrix::kTargetCount, false);
        auto addSlot = [&](int slot) {
            depends[std::size_t(slotLevel(slot))] = true;
            for (int t : p.matrix().ownTargets(c.getSource(slot))) depends[std::size_t(t)] = true;
        };
        addSlot(s);
        for (bool grew = true; grew;) {
            grew = false;
            for (int m = 0; m < kSlots; ++m) {
                int target = c.getTarget(m);
                if (target < 0 || !depends[std::size_t(target)] || depends[std::size_t(slotLevel(m))])
                    continue;
                addSlot(m);
                grew = true;
            }
        }
        result[std::size_t(s)] = !depends[std::size_t(c.getTarget(s))];
    }
    return result;
}

std::vector<bool> activeSlots(MatrixTestPlugin& p) {
    std::vector<bool> result;
    for (int s = 0; s < kSlots; ++s) result.push_back(p.matrix().isSlotActive(s));
    return result;
}

// An active slot's depth: its target's kind factor for the source's type, times the depth of the
// slot whose level it modulates (when that slot is active too), negated when inverted.
void expectActiveDepthsFollowTheirTargets(MatrixTestPlugin& p, const std::string& context) {
    ModulationMatrix& m = p.matrix();
    for (int s = 0; s < kSlots; ++s) {
        if (!m.isSlotActive(s)) continue;
        const auto& record = m.slotRecord(s);
        int kind = m.targetKindNumber(record.target);
        float depth = kind >= 0 ? m.kind(kind).factorFor(m.sourceType(record.source)) : 1.0f;
        const auto* owner = m.targetRecord(record.target).ownerSlot;
        if (owner) {
            if (!m.isSlotActive(owner->slotNumber)) continue;  // inactive slots keep their last depth
            depth *= m.slotDepth(owner->slotNumber);
        }
        if (record.inverted) depth = -depth;
        EXPECT_FLOAT_EQ(m.slotDepth(s), depth) << context << ", slot " << s + 1;
    }
}

// Seeds: LORIMANE_LOOP_SEED replays one; otherwise a fixed set and one from the clock, printed.
std::vector<uint32_t> seeds() {
    if (const char* fixed = std::getenv("LORIMANE_LOOP_SEED"))
        return {uint32_t(std::strtoul(fixed, nullptr, 10))};
    return {1, 2, 3, 36, uint32_t(std::random_device{}())};
}

}  // namespace

// Block 1: Slot 14 EG 6 -> XLFO 3 Freq, Slot 16 MIDI 8 inverted -> Slot 23 Level, Slot 23 EG 2 -> Slot 14
// Level. Block 2, in one batch: Slot 14 aimed at Slot 16 Level (closing 14 -> 16 -> 23 -> 14) and Slot
// 16 back to Normal. Once this recursed around the loop until the stack ran out; in either order of
// the two changes, and through the parameter-based controller, the three slots now stay inactive
// with their settings kept, and opening the loop again brings them back.
TEST(SlotLoopTest, ALoopClosedWhileAnotherSlotOfItChangesStaysInactive) {
    for (int variant = 0; variant < 3; ++variant) {
        MatrixTestPlugin p;
        p.connect(13, kEG6, kXLFO3Freq);
        p.connect(15, kMidi8, slotLevel(22));
        p.slot(15).invert.setValue(1.0f, 0);
        p.connect(22, kEG2, slotLevel(13));
        ASSERT_TRUE(runEveryTarget(p));
        for (int s : {13, 15, 22}) EXPECT_TRUE(p.matrix().isSlotActive(s)) << s + 1;

        if (variant == 0) {
            p.slot(13).target.setValue(float(slotLevel(15) + 1), 0);
            p.slot(15).invert.setValue(0.0f, 0);
        } else if (variant == 1) {
            p.slot(15).invert.setValue(0.0f, 0);
            p.slot(13).target.setValue(float(slotLevel(15) + 1), 0);
        } else {
            ModMatrixParamController& c = p.controller();
            c.beginUpdate();
            c.setTarget(13, slotLevel(15));
            c.setInverted(15, false);
            c.setInverted(22, true);
            c.endUpdate();
        }
        EXPECT_TRUE(runEveryTarget(p)) << variant;
        for (int s : {13, 15, 22}) {
            EXPECT_FALSE(p.matrix().isSlotActive(s)) << "variant " << variant << ", slot " << s + 1;
            EXPECT_FALSE(p.controller().isSlotValid(s)) << "variant " << variant << ", slot " << s + 1;
        }
        EXPECT_EQ(p.controller().getTarget(13), slotLevel(15));
        EXPECT_FALSE(p.controller().isInverted(15));

        // Slot 23 aimed elsewhere opens the loop: all three run again, with depths that follow.
        p.slot(22).target.setValue(float(kDelay1Time + 1), 0);
        p.slot(15).invert.setValue(1.0f, 0);
        EXPECT_TRUE(runEveryTarget(p));
        for (int s : {13, 15, 22})
            EXPECT_TRUE(p.matrix().isSlotActive(s)) << "variant " << variant << ", slot " << s + 1;
        expectActiveDepthsFollowTheirTargets(p, "reopened");
    }
}

// Random slot settings in random batches (a whole batch applied in one drain of the queue, as a
// preset load, a state restore or a program change does, or one change at a time, as automation
// does): after every batch the active slots are exactly those the rule gives for the final
// settings, no active slot depends on itself, every active depth follows from its target, and the
// audio thread stays real-time safe.
TEST(SlotLoopTest, RandomChangesInRandomBatchesLeaveTheActiveSlotsTheSettingsGive) {
    for (uint32_t seed : seeds()) {
        std::printf("[ seed     ] %u (LORIMANE_LOOP_SEED replays it)\n", seed);
        std::mt19937 random(seed);
        MatrixTestPlugin p;
        p.slots->numActiveParameter().setValue(float(kSlots), 0);
        // Targets that make loops likely: slot levels and the parameters of the sources.
        auto pickTarget = [&]() -> int {
            switch (random() % 4) {
                case 0:
                    return slotLevel(int(random() % kSlots));
                case 1:
                    return 16 + int(random() % 62);  // XLFO, EG and EF parameters
                case 2:
                    return int(random() % ModulationMatrix::kTargetCount);
                default:
                    return random() % 8 == 0 ? -1 : slotLevel(int(random() % 8));
            }
        };
        // Most of the changes fall on a few slots, so that they meet.
        auto pickSlot = [&] { return random() % 3 == 0 ? int(random() % kSlots) : int(random() % 8); };
        for (int batch = 0; batch < 300; ++batch) {
            const bool oneDrain = random() % 3 != 0;
            const int changes = 1 + int(random() % 12);
            for (int k = 0; k < changes; ++k) {
                ModulationSlotParameterSet& slot = p.slot(pickSlot());
                switch (random() % 6) {
                    case 0:
                        slot.source.setValue(float(random() % (ModulationMatrix::kSourceCount + 1)), 0);
                        break;
                    case 1:
                    case 2:
                        slot.target.setValue(float(pickTarget() + 1), 0);
                        break;
                    case 3:
                        slot.invert.setValue(float(random() % 2), 0);
                        break;
                    case 4:
                        slot.bypass.setValue(random() % 4 == 0 ? 1.0f : 0.0f, 0);
                        break;
                    default:
                        slot.level.setValue(float(random() % 1000) / 999.0f, 0);
                        break;
                }
                if (!oneDrain) p.GenericPlugin::applyParameterChanges();  // each change a batch of its own
            }
            const std::string context = "seed " + std::to_string(seed) + ", batch " + std::to_string(batch);
            ASSERT_TRUE(runEveryTarget(p, 1)) << context;
            std::vector<bool> expected = expectedActive(p);
            ASSERT_EQ(activeSlots(p), expected) << context;
            for (int s = 0; s < kSlots; ++s) {
                if (expected[std::size_t(s)]) {
                    ASSERT_TRUE(p.controller().isSlotValid(s)) << context;
                }
            }
            expectActiveDepthsFollowTheirTargets(p, context);
            if (HasFailure()) return;
        }
    }
}
