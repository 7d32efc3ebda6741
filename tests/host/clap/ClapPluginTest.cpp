// The plug-in file as a CLAP host loads it: the entry and factory, the ports, the parameters with
// their identifiers, groups, flags and texts, processing with parameter events at their offsets
// under the allocation guard, the host's modulation, state, and changes made inside the plug-in.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AudioThreadGuard.h"
#include "ClapTestHost.h"
#include "host/clap/ClapParameterList.h"
#include "host/clap/ClapPlugin.h"
#include "host/vst3/Vst3ParameterList.h"
#include "persistence/MidiControllerMap.h"
#include "persistence/PersistenceGlobals.h"
#include "product/ProductPlugin.h"

using namespace claptest;

namespace {

// Loads the built plug-in file once per test program and drives it as a CLAP host would, through
// the entry, the factory and the extension tables. makeInstance takes each instance through init,
// activate and startProcessing, so a test can call process straight away. infoOf and valueOf find
// parameters by display name and read their values back, and Block holds the buffers, transport
// and event lists of one process call. Most tests feed two instances the same audio, so any
// difference in output comes only from the events under test. Several tests then poll the host's
// counters while the plug-in's worker thread finishes what the audio thread handed it.
Module& module() {
    static Module m(LORIMANE_CLAP_FILE);
    return m;
}

// A new, initialised instance, active at 48 kHz with blocks of up to 1024 samples and processing.
std::unique_ptr<Instance> makeInstance(Host& host) {
    // Returns null at the first step that fails, so a caller checks one pointer instead of
    // checking every step.
    auto instance = std::make_unique<Instance>();
    const clap::PluginFactory* factory = module().factory();
    if (!factory) return nullptr;
    // Index 0 is the only descriptor the module offers, as the first test checks; its id chooses
    // the plug-in that createPlugin makes.
    const clap::PluginDescriptor* descriptor = factory->getPluginDescriptor(factory, 0);
    instance->plugin = factory->createPlugin(factory, host.host(), descriptor->id);
    const clap::Plugin* p = instance->plugin;
    if (!p || !p->init(p)) return nullptr;
    // Both extensions are fetched once here because the tests call them directly; if either is
    // missing, the whole setup fails.
    instance->params = static_cast<const clap::PluginParams*>(p->getExtension(p, clap::kExtParams));
    instance->state = static_cast<const clap::PluginState*>(p->getExtension(p, clap::kExtState));
    if (!instance->params || !instance->state) return nullptr;
    // CLAP requires activate before startProcessing, and both before any process call; 1 and 1024
    // are the smallest and largest frame counts the host promises.
    if (!p->activate(p, 48000.0, 1, 1024) || !p->startProcessing(p)) return nullptr;
    return instance;
}

// Searches every parameter by display name. A missing name records a failure but lets the test go
// on with a zeroed info whose id is 0.
clap::ParamInfo infoOf(const Instance& instance, const std::string& name) {
    for (uint32_t i = 0; i < instance.params->count(instance.plugin); ++i) {
        clap::ParamInfo info{};
        instance.params->getInfo(instance.plugin, i, &info);
        if (name == info.name) return info;
    }
    ADD_FAILURE() << "no parameter " << name;
    return {};
}

// The value starts at -1, so a getValue that fails without writing shows up as -1 as well as a
// failed expectation.
double valueOf(const Instance& instance, clap::Id id) {
    double value = -1.0;
    EXPECT_TRUE(instance.params->getValue(instance.plugin, id, &value));
    return value;
}

// Buffers and the process call over them: stereo in, stereo side chain, stereo out.
struct Block {
    // The input is a sine of amplitude 0.5 that advances 0.05 radians a sample, and the side chain
    // is silent. Both channels of the main input point at the same buffer.
    explicit Block(uint32_t samples) : in(samples), side(samples, 0.0f), outL(samples), outR(samples) {
        for (uint32_t i = 0; i < samples; ++i) in[i] = 0.5f * std::sin(0.05f * static_cast<float>(i));
        inputs[0] = {inPointers, nullptr, 2, 0, 0};
        inputs[1] = {sidePointers, nullptr, 2, 0, 0};
        output = {outPointers, nullptr, 2, 0, 0};
        // Every block tells the plug-in there is a tempo of 120 and a beat timeline.
        transport.header = {sizeof transport, 0, clap::kCoreEventSpace, clap::kEventTransport, 0};
        transport.flags = clap::kTransportHasTempo | clap::kTransportHasBeatsTimeline;
        transport.tempo = 120.0;
        // In order: steady time 0, the frame count, the transport, the ports (2 inputs and 1
        // output) and this block's own event lists. Tests lower framesCount afterwards to try
        // shorter blocks inside the same buffers.
        data = {0, samples, &transport, inputs, &output, 2, 1, events.list(), out.list()};
    }
    std::vector<float> in, side, outL, outR;
    // These arrays are filled after the vectors above because members are built in declaration
    // order. A copy of a Block would still point into the original's vectors and lists.
    float* inPointers[2] = {in.data(), in.data()};
    float* sidePointers[2] = {side.data(), side.data()};
    float* outPointers[2] = {outL.data(), outR.data()};
    clap::AudioBuffer inputs[2]{};
    clap::AudioBuffer output{};
    clap::EventTransport transport{};
    InputEvents events;
    OutputEvents out;
    clap::Process data{};
};

// Processes the block with whatever events it holds. The lists are not emptied here, so tests
// clear them before they reuse a block.
clap::ProcessStatus process(const Instance& instance, Block& block) {
    return instance.plugin->process(instance.plugin, &block.data);
}

}  // namespace

