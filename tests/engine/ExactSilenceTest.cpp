// After the input falls silent and the echoes have died away, the outputs are exact zeros, so hosts
// see the tail end: with every filter characteristic, every filter routing and high feedback.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "EngineRig.h"

TEST(ExactSilence, DecayedTailsEndInDigitalZero) {
    constexpr float kRate = 48000.0f;
    EngineRig probe(kRate, 512);
    AbstractPluginParameter& characteristicParameter = probe.parameter("Filter 1 Characteristic");
    AbstractPluginParameter& routingParameter = probe.parameter("Filter Routing");
    for (int routing = int(routingParameter.minValue()); routing <= int(routingParameter.maxValue()); ++routing) {
        for (int characteristic = int(characteristicParameter.minValue());
             characteristic <= int(characteristicParameter.maxValue()); ++characteristic) {
            EngineRig rig(kRate, 512);
            rig.parameter("Filter Routing").setValue(float(routing), 0);
            for (const char* filter : {"Filter 1", "Filter 2"}) {
                rig.parameter(std::string(filter) + " Characteristic").setValue(float(characteristic), 0);
                rig.set(std::string(filter) + " Enabled", "Enabled");
            }
            // Short echoes, so 20 s hold thousands of repeats and the tail's natural length ends in it.
            rig.set("Delay L Time", "5");
            rig.set("Delay R Time", "7");
            rig.set("Delay L Feedback", "0.9");
            rig.set("Delay R Feedback", "0.9");
            rig.settle();
            SCOPED_TRACE(routingParameter.plainToText(float(routing)) + ", " +
                         characteristicParameter.plainToText(float(characteristic)));

            rig.process(rig.noise(std::size_t(kRate / 2), 0.5f, 1));
            auto out = rig.process(rig.silence(std::size_t(20 * kRate)));
            std::size_t lastSecond = out[0].size() - std::size_t(kRate), nonZero = 0;
            float largest = 0.0f;
            for (const auto& channel : out)
                for (std::size_t i = lastSecond; i < channel.size(); ++i) {
                    nonZero += channel[i] != 0.0f;
                    largest = std::max(largest, std::fabs(channel[i]));
                }
            EXPECT_EQ(nonZero, 0u) << "largest " << largest;
        }
    }
}

// A strongly resonant cascade used to settle into a limit cycle near -150 dB that the feedback kept
// alive for ever. Once it has died away the loop runs on flagged silence: the delay lines read
// nothing and the filters rest.
TEST(ExactSilence, ResonantTailComesToRestAndStaysFlaggedSilent) {
    constexpr float kRate = 48000.0f;
    EngineRig rig(kRate, 128);
    for (const char* filter : {"Filter 1", "Filter 2"}) {
        rig.set(std::string(filter) + " Slope", "48");
        rig.set(std::string(filter) + " Peak", "0.9");
    }
    rig.set("Filter 1 Freq", "1500");
    rig.set("Filter 2 Freq", "2500");
    rig.set("Delay L Time", "5");
    rig.set("Delay R Time", "7");
    rig.set("Delay L Feedback", "0.8");
    rig.set("Delay R Feedback", "0.8");
    rig.settle();
    rig.process(rig.noise(std::size_t(kRate / 2), 0.9f, 7));
    auto out = rig.process(rig.silence(std::size_t(6 * kRate)));
    std::size_t nonZero = 0;
    for (const auto& channel : out)
        for (std::size_t i = out[0].size() - std::size_t(kRate); i < channel.size(); ++i) nonZero += channel[i] != 0.0f;
    EXPECT_EQ(nonZero, 0u);
    for (int c = 0; c < 2; ++c) EXPECT_TRUE(rig.plugin->channel(c).delayLine().isSilent()) << "channel " << c;
}

