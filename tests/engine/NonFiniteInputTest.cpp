// A NaN or an infinity in what the host sends, on the main or the side-chain input, is taken as 0
// where it enters: it never reaches a delay line, a filter state or an envelope follower, so the
// echoes go on exactly as if the host had sent a zero there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "EngineRig.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Feedback on both delays, and modulation from the side chain (an envelope follower on the wet
// level) and from the main input (a follower and a triggered envelope on the feedback).
EngineRig::Stereo render(const EngineRig::Stereo& in, const EngineRig::Stereo& side) {
    EngineRig rig(48000.0f, 128);
    rig.set("Delay L Time", "40");
    rig.set("Delay R Time", "55");
    rig.set("Delay L Feedback", "0.5");
    rig.set("Delay R Feedback", "0.5");
    rig.set("Num Active EFs", "2");
    rig.set("EF 1 Input", "Side Chain");
    rig.set("EF 2 Input", "Normal Input");
    rig.set("Num Active EGs", "1");
    rig.set("Num Active Slots", "3");
    rig.set("Slot 1 Source", "EF 1");
    rig.set("Slot 1 Target", "Wet Level");
    rig.set("Slot 1 Inverted", "Inverted");
    rig.set("Slot 2 Source", "EF 2");
    rig.set("Slot 2 Target", "Delay 1 Feedback");
    rig.set("Slot 3 Source", "EG 1");
    rig.set("Slot 3 Target", "Delay 2 Feedback");
    rig.settle();
    return rig.process(in, &side);
}

EngineRig::Stereo sine(std::size_t n, float amplitude, float hz) {
    EngineRig::Stereo s{std::vector<float>(n), std::vector<float>(n)};
    for (std::size_t i = 0; i < n; ++i) {
        s[0][i] = amplitude * std::sin(6.2831853f * hz * float(i) / 48000.0f);
        s[1][i] = amplitude * std::sin(6.2831853f * hz * 1.5f * float(i) / 48000.0f);
    }
    return s;
}

bool identical(const EngineRig::Stereo& a, const EngineRig::Stereo& b) {
    for (int c = 0; c < 2; ++c)
        if (a[c].size() != b[c].size() ||
            std::memcmp(a[c].data(), b[c].data(), a[c].size() * sizeof(float)) != 0)
            return false;
    return true;
}

}  // namespace

TEST(NonFiniteInput, IsTakenAsZeroOnTheMainAndTheSideChainInput) {
    const std::size_t n = 24000;
    const EngineRig::Stereo main = sine(n, 0.5f, 440.0f);  // -6 dBFS
    const EngineRig::Stereo side = sine(n, 0.5f, 90.0f);

    // One NaN and one infinity in each input, spread over the first blocks, and the same input with
    // zeros in their places.
    struct Spot {
        bool sideChain;
        int channel;
        std::size_t at;
        float value;
    };
    const Spot spots[] = {
        {false, 0, 1000, kNaN}, {false, 1, 3001, kInf}, {true, 0, 2002, kNaN}, {true, 1, 4003, -kInf}};
    EngineRig::Stereo badMain = main, badSide = side, zeroMain = main, zeroSide = side;
    for (const Spot& s : spots) {
        (s.sideChain ? badSide : badMain)[std::size_t(s.channel)][s.at] = s.value;
        (s.sideChain ? zeroSide : zeroMain)[std::size_t(s.channel)][s.at] = 0.0f;
    }

    const EngineRig::Stereo dirty = render(badMain, badSide);
    const EngineRig::Stereo zeroed = render(zeroMain, zeroSide);
    for (int c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_TRUE(std::isfinite(dirty[c][i])) << "channel " << c << " at " << i;
    EXPECT_TRUE(identical(dirty, zeroed)) << "the echoes differ from those of zeros in the same places";

    // The side chain reaches the output here (through the follower on the wet level), so a value
    // taken from it unclean would have shown.
    EXPECT_FALSE(
        identical(zeroed, render(zeroMain, EngineRig::Stereo{std::vector<float>(n), std::vector<float>(n)})));
}
