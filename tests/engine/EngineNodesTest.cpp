/*
 * Drives single audio nodes through wave::Environment cycles and checks their samples: the Mixer's
 * combine types and pointer pass-through, the StaticMixer's fixed gains, the Router's cross-fade,
 * the DelayTimeController's tempo-synced times and ramps, and the DelayPanController's held gains
 * and pan laws. Each pull follows an advanceCycle, and allocation guards check the pulls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AudioThreadGuard.h"
#include "TestSignalSource.h"
#include "engine/DelayPanController.h"
#include "engine/DelayTimeController.h"
#include "engine/Mixer.h"
#include "engine/Router.h"
#include "engine/StaticMixer.h"
#include "wave/FloatParameterSource.h"

namespace {

// Runs cycles of n samples and answers the last sample of each.
std::vector<float> run(wave::Environment& env, wave::Producer& p, int cycles, int n = 32) {
    std::vector<float> last;
    last.reserve(cycles);
    AudioThreadGuard guard;
    for (int c = 0; c < cycles; ++c) {
        // Each cycle advances, pulls n samples and then processes them; the result keeps one
        // sample per cycle, cycle c at index c.
        env.advanceCycle();
        last.push_back(p.pull(n, 0)[n - 1]);
        env.process(n, 0);
    }
    // The guard spans all cycles, so any allocation in a node's pull or process fails the test.
    EXPECT_EQ(guard.allocations(), 0);
    return last;
}

}  // namespace

TEST(Mixer, SumSkipsSilentInputsAndPassesALoneUnityInputByPointer) {
    wave::Environment env(128);
    TestSignalSource a(env, 0.5f), b(env, 0.25f), zero(env, 0.0f);
    Mixer mixer(env, 3);
    mixer.setInput(0, &a);
    mixer.setInput(1, &b);
    mixer.setGain(1, &zero);
    env.advanceCycle();
    mixer.pull(16, 0);
    EXPECT_EQ(mixer.currentOutput(), a.currentOutput());  // b's gain is 0: a alone, by pointer
    EXPECT_EQ(b.produceCalls(), 0);

    mixer.setGain(1, nullptr);  // back to the own gain of 1
    mixer.setInput(2, &a);
    mixer.ownGain(2).value().jumpTo(0.5f);
    env.advanceCycle();
    // Input 0 gives 0.5, input 1 gives 0.25 at gain 1, and input 2 reuses a at gain 0.5 for 0.25:
    // 1.0 in all.
    EXPECT_FLOAT_EQ(mixer.pull(16, 0)[15], 0.5f + 0.25f + 0.25f);

    mixer.inputCount = 0;
    env.advanceCycle();
    mixer.pull(16, 0);
    // With no inputs counted, the output is the environment's shared zero buffer.
    EXPECT_EQ(mixer.currentOutput(), &env.zeroBuffer());
}

TEST(Mixer, PeakTakesTheLargestMagnitude) {
    wave::Environment env(128);
    TestSignalSource a(env, -0.7f), b(env, 0.4f);
    Mixer mixer(env, 2);
    mixer.combineType = Mixer::Peak;
    mixer.setInput(0, &a);
    mixer.setInput(1, &b);
    env.advanceCycle();
    // The peak of -0.7 and 0.4 comes out as 0.7, a magnitude, so the sign is dropped.
    EXPECT_FLOAT_EQ(mixer.pull(8, 0)[7], 0.7f);
    a.setValue(0.1f);
    env.advanceCycle();
    EXPECT_FLOAT_EQ(mixer.pull(8, 0)[7], 0.4f);
}

TEST(Mixer, EveryCombinationOfThreeInputs) {
    // Inputs -0.8, -0.5 and -2; the second has a gain of 0.5, so it contributes -0.25. Peak and the
    // ratios start from the first input's magnitude, 0.8.
    struct Case {
        Mixer::CombineType type;
        float expected;
    };
    // Subtract takes the later inputs from the first: -0.8 - (-0.25) - (-2) = 1.45; FlooredRatio
    // gives 0.8 / 0.25 = 3.2, then 3.2 / 2 = 1.6; Maximum and Minimum compare signed values, so
    // -0.25 and -2.
    const Case cases[] = {
        {Mixer::Subtract, -0.8f + 0.25f + 2.0f},
        {Mixer::Peak, 2.0f},
        {Mixer::Ratio, 0.5f},  // 0.8 / 0.25 clamps to 1, then 1 / 2
        {Mixer::FlooredRatio, 0.8f / 0.25f / 2.0f},
        {Mixer::Maximum, -0.25f},
        {Mixer::Minimum, -2.0f},
    };
    for (const Case& c : cases) {
        wave::Environment env(128);
        TestSignalSource a(env, -0.8f), b(env, -0.5f), d(env, -2.0f);
        Mixer mixer(env, 3);
        mixer.combineType = c.type;
        mixer.setInput(0, &a);
        mixer.setInput(1, &b);
        mixer.setInput(2, &d);
        mixer.ownGain(1).value().jumpTo(0.5f);
        env.advanceCycle();
        AudioThreadGuard guard;
        const float* out = mixer.pull(16, 0);
        EXPECT_EQ(guard.allocations(), 0);
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(out[i], c.expected) << "type " << c.type << " sample " << i;
    }
}

TEST(StaticMixer, SumsWithFixedGainsAndPassesALoneUnityInput) {
    wave::Environment env(128);
    TestSignalSource a(env, 1.0f), b(env, 0.5f);
    StaticMixer mixer(env, 2);
    mixer.setInput(0, &a, 0.5f);
    mixer.setInput(1, &b, 0.5f);
    env.advanceCycle();
    // 1 × 0.5 + 0.5 × 0.5 = 0.75.
    EXPECT_FLOAT_EQ(mixer.pull(8, 0)[0], 0.75f);
    EXPECT_TRUE(mixer.isConstant());
    StaticMixer single(env, 2);
    single.setInput(1, &b, 1.0f);
    env.advanceCycle();
    single.pull(8, 0);
    // A lone input at gain 1 is passed through as b's own buffer.
    EXPECT_EQ(single.currentOutput(), b.currentOutput());
}

TEST(Router, CrossFadesInTwentyMillisecondsAndIgnoresSilentInputs) {
    wave::Environment env(128);
    env.setSampleRate(48000.0f);
    TestSignalSource a(env, 1.0f), b(env, -1.0f);
    Router router(env, 2);
    router.setInput(0, &a);
    router.setInput(1, &b);
    env.process(32, 0);
    run(env, router, 1);
    EXPECT_EQ(router.currentOutput(), a.currentOutput());  // only the selected input, by pointer
    EXPECT_EQ(b.produceCalls(), 0);

    router.selected = 1;
    // Entry i is the last sample of cycle i + 1, at sample 32 × (i + 1): entry 14 is at 480, half
    // of the 960-sample fade at 48 kHz, where 1 and -1 cancel; entry 30 is fully on input 1.
    std::vector<float> out = run(env, router, 31);  // 960 samples = 20 ms
    EXPECT_NEAR(out[14], 0.0f, 0.05f);              // half-way
    EXPECT_GT(out[29], -1.0f);
    EXPECT_FLOAT_EQ(out[30], -1.0f);
    for (size_t i = 1; i < out.size(); ++i) EXPECT_LE(out[i], out[i - 1]);
    int calls = a.produceCalls();
    run(env, router, 2);
    EXPECT_EQ(a.produceCalls(), calls);  // faded out: no longer pulled
}

TEST(DelayTimeController, SynchronisedTimesFollowTheTempoWithinTheLimits) {
    struct Case {
        int sync;
        double tempo;
        float offsetFactor, expectedMs;
    };
    // At 120 BPM a Note is 500 ms and the offset factor scales it; QuarterNote is a quarter of
    // that, 125 ms; TwoNotes at 20 BPM would be 6000 ms but comes out at 5000, the upper limit.
    for (Case c : {Case{DelayTimeController::Note, 120, 1.0f, 500}, Case{DelayTimeController::Note, 120, 2.0f, 1000},
                   Case{DelayTimeController::Note, 120, 0.5f, 250}, Case{DelayTimeController::TwoNotes, 20, 1.0f, 5000},
                   Case{DelayTimeController::QuarterNote, 120, 1.0f, 125}}) {
        wave::Environment env(128);
        // The free time of 300 ms appears in none of the synced results.
        TestSignalSource time(env, 300.0f), offset(env, c.offsetFactor);
        DelayTimeController controller(env, &time, &offset);
        controller.syncIndex = c.sync;
        env.reset();  // the first target is reached at once
        controller.retarget(c.tempo);
        EXPECT_FLOAT_EQ(run(env, controller, 1)[0], c.expectedMs) << c.sync << " " << c.tempo;
    }
}

TEST(DelayTimeController, TempoChangeRampsAndTempoZeroHolds) {
    wave::Environment env(128);
    env.setSampleRate(44100.0f);
    TestSignalSource time(env, 300.0f), offset(env, 1.0f);
    DelayTimeController controller(env, &time, &offset);
    controller.syncIndex = DelayTimeController::Note;
    env.reset();
    controller.retarget(120.0);
    run(env, controller, 1);
    // Going from 500 to 1000 ms ramps over 3427 samples at 44.1 kHz instead of jumping.
    controller.retarget(60.0);
    EXPECT_EQ(controller.syncTime().value().rampLength(), 3427);  // 77.72 ms
    controller.retarget(0.0);
    // Tempo 0 keeps the previous target, 1000 ms from 60 BPM.
    EXPECT_FLOAT_EQ(controller.syncTime().value().target(), 1000.0f);

    // Free: the time target's signal, by pointer.
    controller.syncIndex = DelayTimeController::Free;
    run(env, controller, 1);
    EXPECT_EQ(controller.currentOutput(), time.currentOutput());
}

// A settled pan holds the gains for blocks of any length until it moves.
TEST(DelayPanController, HeldGainsCoverEveryBlockLengthAndFollowThePan) {
    wave::Environment env(32);
    FloatParameterSource pan(env, 0.5f);
    pan.setRange(-1.0f, 1.0f);
    DelayPanController controller(env, &pan);
    auto block = [&](int n) {
        env.advanceCycle();
        const float* toFirst = controller.output(0).pull(n, 0);
        const float* toSecond = controller.output(1).pull(n, 0);
        std::vector<float> out(toFirst, toFirst + n);
        out.insert(out.end(), toSecond, toSecond + n);
        env.process(n, 0);
        return out;
    };
    auto gains = [](int n, float first, float second) {
        std::vector<float> v(std::size_t(n), first);
        v.insert(v.end(), std::size_t(n), second);
        return v;
    };
    block(8);
    // Pan 0.5 sends 0.5 to the first output and 1 to the second across a full 32-sample block.
    EXPECT_EQ(block(32), gains(32, 0.5f, 1.0f));
    EXPECT_TRUE(controller.output(0).isHeld());
    pan.value().jumpTo(-1.0f);
    EXPECT_EQ(block(32), gains(32, 1.0f, 0.0f));
    // A 5-sample block after the jump still gets the new held gains 1 and 0.
    EXPECT_EQ(block(5), gains(5, 1.0f, 0.0f));
}

TEST(DelayPanController, PanLaws) {
    struct Case {
        float pan, toFirst, toSecond;
    };
    // In these cases the side the pan moves toward stays at 1 while the other falls: 0.5 at pan
    // 0.5, 0 at either end, both 1 at centre.
    for (Case c : {Case{-1.0f, 1.0f, 0.0f}, Case{0.0f, 1.0f, 1.0f}, Case{0.5f, 0.5f, 1.0f}, Case{1.0f, 0.0f, 1.0f}}) {
        wave::Environment env(128);
        TestSignalSource pan(env, c.pan);
        DelayPanController controller(env, &pan);
        env.advanceCycle();
        EXPECT_FLOAT_EQ(controller.output(0).pull(4, 0)[3], c.toFirst) << c.pan;
        EXPECT_FLOAT_EQ(controller.output(1).pull(4, 0)[3], c.toSecond) << c.pan;
        // A constant pan gives a constant gain output.
        EXPECT_TRUE(controller.output(1).isConstant());
    }
}