namespace {

// Echoes of 50 ms fed back at 0.9 for a given characteristic, with the filters off or on.
struct EchoCase {
    std::string characteristic;
    const char* filters;  // "Off", or the response both filters take
    const char* freq;
    const char* slope;
};

void setUpEchoes(EngineRig& rig, const EchoCase& c) {
    for (const char* filter : {"Filter 1", "Filter 2"}) {
        std::string f(filter);
        rig.set(f + " Characteristic", c.characteristic);
        rig.set(f + " Enabled", std::string(c.filters) == "Off" ? "Disabled" : "Enabled");
        if (std::string(c.filters) == "Off") continue;
        rig.set(f + " Response", c.filters);
        rig.set(f + " Freq", c.freq);
        rig.set(f + " Slope", c.slope);
    }
    rig.set("Delay L Time", "50");
    rig.set("Delay R Time", "50");
    rig.set("Delay L Feedback", "0.9");
    rig.set("Delay R Feedback", "0.9");
}

// Every characteristic with both filters open, then a few narrower responses and no filters.
std::vector<EchoCase> echoCases() {
    std::vector<EchoCase> cases;
    EngineRig probe;
    AbstractPluginParameter& characteristic = probe.parameter("Filter 1 Characteristic");
    for (int i = int(characteristic.minValue()); i <= int(characteristic.maxValue()); ++i)
        cases.push_back({characteristic.plainToText(float(i)), "LP", "75616", "12"});
    cases.push_back({"Gentle", "HP", "1000", "48"});
    cases.push_back({"Brixholde Prime", "BP", "2000", "48"});
    cases.push_back({"Clean", "BP", "2000", "48"});
    cases.push_back({"Clean", "Off", "", ""});
    return cases;
}

}  // namespace

// The tail of a burst falls below -140 dBFS after some 6 to 8 s; from there the outputs reach exact
// zeros within a second instead of fading on for tens of seconds far below hearing.
TEST(ExactSilence, EchoTailsReachZerosWithinASecondOfFallingBelowMinus140dB) {
    constexpr float kRate = 48000.0f;
    constexpr float kMinus140dB = 1e-7f;
    for (const EchoCase& c : echoCases()) {
        SCOPED_TRACE(c.characteristic + ", filters " + c.filters + " " + c.freq + " " + c.slope);
        EngineRig rig(kRate, 128);
        setUpEchoes(rig, c);
        rig.settle();
        rig.process(rig.noise(std::size_t(kRate / 10), 0.5f, 1));
        auto out = rig.process(rig.silence(std::size_t(12 * kRate)));
        std::size_t quietFrom = 0, zeroFrom = 0;
        for (std::size_t i = 0; i < out[0].size(); ++i) {
            float a = std::max(std::fabs(out[0][i]), std::fabs(out[1][i]));
            if (a >= kMinus140dB) quietFrom = i + 1;
            if (a != 0.0f) zeroFrom = i + 1;
        }
        ASSERT_LT(quietFrom, out[0].size() - std::size_t(kRate)) << "the tail did not fall below -140 dBFS";
        EXPECT_LE(zeroFrom, quietFrom + std::size_t(kRate))
            << "below -140 dBFS at " << float(quietFrom) / kRate << " s, zeros only from " << float(zeroFrom) / kRate
            << " s";
    }
}

// A held input at -130 dBFS is a real signal, not a dying tail: its echoes build up as a loud
// one's do, at the same level relative to the input.
TEST(ExactSilence, HeldQuietInputStillEchoes) {
    constexpr float kRate = 48000.0f;
    constexpr float kMinus130dB = 3.1622777e-7f;
    constexpr float kScale = 1e3f;  // -70 dBFS for the reference render
    const EchoCase cases[] = {{"Gentle", "Off", "", ""},
                              {"Gentle", "LP", "75616", "12"},
                              {"Brixholde Prime", "LP", "75616", "12"},
                              {"Clean", "LP", "75616", "12"}};
    for (const EchoCase& c : cases) {
        SCOPED_TRACE(c.characteristic + ", filters " + c.filters);
        double rms[2] = {0.0, 0.0};
        for (int loud = 0; loud < 2; ++loud) {
            EngineRig rig(kRate, 128);
            setUpEchoes(rig, c);
            rig.set("Dry Enabled", "Disabled");
            rig.settle();
            EngineRig::Stereo in = rig.silence(std::size_t(3 * kRate));
            float amplitude = loud ? kMinus130dB * kScale : kMinus130dB;
            for (auto& channel : in)
                for (std::size_t i = 0; i < channel.size(); ++i)
                    channel[i] = amplitude * std::sin(2.0f * 3.14159265f * 2000.0f * float(i) / kRate);
            auto out = rig.process(in);
            // The last second, with the echoes built up.
            for (const auto& channel : out)
                for (std::size_t i = std::size_t(2 * kRate); i < channel.size(); ++i)
                    rms[loud] += double(channel[i]) * double(channel[i]);
            rms[loud] = std::sqrt(rms[loud] / (2.0 * kRate));
        }
        ASSERT_GT(rms[1], 0.0);
        EXPECT_NEAR(rms[0] * kScale / rms[1], 1.0, 0.01)
            << "quiet echoes at " << 20.0 * std::log10(rms[0]) << " dBFS, loud ones at "
            << 20.0 * std::log10(rms[1] / kScale) << " dBFS once scaled down";
    }
}
