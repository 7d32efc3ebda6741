// The validator-style host over the LV2 bundle of the build (Lv2Validator.h): a short pass at every
// sample rate and block length. The long pass runs in scripts/soak.sh. LORIMANE_VALIDATOR_SEED
// replays a printed seed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "AudioThreadGuard.h"
#include "Lv2Validator.h"

namespace {

constexpr double kRates[] = {44100, 48000, 96000, 192000};
constexpr int kBlocks[] = {1, 17, 64, 512, 4096};

// Enough blocks for the slot changes, MIDI and state traffic to meet, and a few seconds in all.
long blocksFor(int block) {
    return block >= 512 ? 40 : block >= 64 ? 120 : 240;
}

uint32_t seed() {
    const char* replay = std::getenv("LORIMANE_VALIDATOR_SEED");
    return replay ? uint32_t(std::strtoul(replay, nullptr, 10)) : 36u;
}

}  // namespace

TEST(Lv2Validator, RandomHostTrafficAtEveryRateAndBlockLength) {
    Lv2Validator validator(LORIMANE_LV2_PATH);
    std::string why;
    ASSERT_TRUE(validator.ready(why)) << why;
    const uint32_t runSeed = seed();
    std::printf("[ seed     ] %u (LORIMANE_VALIDATOR_SEED=%u replays this pass)\n", runSeed, runSeed);
    std::fflush(stdout);
    ValidatorFigures total;
    for (double rate : kRates)
        for (int block : kBlocks) {
            ValidatorConfig config;
            config.rate = rate;
            config.block = block;
            config.blocks = blocksFor(block);
            config.stateEvery = 60;
            config.seed = Lv2Validator::configurationSeed(runSeed, rate, block);
            ValidatorFigures figures;
            std::string failure;
            EXPECT_TRUE(validator.run(config, figures, failure)) << failure;
            std::printf("[ figures  ] %6.0f Hz, blocks of %4d: %s\n", rate, block, figures.summary().c_str());
            total.add(figures);
        }
    std::printf("[ figures  ] in all: %s\n", total.summary().c_str());
    EXPECT_EQ(total.allocations, 0);
    EXPECT_EQ(total.locks, 0);
    EXPECT_GT(total.programChanges, 0);
    EXPECT_GT(total.roundTrips, 0);
    EXPECT_GT(total.restores, 0);
}

// The guard must see allocations made inside the plug-in library that lilv loaded, or its zero
// counts in the pass above would prove nothing.
TEST(Lv2Validator, TheAllocationGuardSeesInsideThePluginLibrary) {
    if (!AudioThreadGuard::countsLocks()) GTEST_SKIP() << "this build does not count allocations";
    Lv2Validator validator(LORIMANE_LV2_PATH);
    std::string why;
    ASSERT_TRUE(validator.ready(why)) << why;
    EXPECT_GT(validator.allocationsWhileInstantiating(48000.0), 0);
}
