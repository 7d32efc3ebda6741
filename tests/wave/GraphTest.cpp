/*
 * Tests for the wave processing graph: each producer computes once per cycle however many
 * consumers pull it, the closing pass runs in a set order with set flags, and enabling, disabling
 * and sample-rate changes update the environment's lists and handlers. Further tests cover how the
 * input node hands out and cleans host samples, how the output ceiling clamps, and when the volume
 * filter skips its input. ProbeSource counts and logs its calls, and Sum and Swapper pull two
 * producers each, so one producer can be given several consumers. Each test opens a cycle with
 * advanceCycle, pulls outputs and then calls process. AudioThreadGuard counts heap allocations
 * made while it is alive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "AudioThreadGuard.h"
#include "wave/Environment.h"
#include "wave/FloatParameterSource.h"
#include "wave/Input.h"
#include "wave/MultiProducer.h"
#include "wave/OutputCeiling.h"
#include "wave/VolumeFilter.h"

namespace {

// A source that writes a constant and records every call it gets.
class ProbeSource : public wave::Source {
public:
    // When log is given, every produce call appends this probe and its flags, so probes sharing
    // one vector record the order they ran in.
    ProbeSource(wave::Environment& env, float value,
                std::vector<std::pair<const ProbeSource*, int>>* log = nullptr)
        : wave::Source(env), value_(value), log_(log) {}
    void produce(SampleBuffer& out, int count, int flags) override {
        ++calls;
        lastFlags = flags;
        if (log_) log_->emplace_back(this, flags);
        // With OutputNotNeeded the buffer is left as it was, but the call is still counted and
        // logged; this is how the closing-pass test sees idle producers that are kept running.
        if (flags & wave::OutputNotNeeded) return;
        for (int i = 0; i < count; ++i) out[i] = value_;
    }
    void reset() override { ++resets; }
    int calls = 0;
    int lastFlags = -1;
    int resets = 0;

private:
    float value_;
    std::vector<std::pair<const ProbeSource*, int>>* log_;
};

// The first producer is the filter's regular input and arrives as in; the second is pulled
// directly inside filter with the same count and flags.
class Sum : public wave::Filter {
public:
    Sum(wave::Environment& env, wave::Producer& a, wave::Producer& b) : wave::Filter(env), other_(b) {
        setInput(&a);
    }
    void filter(const float* in, SampleBuffer& out, int count, int flags) override {
        const float* b = other_.pull(count, flags);
        for (int i = 0; i < count; ++i) out[i] = in[i] + b[i];
    }

private:
    wave::Producer& other_;
};

// Reports muted on every call; the volume test uses it to show that a muted filter pulls neither
// its input nor its modulation.
class AlwaysMuted : public wave::MuteController {
public:
    bool isMuted(SampleBuffer&, int, int) override { return true; }
};

// Output 0 carries b and output 1 carries a; calls counts produceOutputs runs, which the first
// test expects once per cycle although both outputs are pulled.
class Swapper : public wave::MultiProducer {
public:
    Swapper(wave::Environment& env, wave::Producer& a, wave::Producer& b)
        : wave::MultiProducer(env), a_(a), b_(b) {}
    void produceOutputs(std::array<SampleBuffer*, kOutputCount>& buffers, int count, int flags) override {
        ++calls;
        const float* a = a_.pull(count, flags);
        const float* b = b_.pull(count, flags);
        for (int i = 0; i < count; ++i) {
            (*buffers[0])[i] = b[i];
            (*buffers[1])[i] = a[i];
        }
    }
    int calls = 0;

private:
    wave::Producer& a_;
    wave::Producer& b_;
};

}  // namespace

// shared is pulled three ways in each cycle, twice through sum and once through swap. Output 0 is
// sum, 0.25 + 0.25 = 0.5, and output 1 is shared, 0.25. shared.calls rising by exactly one per
// cycle shows the repeated pulls reuse one result.
TEST(Graph, ProducerWithTwoConsumersComputesOncePerCycle) {
    wave::Environment env(128);
    ProbeSource shared(env, 0.25f);
    Sum sum(env, shared, shared);
    Swapper swap(env, shared, sum);
    AudioThreadGuard guard;
    for (int cycle = 1; cycle <= 3; ++cycle) {
        env.advanceCycle();
        const float* a = swap.output(0).pull(64, 0);
        const float* b = swap.output(1).pull(64, 0);
        EXPECT_FLOAT_EQ(a[63], 0.5f);
        EXPECT_FLOAT_EQ(b[0], 0.25f);
        env.process(64, 0);
        EXPECT_EQ(shared.calls, cycle);
        EXPECT_EQ(swap.calls, cycle);
    }
    // Covers all three cycles of pulls and process calls.
    EXPECT_EQ(guard.allocations(), 0);
}

// Registration order is Back, AfterFront twice, then Front twice; each Front entry goes before the
// earlier ones, so delayB precedes delayA.
TEST(Graph, ClosingPassOrderAndFlags) {
    wave::Environment env(128);
    std::vector<std::pair<const ProbeSource*, int>> log;
    ProbeSource back(env, 0, &log), lfoPulled(env, 0, &log), lfoIdle(env, 0, &log), delayA(env, 0, &log),
        delayB(env, 0, &log);
    back.addToClosingPass(wave::Producer::Back);
    lfoPulled.addToClosingPass(wave::Producer::AfterFront);
    lfoIdle.addToClosingPass(wave::Producer::AfterFront);
    delayA.addToClosingPass(wave::Producer::Front);
    delayB.addToClosingPass(wave::Producer::Front);  // the front group grows at the very front
    EXPECT_EQ(env.frontGroupCount(), 2);

    env.advanceCycle();
    delayA.pull(32, 0);
    lfoPulled.pull(32, 0);
    // The log keeps only what process runs. delayA still runs, with ClosingPass, because it is in
    // the front group. lfoPulled was already pulled this cycle and is left out. lfoIdle and back
    // were never pulled and run with OutputNotNeeded.
    log.clear();
    env.process(32, 0);

    std::vector<std::pair<const ProbeSource*, int>> expected = {
        {&delayB, wave::ClosingPass},
        {&delayA, wave::ClosingPass},       // front group: always, with flags 2
        {&lfoIdle, wave::OutputNotNeeded},  // not pulled: kept running
        {&back, wave::OutputNotNeeded}};
    EXPECT_EQ(log, expected);
    // The position grows by the processed block length, 0 + 32.
    EXPECT_EQ(env.runningPosition(), 32);

    // Moving a producer to another position takes it out of its old place first.
    delayB.addToClosingPass(wave::Producer::Back);
    EXPECT_EQ(env.frontGroupCount(), 1);
    EXPECT_EQ(env.closingPass().back(), &delayB);
    EXPECT_EQ(env.closingPass().size(), 5u);

    // A skipped cycle runs nothing but still advances the position.
    log.clear();
    env.advanceCycle();
    // With OutputNotNeeded passed to process, no producer is called, yet the position still moves
    // from 32 to 64.
    env.process(32, wave::OutputNotNeeded);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(env.runningPosition(), 64);
}

// Disabling lfo takes it out of both the closing pass (3 to 2) and the reset list (1 to 0), so
// env.reset does not reach it. Enabling it again resets it once and puts it straight after the
// front group, ahead of other, instead of back in its old slot.
TEST(Graph, DisablingRemovesAndEnablingRestoresAndResets) {
    wave::Environment env(128);
    ProbeSource front(env, 0), lfo(env, 0), other(env, 0);
    front.addToClosingPass(wave::Producer::Front);
    other.addToClosingPass(wave::Producer::AfterFront);
    lfo.addToClosingPass(wave::Producer::AfterFront);
    lfo.addToResetList();
    lfo.setEnabled(false);
    EXPECT_EQ(env.closingPass().size(), 2u);
    EXPECT_TRUE(env.resetList().empty());
    env.reset();
    EXPECT_EQ(lfo.resets, 0);

    AudioThreadGuard guard;
    lfo.setEnabled(true);
    EXPECT_EQ(guard.allocations(), 0);  // the lists already have room for every producer
    EXPECT_EQ(lfo.resets, 1);
    ASSERT_EQ(env.closingPass().size(), 3u);
    EXPECT_EQ(env.closingPass()[0], &front);
    EXPECT_EQ(env.closingPass()[1], &lfo);  // back directly after the front group
    EXPECT_EQ(env.resetList().size(), 1u);
}

TEST(Graph, SampleRateChangeResetsAndNotifiesOnlyWhenItChanges) {
    wave::Environment env(128);
    ProbeSource p(env, 0);
    p.addToResetList();
    struct Counter {
        std::vector<int> order;
        void owner(void*) { order.push_back(0); }
        void first(void*) { order.push_back(1); }
        void second(void*) { order.push_back(2); }
    } counter;
    env.sampleRateChanged().setOwnerHandler(&counter, &Counter::owner);
    env.sampleRateChanged().addHandler(&counter, &Counter::first);
    env.sampleRateChanged().addHandler(&counter, &Counter::second);

    // 1e-8 is far below the spacing of floats near 44100, so the sum is exactly 44100.0f; no reset
    // and no handler call mean the environment already runs at that rate.
    env.setSampleRate(44100.0f + 1e-8f);
    EXPECT_EQ(p.resets, 0);
    EXPECT_TRUE(counter.order.empty());
    env.setSampleRate(48000.0f);
    EXPECT_EQ(p.resets, 1);
    // The owner handler runs first, then the added handlers in reverse order of adding.
    EXPECT_EQ(counter.order, (std::vector<int>{0, 2, 1}));
    EXPECT_FLOAT_EQ(env.sampleRate(), 48000.0f);
}

// Successive pulls take consecutive parts of the host buffer, 10 samples and then 22, which uses
// all 32.
TEST(Graph, InputDeliversConsecutiveSubBlocks) {
    wave::Environment env(128);
    wave::Input in(env);
    std::vector<float> host(32);
    for (int i = 0; i < 32; ++i) host[i] = static_cast<float>(i);
    in.setSource(host.data(), 32);
    env.advanceCycle();
    const float* a = in.pull(10, 0);
    EXPECT_EQ(a[0], 0.0f);
    EXPECT_EQ(a[9], 9.0f);
    env.advanceCycle();
    const float* b = in.pull(22, 0);
    EXPECT_EQ(b[0], 10.0f);
    EXPECT_EQ(b[21], 31.0f);
    EXPECT_EQ(in.remaining(), 0);
    // Past the host buffer, or without one, the input is silent.
    env.advanceCycle();
    EXPECT_EQ(in.pull(8, 0)[0], 0.0f);
    wave::Input unconnected(env);
    EXPECT_EQ(unconnected.pull(8, 0)[7], 0.0f);
}

// Host samples that are not numbers come in as 0, in the vector body and in the tail of a block;
// every finite sample comes in bit for bit, and a block of nothing but such samples is silence.
TEST(Graph, InputTakesNaNAndInfinityAsZeroAndKeepsFiniteSamples) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::vector<float> host = {0.5f, nan, -inf, 1e30f, -0.25f, inf, 3.0e-38f, -nan, 7.0f, nan, -1e-30f};
    wave::Environment env(128);
    wave::Input in(env);
    in.setSource(host.data(), int(host.size()));
    env.advanceCycle();
    const float* y = in.pull(int(host.size()), 0);
    for (std::size_t i = 0; i < host.size(); ++i) {
        float expected = std::isfinite(host[i]) ? host[i] : 0.0f;
        // memcmp compares bits, so a -0 or any changed bit in a finite sample fails where a float
        // comparison could pass.
        EXPECT_EQ(std::memcmp(&y[i], &expected, sizeof expected), 0) << i << ": " << y[i];
    }
    EXPECT_FALSE(in.isSilent());

    // Each block is NaN apart from one -inf; after the pull, isSilent must hold for both lengths.
    for (int n : {4, 7}) {
        std::vector<float> bad(std::size_t(n), nan);
        bad[1] = -inf;
        in.setSource(bad.data(), n);
        env.advanceCycle();
        in.pull(n, 0);
        EXPECT_TRUE(in.isSilent()) << n;
    }
}

// The ceiling at the end of the processed signal: samples within +-24 dBFS pass bit for bit, louder
// ones stop at the ceiling, and a constant block within it passes by pointer.
TEST(Graph, OutputCeilingHoldsSamplesWithinItAndPassesTheRestUntouched) {
    wave::Environment env(128);
    const float c = wave::OutputCeiling::kDefaultCeiling;
    // Writes its value and sets ConstantBlock, which lets the ceiling hand back the source's own
    // buffer when the value is within range.
    struct Steady : wave::Source {
        Steady(wave::Environment& env, float v) : wave::Source(env), value(v) {}
        void produce(SampleBuffer& out, int count, int) override {
            for (int i = 0; i < count; ++i) out[i] = value;
            setOutputFlags(wave::ConstantBlock);
        }
        float value;
    } constant(env, 3.0f), loud(env, -40.0f);
    wave::OutputCeiling ceiling(env);
    ceiling.setInput(&constant);
    env.advanceCycle();
    // 3.0 is inside the ceiling, so the same pointer comes back; -40 is clamped to -c and the
    // block stays marked constant.
    EXPECT_EQ(ceiling.pull(16, 0), constant.pull(16, 0));
    ceiling.setInput(&loud);
    env.advanceCycle();
    EXPECT_EQ(ceiling.pull(16, 0)[15], -c);
    EXPECT_TRUE(ceiling.isConstant());

    const std::vector<float> host = {0.25f, -15.8f, 16.0f, -1e9f, c, -c, 1e-3f, 24.0f, -0.0f};
    wave::Input in(env);
    in.setSource(host.data(), int(host.size()));
    ceiling.setInput(&in);
    env.advanceCycle();
    const float* y = ceiling.pull(int(host.size()), 0);
    for (std::size_t i = 0; i < host.size(); ++i) {
        // Adding +0.0f turns -0 into +0 under round-to-nearest; values equal to ±c must come out
        // unchanged.
        float expected = std::clamp(host[i] + 0.0f, -c, c);  // the input node makes -0 into 0
        EXPECT_EQ(std::memcmp(&y[i], &expected, sizeof expected), 0) << i << ": " << y[i];
    }
}

// A gain of exactly 0 leaves the input unproduced and returns the environment's zero buffer. Any
// other gain, even 1e-6, produces the input once, so out = 2 × gain.
TEST(Graph, VolumeFilterZeroGainSkipsItsInput) {
    struct Case {
        float gain;
        bool computes;
    };
    for (Case c : {Case{0.0f, false}, Case{1e-6f, true}, Case{0.5f, true}}) {
        wave::Environment env(128);
        ProbeSource input(env, 2.0f);
        VolumeFilter volume(env);
        volume.setInput(&input);
        // jumpTo sets the gain without a ramp, so the first block already carries the full gain.
        volume.gainSource().value().jumpTo(c.gain);
        AudioThreadGuard guard;
        env.advanceCycle();
        const float* out = volume.pull(16, 0);
        EXPECT_EQ(guard.allocations(), 0);
        EXPECT_EQ(input.calls, c.computes ? 1 : 0) << c.gain;
        EXPECT_FLOAT_EQ(out[15], 2.0f * c.gain) << c.gain;
        if (!c.computes) {
            EXPECT_EQ(volume.currentOutput(), &env.zeroBuffer());
        }
    }
}

TEST(Graph, VolumeFilterMutedDoesNotComputeItsInputChain) {
    wave::Environment env(128);
    ProbeSource input(env, 1.0f), modulation(env, 0.5f);
    VolumeFilter volume(env);
    volume.setInput(&input);
    volume.setModulation(&modulation);
    env.advanceCycle();
    EXPECT_FLOAT_EQ(volume.pull(8, 0)[0], 0.5f);  // input × gain 1 × modulation

    AlwaysMuted mute;
    volume.setMuteController(&mute);
    env.advanceCycle();
    const float* out = volume.pull(8, 0);
    // The counts stay at 1 from the unmuted cycle, so muting stopped both branches from producing,
    // and all 8 output samples are zero.
    EXPECT_EQ(input.calls, 1);
    EXPECT_EQ(modulation.calls, 1);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], 0.0f);
}
