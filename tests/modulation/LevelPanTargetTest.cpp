/*
 * Checks LevelPanTarget, which joins a level target and a pan target of the modulation matrix into
 * two outputs read through its VoiceController. In Balance mode, a pan of p scales the first
 * output by 1 - max(p, 0) and the second by 1 + min(p, 0). In SumAndDifference mode the outputs
 * are level + pan and level - pan. Voices::run applies pending parameter changes, then for each
 * block advances the cycle, pulls both outputs and processes the environment, all inside an
 * AudioThreadGuard. The allocations and locks the guard counts are added to the plugin, so
 * realTimeSafe() can check them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "MatrixTestPlugin.h"
#include "modulation/LevelPanTarget.h"

using namespace numbers;

namespace {

struct Voices {
    MatrixTestPlugin& p;
    LevelPanTarget target;
    // Declared after target, so it is constructed from an already built target.
    LevelPanTarget::VoiceController voices{target};

    Voices(MatrixTestPlugin& plugin, int level, int pan, int mode)
        : p(plugin), target(plugin.environment(), plugin.matrix(), level, pan, mode) {}

    // Runs the samples and answers the two outputs of the last block.
    std::array<const float*, 2> run(int samples = 9600) {
        AudioThreadGuard guard;
        p.applyParameterChanges();
        std::array<const float*, 2> y{};
        for (int done = 0; done < samples; done += MatrixTestPlugin::kBlock) {
            p.environment().advanceCycle();
            for (int i = 0; i < 2; ++i)
                y[std::size_t(i)] = voices.output(i).pull(MatrixTestPlugin::kBlock, 0);
            p.environment().process(MatrixTestPlugin::kBlock, 0);
        }
        // The counts accumulate across runs on the same plugin, so a later realTimeSafe() check
        // covers every run.
        p.allocations += guard.allocations();
        p.locks += guard.locks();
        return y;
    }
};

}  // namespace

TEST(LevelPanTargetTest, UnmodulatedPairsFollowTheirModeFormulas) {
    struct Case {
        int level, pan, mode;
        float levelValue, panValue, first, second;
    };
    // Worked values: Balance with level 0.8 and pan 0.5 gives 0.8 × 0.5 = 0.4 and 0.8;
    // SumAndDifference with 10 and 1.5 gives 11.5 and 8.5.
    const Case cases[] = {
        {kDryLevel, kDryPan, LevelPanTarget::Balance, 0.8f, 0.5f, 0.4f, 0.8f},
        {kDryLevel, kDryPan, LevelPanTarget::Balance, 0.8f, -0.25f, 0.8f, 0.6f},
        {kFilter1Freq, kFilter1Pan, LevelPanTarget::SumAndDifference, 10.0f, 1.5f, 11.5f, 8.5f},
        {kFilter1Freq, kFilter1Pan, LevelPanTarget::SumAndDifference, 10.0f, -2.0f, 8.0f, 12.0f},
    };
    for (const Case& c : cases) {
        MatrixTestPlugin p;
        Voices v(p, c.level, c.pan, c.mode);
        p.matrix().setTargetBaseValue(c.level, c.levelValue);
        p.matrix().setTargetBaseValue(c.pan, c.panValue);
        auto y = v.run();
        EXPECT_NEAR(y[0][0], c.first, 1e-4f) << c.mode << " " << c.panValue;
        EXPECT_NEAR(y[1][0], c.second, 1e-4f) << c.mode << " " << c.panValue;
        // With nothing modulated, the output is a constant.
        EXPECT_TRUE(v.voices.output(0).isConstant());
        EXPECT_TRUE(p.realTimeSafe());
    }
}

// Settled pairs hold their outputs; each later change of level or pan, centred or not, still arrives.
TEST(LevelPanTargetTest, SettledPairsFollowEveryLaterChange) {
    MatrixTestPlugin p;
    Voices v(p, kDryLevel, kDryPan, LevelPanTarget::Balance);
    struct Step {
        float level, pan, first, second;
    };
    // The steps run back to back on one plugin. For example, level 0.4 with pan -0.5 gives 0.4 and
    // 0.4 × 0.5 = 0.2; raising the level to 0.6 gives 0.6 and 0.3.
    for (Step s : {Step{0.8f, 0.5f, 0.4f, 0.8f}, Step{0.8f, 0.0f, 0.8f, 0.8f}, Step{0.4f, 0.0f, 0.4f, 0.4f},
                   Step{0.4f, -0.5f, 0.4f, 0.2f}, Step{0.6f, -0.5f, 0.6f, 0.3f}}) {
        p.matrix().setTargetBaseValue(kDryLevel, s.level);
        p.matrix().setTargetBaseValue(kDryPan, s.pan);
        auto y = v.run();
        for (int i = 0; i < MatrixTestPlugin::kBlock; ++i) {
            ASSERT_NEAR(y[0][i], s.first, 1e-4f) << s.level << " " << s.pan;
            ASSERT_NEAR(y[1][i], s.second, 1e-4f) << s.level << " " << s.pan;
        }
        // After each settled change, the output is reported as held.
        EXPECT_TRUE(v.voices.output(0).isHeld());
    }
    EXPECT_TRUE(p.realTimeSafe());
}

// With the pan at its centre, both outputs point straight at the level controller's own sample
// buffer instead of a computed one.
TEST(LevelPanTargetTest, CentredPanPassesTheModulatedLevelThrough) {
    MatrixTestPlugin p;
    Voices v(p, kDryLevel, kDryPan, LevelPanTarget::Balance);
    p.matrix().setTargetBaseValue(kDryLevel, 0.5f);
    p.source(kXLFO1).setWave(0.0f, 0.5f, 0.01f);
    p.connect(0, kXLFO1, kDryLevel, 0.5f);
    auto y = v.run();
    const float* level = p.matrix().getTargetController(kDryLevel)->samples();
    EXPECT_EQ(y[0], level);
    EXPECT_EQ(y[1], level);
    EXPECT_FALSE(v.voices.output(0).isConstant());
    EXPECT_TRUE(p.realTimeSafe());
}

TEST(LevelPanTargetTest, ModulatedPanIsAppliedPerSample) {
    MatrixTestPlugin p;
    Voices v(p, kDryLevel, kDryPan, LevelPanTarget::Balance);
    p.matrix().setTargetBaseValue(kDryLevel, 0.9f);
    p.source(kXLFO1).setWave(0.0f, 1.0f, 0.05f);
    p.connect(0, kXLFO1, kDryPan, 1.0f);  // depth 2: the pan swings across its whole range and clips
    auto y = v.run();
    const float* level = p.matrix().getTargetController(kDryLevel)->samples();
    const float* pan = p.matrix().getTargetController(kDryPan)->samples();
    bool bothSides = false;
    for (int i = 0; i < MatrixTestPlugin::kBlock; ++i) {
        // Recomputes the pan for each sample of the last block: twice the XLFO value at its
        // absolute position, 9600 - kBlock + i, clamped to -1..1.
        float expectedPan =
            std::clamp(2.0f * p.source(kXLFO1).at(9600 - MatrixTestPlugin::kBlock + i), -1.0f, 1.0f);
        ASSERT_NEAR(pan[i], expectedPan, 1e-5f);
        EXPECT_NEAR(y[0][i], level[i] * (1.0f - std::max(pan[i], 0.0f)), 1e-6f);
        EXPECT_NEAR(y[1][i], level[i] * (1.0f + std::min(pan[i], 0.0f)), 1e-6f);
        // With level 0.9, the first output only drops below 0.5 when the pan passes about 0.44, so
        // this shows the modulation moved the pan well to one side within the block.
        bothSides = bothSides || y[0][i] < 0.5f;
    }
    EXPECT_TRUE(bothSides);
    EXPECT_TRUE(p.realTimeSafe());
}
