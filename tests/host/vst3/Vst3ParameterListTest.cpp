// The identifiers and values hosts keep in their sessions: derived from the LV2 symbols, never
// repeated, and the host values of selectors landing on every choice.
#include <gtest/gtest.h>

#include <set>

#include "host/common/ParameterSymbols.h"
#include "host/lv2/Lv2Turtle.h"
#include "host/vst3/Vst3ParameterList.h"
#include "host/vst3/Vst3StateStream.h"
#include "product/ProductPlugin.h"

// The list holds one entry per plug-in parameter, then two more (the bypass and program entries
// checked below), then 16 × 130 MIDI controller entries: channels 0 to 15, controllers 0 to 129.
TEST(Vst3ParameterList, IdentifiersComeFromTheLv2SymbolsAndAreNeverShared) {
    auto plugin = makeProductPlugin();
    Vst3ParameterList list(*plugin, 3);
    std::vector<std::string> symbols = lv2turtle::parameterSymbols(*plugin);
    ASSERT_EQ(list.count(), plugin->getParameterCount() + 2 + 16 * 130);
    std::set<vst3::ParamID> ids;
    // std::set::insert reports false for a value already present, so a shared identifier fails
    // here and names the index of its second holder.
    for (int i = 0; i < list.count(); ++i) EXPECT_TRUE(ids.insert(list.entry(i).id).second) << i;
    // No identifier was moved aside by a clash: each is its symbol's own, and so stays with it.
    for (int i = 0; i < plugin->getParameterCount(); ++i) {
        const auto& e = list.pluginEntry(i);
        EXPECT_EQ(e.index, i);
        // The expected identifier is computed straight from the symbol, so equality means the list
        // kept the plain hash and did not shift it to settle a clash.
        EXPECT_EQ(e.id, ParameterSymbols::numericId(symbols[std::size_t(i)])) << symbols[std::size_t(i)];
        // find must hand back the address of the same entry that pluginEntry returns, so comparing
        // pointers checks both lookups reach one object.
        EXPECT_EQ(list.find(e.id), &e);
    }
    EXPECT_EQ(list.bypass().id, ParameterSymbols::numericId("host-bypass"));
    EXPECT_EQ(list.program().id, ParameterSymbols::numericId("host-program"));
    // Channels are counted from 0 in the call and from 1 in the symbol: channel 15, controller 129
    // is named "midi-16-129".
    EXPECT_EQ(list.midiController(15, 129)->id, ParameterSymbols::numericId("midi-16-129"));
    // Channel 16 lies past the last channel, so no entry exists and the lookup yields nullptr.
    EXPECT_EQ(list.midiController(16, 0), nullptr);
    // The check holds whichever way the identifier falls: find returns null exactly when no entry
    // uses it.
    EXPECT_EQ(list.find(0x7FFFFFFF) == nullptr, !ids.count(0x7FFFFFFF));
    // Known values, so that a change of the hash cannot pass unnoticed: sessions keep these numbers.
    EXPECT_EQ(ParameterSymbols::numericId(""), 0x011C9DC4u);
    EXPECT_EQ(ParameterSymbols::numericId("a"), 0x640C292Du);
}

TEST(Vst3ParameterList, EverySelectorChoiceHasItsOwnHostValue) {
    auto plugin = makeProductPlugin();
    int selectors = 0;
    for (int i = 0; i < plugin->getParameterCount(); ++i) {
        AbstractPluginParameter& p = *plugin->getParameter(i);
        int steps = Vst3ParameterList::steps(p);
        // Only indexed parameters with at least one step count as selectors; others are skipped.
        if (p.kind() != AbstractPluginParameter::Indexed || steps == 0) continue;
        ++selectors;
        for (int k = 0; k <= steps; ++k) {
            // Choice k of a selector is the plain value min + k. For min 0 and 3 steps the loop
            // tries 0, 1, 2 and 3, and each must come back exactly through a normalized value.
            float plain = p.minValue() + static_cast<float>(k);
            double normalized = Vst3ParameterList::toNormalized(p, plain);
            ASSERT_EQ(Vst3ParameterList::toPlain(p, normalized), plain) << p.name() << " " << k;
        }
        // Normalized inputs at or past the ends clamp: 1.0 gives the maximum, and -3.0 gives the
        // minimum instead of a value below it.
        EXPECT_EQ(Vst3ParameterList::toPlain(p, 1.0), p.maxValue()) << p.name();
        EXPECT_EQ(Vst3ParameterList::toPlain(p, -3.0), p.minValue()) << p.name();
    }
    // Keeps the test from passing with no selectors checked at all.
    EXPECT_GT(selectors, 10);
}

TEST(Vst3StateStream, ReadsWhatItWritesAndRefusesDamagedContainers) {
    // The values hold a NUL byte, so the string is built with an explicit length of 8. Without it
    // the std::string constructor would stop at the first NUL.
    Vst3StateStream::State state{std::string("\0\1values", 8), "Slapback", true}, read;
    std::string bytes = Vst3StateStream::encode(state);
    ASSERT_TRUE(Vst3StateStream::decode(bytes, read));
    EXPECT_EQ(read.values, state.values);
    EXPECT_EQ(read.presetName, "Slapback");
    EXPECT_TRUE(read.modified);
    // A host's stream may go on after our container.
    Vst3StateStream::State followed;
    ASSERT_TRUE(Vst3StateStream::decode(bytes + "more", followed));
    EXPECT_EQ(followed.presetName, "Slapback");

    // Copies the encoded bytes with one byte replaced, so each case damages a single field of an
    // otherwise valid container.
    auto with = [&](std::size_t at, char c) {
        std::string b = bytes;
        b[at] = c;
        return b;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each case is named for the field its offset damages. A version byte of 0 and one of 2 are
    // both refused, as are a cut-off flag and a flag byte of 7.
    for (const Case& c : {Case{"empty", ""}, Case{"other magic", with(0, 'X')}, Case{"version 0", with(4, 0)},
                          Case{"newer version", with(4, 2)}, Case{"values past the end", with(8, 100)},
                          Case{"no modified flag", bytes.substr(0, bytes.size() - 1)},
                          Case{"modified flag not a flag", with(bytes.size() - 1, 7)},
                          Case{"huge size", with(11, 0x7F)}}) {
        // The target is filled beforehand, so a refusal that still wrote part of the state would
        // show as a changed values string.
        Vst3StateStream::State untouched{"kept", "kept", false};
        EXPECT_FALSE(Vst3StateStream::decode(c.bytes, untouched)) << c.what;
        EXPECT_EQ(untouched.values, "kept") << c.what;
    }
}