TEST(ClapModule, ExportsTheEntryAndDescribesOneAudioEffect) {
    ASSERT_NE(module().factory(), nullptr) << module().error();
    // An unknown factory id must give null rather than the plug-in factory.
    EXPECT_EQ(module().entry()->getFactory("clap.no-such-factory"), nullptr);
    const clap::PluginFactory* factory = module().factory();
    ASSERT_EQ(factory->getPluginCount(factory), 1u);
    // Index 1 is past the single plug-in, so no descriptor comes back.
    EXPECT_EQ(factory->getPluginDescriptor(factory, 1), nullptr);
    const clap::PluginDescriptor* d = factory->getPluginDescriptor(factory, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(clap::compatible(d->clapVersion));
    EXPECT_STREQ(d->id, "com.brixholde.lorimane");
    EXPECT_STREQ(d->name, "Lorimane 2");
    EXPECT_STREQ(d->vendor, "Brixholde");
    EXPECT_STREQ(d->version, "2.2.3");
    std::vector<std::string> features;
    // The features array ends with a null pointer; the comparison checks the order as well as the
    // contents.
    for (const char* const* f = d->features; *f; ++f) features.emplace_back(*f);
    EXPECT_EQ(features, (std::vector<std::string>{"audio-effect", "delay", "stereo"}));

    // Another plug-in id, or no host, makes nothing.
    Host host;
    EXPECT_EQ(factory->createPlugin(factory, host.host(), "com.brixholde.other"), nullptr);
    // A null host is refused even when the id is right.
    EXPECT_EQ(factory->createPlugin(factory, nullptr, d->id), nullptr);
}

TEST(ClapPlugin, OffersStereoPortsASideChainAndAMidiInput) {
    Host host;
    auto instance = makeInstance(host);
    ASSERT_TRUE(instance);
    const clap::Plugin* p = instance->plugin;
    auto* audio = static_cast<const clap::PluginAudioPorts*>(p->getExtension(p, clap::kExtAudioPorts));
    auto* notes = static_cast<const clap::PluginNotePorts*>(p->getExtension(p, clap::kExtNotePorts));
    ASSERT_TRUE(audio && notes);
    ASSERT_EQ(audio->count(p, true), 2u);
    ASSERT_EQ(audio->count(p, false), 1u);
    struct Case {
        bool input;
        uint32_t index;
        const char* name;
        bool main;
    };
    std::set<clap::Id> ids;
    // Each port's id goes into one set, so two ports sharing an id make the insert fail.
    for (Case k : {Case{true, 0, "Input", true}, Case{true, 1, "Side Chain", false}, Case{false, 0, "Output", true}}) {
        clap::AudioPortInfo info{};
        ASSERT_TRUE(audio->get(p, k.index, k.input, &info)) << k.name;
        EXPECT_STREQ(info.name, k.name);
        EXPECT_EQ((info.flags & clap::kAudioPortIsMain) != 0, k.main) << k.name;
        EXPECT_EQ(info.channelCount, 2u);
        EXPECT_STREQ(info.portType, "stereo");
        EXPECT_TRUE(ids.insert(info.id).second);
    }
    clap::AudioPortInfo none{};
    // There is only one output, so output index 1 is refused.
    EXPECT_FALSE(audio->get(p, 1, false, &none));
    ASSERT_EQ(notes->count(p, true), 1u);
    EXPECT_EQ(notes->count(p, false), 0u);
    clap::NotePortInfo note{};
    ASSERT_TRUE(notes->get(p, 0, true, &note));
    EXPECT_TRUE(note.supportedDialects & clap::kNoteDialectMidi);
    EXPECT_EQ(note.preferredDialect, uint32_t{clap::kNoteDialectMidi});

    auto* latency = static_cast<const clap::PluginLatency*>(p->getExtension(p, clap::kExtLatency));
    auto* tail = static_cast<const clap::PluginTail*>(p->getExtension(p, clap::kExtTail));
    ASSERT_TRUE(latency && tail);
    EXPECT_EQ(latency->get(p), 0u);
    // No latency is reported, but the tail must be non-zero.
    EXPECT_GT(tail->get(p), 0u);
    EXPECT_EQ(p->getExtension(p, "clap.no-such-extension"), nullptr);
}

TEST(ClapParameterList, GroupsParametersByTheirNames) {
    struct Case {
        const char* name;
        const char* module;
    } cases[] = {
        {"Delay L Time", "Delays"},
        {"Feedback Link", "Delays"},
        {"Filter 2 Freq", "Filters"},
        {"Wet Level", "Main"},
        {"XLFO 1 Frequency", "Modulation/XLFO 1"},
        {"XLFO 6 Step 16 Glide function", "Modulation/XLFO 6/Steps"},
        {"Num Active XLFO 2 Steps", "Modulation/XLFO 2"},
        {"Num Active XLFOs", "Modulation"},
        {"EG 3 Attack", "Modulation/EG 3"},
        {"MIDI Source 10 Response Curve", "Modulation/MIDI Source 10"},
        {"XY Controller 4 Ver", "Modulation/XY Controller 4"},
        {"Slot 24 Target", "Modulation/Slot 24"},
        {"Receive Midi", "Modulation"},
        // A family name followed by no number is no member of the family.
        {"EGs Everywhere", "Main"},
    };
    // moduleFor works from the name alone, without any plug-in. Each number opens one nesting
    // level, and XLFO steps sit a level below their XLFO.
    for (const Case& k : cases) EXPECT_EQ(ClapParameterList::moduleFor(k.name), k.module) << k.name;
}

TEST(ClapParameterList, ConvertsHostValuesAsHostsSendThem) {
    // A product plug-in built directly, not through CLAP, supplies the parameter objects that the
    // static converters act on.
    auto plugin = makeProductPlugin();
    AbstractPluginParameter* mode = nullptr;
    AbstractPluginParameter* wet = nullptr;
    for (int i = 0; i < plugin->getParameterCount(); ++i) {
        if (plugin->getParameter(i)->name() == "Channel Mode") mode = plugin->getParameter(i);
        if (plugin->getParameter(i)->name() == "Wet Level") wet = plugin->getParameter(i);
    }
    ASSERT_TRUE(mode && wet);
    // The expected plain values below depend on Channel Mode running from 0 to 1.
    ASSERT_EQ(mode->minValue(), 0.0f);
    ASSERT_EQ(mode->maxValue(), 1.0f);
    // A stepped value is truncated, as hosts do; one a rounding error below a step is that step.
    struct Case {
        double host;
        float plain;
    } steps[] = {{0.0, 0.0f}, {0.4, 0.0f}, {0.9999999, 1.0f}, {1.0, 1.0f}, {1.7, 1.0f},
                 {-3.0, 0.0f}, {5.0, 1.0f}, {std::nan(""), 0.0f}};
    for (const Case& k : steps) EXPECT_EQ(ClapParameterList::toPlain(*mode, k.host), k.plain) << k.host;
    EXPECT_EQ(ClapParameterList::toHost(*mode, 1.0f), 1.0);
    // A continuous value runs from 0 to 1 along the parameter's taper, clamped there.
    for (double v : {0.0, 0.3, 0.75, 1.0})
        EXPECT_NEAR(ClapParameterList::toHost(*wet, ClapParameterList::toPlain(*wet, v)), v, 1e-6) << v;
    // 2.0 is clamped to the top of the range, and NaN maps the same way as 0.
    EXPECT_EQ(ClapParameterList::toPlain(*wet, 2.0), ClapParameterList::toPlain(*wet, 1.0));
    EXPECT_EQ(ClapParameterList::toPlain(*wet, std::nan("")), ClapParameterList::toPlain(*wet, 0.0));
}

TEST(ClapPlugin, DescribesEveryParameterWithTheVst3IdentifiersAndTextBothWays) {
    Host host;
    auto instance = makeInstance(host);
    ASSERT_TRUE(instance);
    const clap::Plugin* p = instance->plugin;
    const clap::PluginParams& params = *instance->params;

    // The same parameter has the same identifier in both formats.
    auto plugin = makeProductPlugin();
    // Built with 0 as its second argument, the VST3 list is the reference for identifiers, and the
    // CLAP list must match it.
    Vst3ParameterList vst3(*plugin, 0);
    uint32_t count = params.count(p);
    ASSERT_EQ(count, static_cast<uint32_t>(plugin->getParameterCount() + 1));  // and the bypass

    std::set<clap::Id> ids;
    int bypasses = 0, modulatable = 0, enums = 0, notAutomatable = 0, checked = 0;
    for (uint32_t i = 0; i < count; ++i) {
        clap::ParamInfo info{};
        ASSERT_TRUE(params.getInfo(p, i, &info));
        SCOPED_TRACE(info.name);
        EXPECT_TRUE(ids.insert(info.id).second);
        // Identifiers keep the top bit clear, so each one is below 2^31.
        EXPECT_LT(info.id, 0x80000000u);
        EXPECT_LE(info.minValue, info.defaultValue);
        EXPECT_LE(info.defaultValue, info.maxValue);
        if (info.flags & clap::kParamIsBypass) {
            EXPECT_EQ(info.id, vst3.bypass().id);
            EXPECT_TRUE(info.flags & clap::kParamIsStepped);
            ++bypasses;
            // The bypass has no counterpart among the product's parameters, so it skips the
            // per-index comparison with the VST3 entries.
            continue;
        }
        EXPECT_EQ(info.id, vst3.entry(static_cast<int>(i)).id);
        EXPECT_NE(std::string(info.module), "");
        if (info.flags & clap::kParamIsEnum) {
            EXPECT_TRUE(info.flags & clap::kParamIsStepped);
            ++enums;
        }
        if (info.flags & clap::kParamIsStepped) {
            // Stepped parameters start on a whole number.
            EXPECT_EQ(info.minValue, std::floor(info.minValue));
        }
        modulatable += (info.flags & clap::kParamIsModulatable) != 0;
        notAutomatable += (info.flags & clap::kParamIsAutomatable) == 0;

        // The text of the current value reads back as the same value.
        double value = valueOf(*instance, info.id);
        // The text is produced, parsed and produced again. Comparing the two texts, not the two
        // numbers, allows parsing to land on any value that shows the same text.
        char shown[256] = {}, again[256] = {};
        ASSERT_TRUE(params.valueToText(p, info.id, value, shown, sizeof shown));
        double back = -1.0;
        ASSERT_TRUE(params.textToValue(p, info.id, shown, &back)) << shown;
        // The result is not checked here; a failure leaves again empty, and the comparison below
        // then fails.
        params.valueToText(p, info.id, back, again, sizeof again);
        EXPECT_STREQ(again, shown);
        ++checked;
    }
    EXPECT_EQ(bypasses, 1);
    EXPECT_GT(enums, 0);
    EXPECT_GT(modulatable, 10);
    EXPECT_GT(notAutomatable, 0);
    // These lower bounds catch a loop that ran over far fewer parameters than the product has.
    EXPECT_GT(checked, 100);

    // What the matrix reaches is modulatable; a selector nobody automates is neither.
    EXPECT_TRUE(infoOf(*instance, "Delay L Time").flags & clap::kParamIsModulatable);
    clap::ParamInfo source = infoOf(*instance, "Slot 1 Source");
    EXPECT_FALSE(source.flags & (clap::kParamIsModulatable | clap::kParamIsAutomatable));
    EXPECT_TRUE(source.flags & clap::kParamIsEnum);
    EXPECT_STREQ(infoOf(*instance, "XLFO 1 Frequency").module, "Modulation/XLFO 1");

    // Texts that are no value of the parameter, and unknown identifiers, are refused; a short
    // buffer gets a terminated text.
    clap::Id time = infoOf(*instance, "Delay L Time").id;
    double v = 0.5;
    EXPECT_FALSE(params.textToValue(p, time, "no time at all", &v));
    // An id that matches no parameter is refused by both textToValue and getValue.
    EXPECT_FALSE(params.textToValue(p, 0x7FFFFFFF, "1", &v));
    EXPECT_FALSE(params.getValue(p, 0x7FFFFFFF, &v));
    char tiny[4] = {'x', 'x', 'x', 'x'};
    EXPECT_TRUE(params.valueToText(p, time, 0.5, tiny, sizeof tiny));
    // A four-byte buffer holds at most three characters and the terminator, wherever the text was
    // cut.
    EXPECT_EQ(tiny[3], '\0');
}

TEST(ClapPlugin, AppliesParameterEventsAtTheirOffsetsWithoutAllocating) {
    constexpr uint32_t kSamples = 1024, kOffset = 300;
    Host host;
    // reference is fed the same audio without the events under test, so it shows what the output
    // would otherwise be.
    auto reference = makeInstance(host), changed = makeInstance(host);
    ASSERT_TRUE(reference && changed);
    clap::Id wet = infoOf(*changed, "Wet Level").id, dry = infoOf(*changed, "Dry Level").id;
    // The bypass is found by its flag, not by its name.
    clap::Id bypass = 0;
    for (uint32_t i = 0; i < changed->params->count(changed->plugin); ++i) {
        clap::ParamInfo info{};
        changed->params->getInfo(changed->plugin, i, &info);
        if (info.flags & clap::kParamIsBypass) bypass = info.id;
    }
    double dryValue = valueOf(*changed, dry);
    // The dry level must start well above zero, or silencing it at the offset would change nothing
    // measurable.
    ASSERT_GT(dryValue, 0.1);

    Block a(kSamples), b(kSamples);
    // Without the wet signal the output is the dry signal; the first block takes the values as set.
    a.events.value(wet, 0, 0.0);
    b.events.value(wet, 0, 0.0);
    // Bypass set to 0 leaves the effect on. The note and the MIDI message after the offset check
    // that other events can sit among parameter events.
    b.events.value(bypass, 10, 0.0);
    b.events.value(dry, kOffset, 0.0);  // one change in the middle of the block
    b.events.note(true, 700, 60, 0.8);
    b.events.midi(800, 0xB0, 7, 100);
    {
        // While the guard lives, it counts heap allocations and lock acquisitions; neither process
        // call may make any.
        AudioThreadGuard guard;
        ASSERT_EQ(process(*reference, a), clap::kProcessContinue);
        ASSERT_EQ(process(*changed, b), clap::kProcessContinue);
        EXPECT_EQ(guard.allocations(), 0);
        EXPECT_EQ(guard.locks(), 0);
    }
    // Before the offset both outputs are identical bit for bit, so the dry change must not act
    // early.
    for (uint32_t i = 0; i < kOffset; ++i) ASSERT_EQ(a.outL[i], b.outL[i]) << "sample " << i;
    uint32_t firstDifferent = kSamples;
    for (uint32_t i = kOffset; i < kSamples && firstDifferent == kSamples; ++i)
        if (a.outL[i] != b.outL[i]) firstDifferent = i;
    EXPECT_GE(firstDifferent, kOffset);
    // The change must be heard within 16 samples of its offset.
    EXPECT_LT(firstDifferent, kOffset + 16);
    // After one block the stored value is already the new one, even while the sound is still
    // ramping.
    EXPECT_NEAR(valueOf(*changed, dry), 0.0, 1e-6);
    // The change ends where it was going: no dry signal once its ramp is done.
    b.events.clear();
    // A second block with no events lets the ramp finish; with wet and dry both at 0, the last
    // sample is silent.
    ASSERT_EQ(process(*changed, b), clap::kProcessContinue);
    EXPECT_NEAR(b.outL[kSamples - 1], 0.0f, 1e-4f);
    // The host's own changes never come back to it.
    EXPECT_EQ(b.out.find(dry), nullptr);

    // Any block length, empty ones included, a side chain without buffers, events past the end,
    // and a flush between blocks.
    for (uint32_t n : {0u, 1u, 17u, 1024u}) {
        Block c(kSamples);
        // framesCount shrinks while the buffers stay 1024 long, so n of 0 and 1 test empty and
        // one-sample blocks.
        c.data.framesCount = n;
        // A side chain whose data32 is null must be accepted.
        c.inputs[1].data32 = nullptr;
        // Offset n + 5 is past the end of the block, yet the value must still be applied, as the
        // check after the loop shows.
        c.events.value(dry, n + 5, dryValue);
        AudioThreadGuard guard;
        ASSERT_EQ(process(*changed, c), clap::kProcessContinue) << n;
        EXPECT_EQ(guard.allocations(), 0) << n;
    }
    EXPECT_NEAR(valueOf(*changed, dry), dryValue, 1e-6);
    Block flush(16);
    flush.events.value(dry, 0, 0.25);
    // flush is called while processing is stopped, when a host sends parameter changes outside
    // process.
    changed->plugin->stopProcessing(changed->plugin);
    {
        AudioThreadGuard guard;
        changed->params->flush(changed->plugin, flush.events.list(), flush.out.list());
        EXPECT_EQ(guard.allocations(), 0);
    }
    EXPECT_NEAR(valueOf(*changed, dry), 0.25, 1e-6);
}

TEST(ClapPlugin, TheHostsModulationMovesTheSoundButNotTheValue) {
    constexpr uint32_t kSamples = 4096;
    Host host;
    auto reference = makeInstance(host), modulated = makeInstance(host);
    ASSERT_TRUE(reference && modulated);
    clap::ParamInfo dry = infoOf(*modulated, "Dry Level"), wet = infoOf(*modulated, "Wet Level");
    ASSERT_TRUE(dry.flags & clap::kParamIsModulatable);
    double value = valueOf(*modulated, dry.id);
    Block a(kSamples), b(kSamples);
    // Wet at 0 in both instances makes the output the dry signal alone.
    a.events.value(wet.id, 0, 0.0);
    b.events.value(wet.id, 0, 0.0);
    ASSERT_EQ(process(*reference, a), clap::kProcessContinue);
    ASSERT_EQ(process(*modulated, b), clap::kProcessContinue);
    Stream before;
    // before is the state saved without modulation, which is compared byte for byte later.
    ASSERT_TRUE(modulated->state->save(modulated->plugin, &before.out));

    a.events.clear();
    b.events.clear();
    b.events.modulation(dry.id, 0, -value);  // down to silence
    {
        AudioThreadGuard guard;
        ASSERT_EQ(process(*reference, a), clap::kProcessContinue);
        ASSERT_EQ(process(*modulated, b), clap::kProcessContinue);
        EXPECT_EQ(guard.allocations(), 0);
    }
    // The reference still sounds at the end of the 4096 samples, so the modulated instance's
    // silence comes from the modulation.
    EXPECT_GT(std::fabs(a.outL[kSamples - 1]), 1e-3f);
    EXPECT_NEAR(b.outL[kSamples - 1], 0.0f, 1e-4f);
    // The parameter's value, and so the state, never saw the modulation.
    EXPECT_EQ(valueOf(*modulated, dry.id), value);
    Stream during;
    ASSERT_TRUE(modulated->state->save(modulated->plugin, &during.out));
    // Equal bytes show that the modulation reached nothing the state saves.
    EXPECT_TRUE(during.data == before.data);

    // A value set while modulated keeps the modulation on top; taken off, the sound is the value's.
    b.events.clear();
    // Sending the same value again must not clear the offset of -value; value plus offset still
    // add up to silence.
    b.events.value(dry.id, 0, value);
    ASSERT_EQ(process(*modulated, b), clap::kProcessContinue);
    EXPECT_NEAR(b.outL[kSamples - 1], 0.0f, 1e-4f);
    b.events.clear();
    a.events.clear();
    // A modulation of 0 removes the offset, so both instances now run at the same dry level.
    b.events.modulation(dry.id, 0, 0.0);
    ASSERT_EQ(process(*modulated, b), clap::kProcessContinue);
    ASSERT_EQ(process(*reference, a), clap::kProcessContinue);
    EXPECT_NEAR(b.outL[kSamples - 1], a.outL[kSamples - 1], 1e-5f);
}

TEST(ClapPlugin, StateRoundTripsByteForByteAndRefusesWhatItCannotRead) {
    // Each instance has its own host, so the second host's rescan flags come only from the load.
    Host host, secondHost;
    auto first = makeInstance(host), second = makeInstance(secondHost);
    ASSERT_TRUE(first && second);
    clap::Id time = infoOf(*first, "Delay L Time").id;
    Block block(64);
    // 0.3125 moves Delay L Time away from its default, so the loaded state differs from the second
    // instance's own.
    block.events.value(time, 0, 0.3125);
    ASSERT_EQ(process(*first, block), clap::kProcessContinue);

    Stream saved;
    ASSERT_TRUE(first->state->save(first->plugin, &saved.out));
    // The saved state must be over 100 bytes long and start with the four-byte tag.
    ASSERT_GT(saved.data.size(), 100u);
    EXPECT_EQ(saved.data.substr(0, 4), "LMCL");
    ASSERT_TRUE(second->state->load(second->plugin, &saved.in));
    EXPECT_NEAR(valueOf(*second, time), valueOf(*first, time), 1e-6);
    // A load changes values without the host knowing, so the host must be told to rescan them.
    EXPECT_TRUE(secondHost.rescans & clap::kParamRescanValues);
    Stream again;
    ASSERT_TRUE(second->state->save(second->plugin, &again.out));
    // Saving what was loaded gives back the same bytes.
    EXPECT_EQ(again.data, saved.data);

    // Damaged states change nothing.
    double before = valueOf(*second, time);
    std::string newer = saved.data;
    newer[4] = 9;  // a container version from the future
    // The cases are empty, tag only, cut in half, a future version, a wrong tag and one trailing
    // byte too many; each must fail and leave the value as it was.
    for (const std::string& bytes :
         {std::string(), std::string("LMCL"), saved.data.substr(0, saved.data.size() / 2), newer,
          std::string(saved.data).replace(0, 4, "LMV3"), saved.data + "x"}) {
        Stream bad;
        bad.data = bytes;
        EXPECT_FALSE(second->state->load(second->plugin, &bad.in)) << bytes.size();
        EXPECT_EQ(valueOf(*second, time), before);
    }
}

TEST(ClapPlugin, AControllerInTheMapFileMovesItsParameterAndTheHostHearsOfIt) {
    // The map file lies in the test's home; an instance of the product in this program finds it.
    std::string path;
    int wetIndex = -1;
    {
        auto probe = makeProductPlugin();
        path = PersistenceGlobals::instance()->controllerMapPath();
        for (int i = 0; i < probe->getParameterCount(); ++i)
            if (probe->getParameter(i)->name() == "Wet Level") wetIndex = i;
    }
    ASSERT_GE(wetIndex, 0);
    MidiControllerMap file;
    // Controller 20 is bound to Wet Level by its index in the product's list.
    file.assignController(20, wetIndex);
    ASSERT_TRUE(file.save(path));

    Host host;
    auto instance = makeInstance(host);  // the plug-in's first instance reads the map
    ASSERT_TRUE(instance);
    clap::Id wet = infoOf(*instance, "Wet Level").id;
    Block block(128);
    // Controller 20 with value 64 at offset 40, so after the block the value is 64/127, about
    // 0.504.
    block.events.midi(40, 0xB0, 20, 64);
    {
        AudioThreadGuard guard;
        ASSERT_EQ(process(*instance, block), clap::kProcessContinue);
        EXPECT_EQ(guard.allocations(), 0);
        EXPECT_EQ(guard.locks(), 0);
    }
    EXPECT_NEAR(valueOf(*instance, wet), 64.0 / 127.0, 1e-4);
    // The change was the plug-in's own: the worker asks for a flush, and a later block reports it.
    const OutputEvents::Record* reported = nullptr;
    // Polls up to 100 times, 10 ms apart, because the report follows the worker's flush request;
    // every pass must still process without allocating.
    for (int k = 0; k < 100 && !reported; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        block.events.clear();
        block.out.clear();
        AudioThreadGuard guard;
        ASSERT_EQ(process(*instance, block), clap::kProcessContinue);
        EXPECT_EQ(guard.allocations(), 0);
        reported = block.out.find(wet);
    }
    ASSERT_NE(reported, nullptr);
    EXPECT_NEAR(reported->value, 64.0 / 127.0, 1e-4);
    EXPECT_GT(host.flushRequests, 0);
    // On the main thread the host hears that its saved state is out of date.
    EXPECT_GT(host.callbacks, 0);
    instance->plugin->onMainThread(instance->plugin);
    // The main-thread callback marks the state dirty exactly once.
    EXPECT_EQ(host.dirtyMarks, 1);
    // The file is removed only when every assertion passed; an assertion that fails above leaves
    // it in the test's home.
    std::filesystem::remove(path);
}

TEST(ClapPlugin, TheHostHearsOfParametersTheChannelModeRenamed) {
    Host host;
    auto instance = makeInstance(host);
    ASSERT_TRUE(instance);
    clap::ParamInfo time = infoOf(*instance, "Delay L Time"), mode = infoOf(*instance, "Channel Mode");
    ASSERT_TRUE(mode.flags & clap::kParamIsStepped);
    Block block(64);
    block.events.value(mode.id, 0, 1.0);  // Mid/Side
    {
        AudioThreadGuard guard;
        ASSERT_EQ(process(*instance, block), clap::kProcessContinue);
        EXPECT_EQ(guard.allocations(), 0);
    }
    // The worker asks for the main thread, where the host is told to read the names again.
    for (int k = 0; k < 100 && host.callbacks == 0; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(host.callbacks, 0);
    // The worker has asked for the main thread, but the rescan itself must wait for onMainThread.
    EXPECT_FALSE(host.rescans & clap::kParamRescanInfo);
    instance->plugin->onMainThread(instance->plugin);
    EXPECT_TRUE(host.rescans & clap::kParamRescanInfo);
    clap::ParamInfo renamed{};
    // The parameter is found by id, because the name it was looked up by has changed.
    for (uint32_t i = 0; i < instance->params->count(instance->plugin); ++i) {
        instance->params->getInfo(instance->plugin, i, &renamed);
        if (renamed.id == time.id) break;
    }
    // After the switch to Mid/Side the same id carries the M name and stays in its group.
    EXPECT_STREQ(renamed.name, "Delay M Time");
    EXPECT_STREQ(renamed.module, "Delays");
    // Told once: later blocks ask nothing more.
    const int callbacks = host.callbacks;
    block.events.clear();
    ASSERT_EQ(process(*instance, block), clap::kProcessContinue);
    // The 50 ms wait gives any further request from the worker time to arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(host.callbacks, callbacks);
}

// In-process, where the test reaches the plug-in's process-wide settings: a MIDI program change
// turned on there loads its preset on the instance's worker, never on the audio thread, and the
// host hears of the new values in a later block.
TEST(ClapPlugin, AProgramChangeLoadsItsPresetOnTheWorker) {
    ClapPlugin::setPluginFactory(&makeProductPlugin);
    Host host;
    ClapPlugin* made = ClapPlugin::create(host.host(), nullptr);
    ASSERT_TRUE(made);
    Instance instance;
    instance.plugin = made->clapPlugin();
    const clap::Plugin* p = instance.plugin;
    ASSERT_TRUE(p->init(p));
    instance.params = static_cast<const clap::PluginParams*>(p->getExtension(p, clap::kExtParams));
    instance.state = static_cast<const clap::PluginState*>(p->getExtension(p, clap::kExtState));
    ASSERT_TRUE(p->activate(p, 48000.0, 1, 1024) && p->startProcessing(p));
    // The shared settings are process-wide, so turning program changes on here reaches every
    // instance in this program.
    ASSERT_NE(GenericPlugin::sharedSettings(), nullptr);
    GenericPlugin::sharedSettings()->enableMidiProgramChanges = true;
    // The preset name before the change, used later to show that a different preset was loaded.
    const std::string before = made->plugin()->presetState().record().name;

    Block block(128);
    block.events.midi(10, 0xC0, 2, 0);
    {
        AudioThreadGuard guard;
        ASSERT_EQ(process(instance, block), clap::kProcessContinue);
        EXPECT_EQ(guard.allocations(), 0);
        EXPECT_EQ(guard.locks(), 0);
    }
    // The worker loads the preset; later blocks carry its values to the host.
    std::size_t reported = 0;
    // Polls for up to two seconds; any reported event is enough, since a preset changes many
    // values at once.
    for (int k = 0; k < 200 && reported == 0; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        block.events.clear();
        block.out.clear();
        AudioThreadGuard guard;
        ASSERT_EQ(process(instance, block), clap::kProcessContinue);
        EXPECT_EQ(guard.allocations(), 0);
        reported = block.out.count;
    }
    EXPECT_NE(made->plugin()->presetState().record().name, before);
    EXPECT_GT(reported, 0u);
    EXPECT_GT(host.flushRequests, 0);
    // This is reset only if every assertion above passed; an early return leaves program changes
    // on for the tests that follow.
    GenericPlugin::sharedSettings()->enableMidiProgramChanges = false;
}
