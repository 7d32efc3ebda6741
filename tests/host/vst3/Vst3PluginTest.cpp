// The bundle as a VST3 host loads it: the factory, the instance's buses and parameters, processing
// with parameter changes at their offsets under the allocation guard, state, programs.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <cmath>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "AudioThreadGuard.h"
#include "Vst3TestHost.h"
#include "host/common/PluginStateChunk.h"
#include "host/vst3/Vst3StateStream.h"
#include "host/vst3/Vst3Strings.h"
#include "persistence/MidiControllerMap.h"
#include "persistence/PersistenceGlobals.h"
#include "product/ProductPlugin.h"

using namespace vst3test;

namespace {

// The library path is the bundle directory given at build time plus the Linux x86-64 binary inside
// it.
const std::string kLibrary = std::string(LORIMANE_VST3_BUNDLE) + "/Contents/x86_64-linux/Lorimane.so";

Module& module() {
    // A function-local static: the library loads once, on first use, and every test shares its
    // factory until the program exits.
    static Module m(kLibrary);
    return m;
}

std::string text(const char16* s) {
    // 128 matches the size of the String128 buffers that VST3 uses for titles and names.
    return vst3text::fromUtf16(s, 128);
}

// A new, initialised and active instance at 48 kHz, blocks of up to 1024 samples.
std::unique_ptr<Instance> makeInstance(Handler* handler = nullptr) {
    auto instance = std::make_unique<Instance>();
    IPluginFactory* factory = module().factory();
    PClassInfo info{};
    // Only class 0 is created. On any failed step the unique_ptr is dropped, and ~Instance
    // releases whatever had been acquired so far.
    if (!factory || factory->getClassInfo(0, &info) != kResultOk) return nullptr;
    void* object = nullptr;
    if (factory->createInstance(info.cid, IComponent::iid.bytes, &object) != kResultOk) return nullptr;
    instance->component = static_cast<IComponent*>(object);
    if (instance->component->initialize(nullptr) != kResultOk) return nullptr;
    // One object: the controller comes from the component.
    instance->component->queryInterface(IAudioProcessor::iid.bytes, reinterpret_cast<void**>(&instance->processor));
    instance->component->queryInterface(IEditController::iid.bytes, reinterpret_cast<void**>(&instance->controller));
    if (!instance->processor || !instance->controller) return nullptr;
    // The handler is installed before processing starts, so restartComponent calls made later (for
    // example by setComponentState) reach it.
    if (handler) instance->controller->setComponentHandler(handler);
    // Realtime mode, 32-bit samples, at most 1024 samples per block, 48 kHz.
    ProcessSetup setup{kRealtime, kSample32, 1024, 48000.0};
    if (instance->processor->setupProcessing(setup) != kResultOk) return nullptr;
    // Input bus 1 is the side chain, as the bus test shows. It is activated here, before
    // setActive, so every process call carries both input buses.
    instance->component->activateBus(kAudio, kInput, 1, 1);
    instance->component->setActive(1);
    // setActive comes before setProcessing; the instance is ready for process calls only after
    // both.
    instance->processor->setProcessing(1);
    return instance;
}

// The host identifier of the parameter with that title.
ParamID idOf(IEditController& controller, const std::string& title) {
    // A linear search by displayed title. A missing title records a non-fatal failure and returns
    // 0, so the test goes on with an identifier that matches no parameter.
    for (int32_t i = 0; i < controller.getParameterCount(); ++i) {
        ParameterInfo info{};
        controller.getParameterInfo(i, info);
        if (text(info.title) == title) return info.id;
    }
    ADD_FAILURE() << "no parameter " << title;
    return 0;
}

// Buffers and the process data over them: stereo in, stereo side chain, stereo out.
struct Block {
    explicit Block(int samples) : in(samples, 0.0f), side(samples, 0.0f), outL(samples), outR(samples) {
        // The main input is a sine of amplitude 0.5. The side chain stays silent, and both main
        // channels read the same buffer.
        for (int i = 0; i < samples; ++i) in[i] = 0.5f * std::sin(0.05f * i);
        inputs[0].numChannels = 2;
        inputs[0].channelBuffers32 = inPointers;
        inputs[1].numChannels = 2;
        inputs[1].channelBuffers32 = sidePointers;
        output.numChannels = 2;
        output.channelBuffers32 = outPointers;
        // Positional fields: realtime, 32-bit, the block length, two input buses, one output bus,
        // then input changes, output changes, input events, no output events, and the context.
        data = {kRealtime, kSample32, samples, 2, 1, inputs, &output, &changes, &outChanges, &events, nullptr, &context};
        // Only tempo and musical project time are flagged valid. With the context zeroed, the
        // musical position is 0.
        context.state = ProcessContext::kTempoValid | ProcessContext::kProjectTimeMusicValid;
        context.tempo = 120.0;
        context.sampleRate = 48000.0;
    }
    std::vector<float> in, side, outL, outR;
    // These pointer arrays are declared after the vectors, so they are initialised once the
    // vectors already own their storage. A Block must stay where it is built, because data points
    // into its own members.
    float* inPointers[2] = {in.data(), in.data()};
    float* sidePointers[2] = {side.data(), side.data()};
    float* outPointers[2] = {outL.data(), outR.data()};
    AudioBusBuffers inputs[2]{};
    AudioBusBuffers output{};
    ParameterChanges changes, outChanges;
    EventList events;
    ProcessContext context{};
    // Filled in the constructor body, once every buffer and pointer array above exists.
    ProcessData data{};
};

}  // namespace

TEST(Vst3Module, ExportsTheEntryPointsAndDescribesOneAudioEffect) {
    ASSERT_NE(module().factory(), nullptr) << module().error();
    IPluginFactory* factory = module().factory();
    PFactoryInfo factoryInfo{};
    ASSERT_EQ(factory->getFactoryInfo(&factoryInfo), kResultOk);
    // The vendor string comes from the factory information, and the class information below must
    // match it.
    EXPECT_STREQ(factoryInfo.vendor, "Brixholde");
    ASSERT_EQ(factory->countClasses(), 1);

    IPluginFactory3* factory3 = nullptr;
    ASSERT_EQ(factory->queryInterface(IPluginFactory3::iid.bytes, reinterpret_cast<void**>(&factory3)), kResultOk);
    PClassInfo2 info2{};
    PClassInfoW infoW{};
    ASSERT_EQ(factory3->getClassInfo2(0, &info2), kResultOk);
    ASSERT_EQ(factory3->getClassInfoUnicode(0, &infoW), kResultOk);
    factory3->release();
    EXPECT_STREQ(info2.category, "Audio Module Class");
    EXPECT_STREQ(info2.name, "Lorimane 2");
    EXPECT_STREQ(info2.subCategories, "Fx|Delay");
    EXPECT_STREQ(info2.vendor, "Brixholde");
    EXPECT_STREQ(info2.version, "2.2.3");
    EXPECT_EQ(vst3text::fromUtf16(infoW.name, 64), "Lorimane 2");
    // The ASCII and UTF-16 descriptions must name the same class identifier.
    EXPECT_EQ(0, std::memcmp(info2.cid, infoW.cid, 16));
    EXPECT_EQ(factory3->getClassInfo2(1, &info2), kInvalidArgument);

    // Another class identifier is refused, and leaves no object behind.
    void* object = reinterpret_cast<void*>(1);
    TUID other{};
    EXPECT_NE(factory->createInstance(other, IComponent::iid.bytes, &object), kResultOk);
    EXPECT_EQ(object, nullptr);
}

TEST(Vst3Plugin, OffersStereoBusesASideChainAndAnEventInput) {
    auto instance = makeInstance();
    ASSERT_TRUE(instance);
    IComponent& c = *instance->component;
    TUID controllerClass;
    // kResultFalse means no separate controller class exists, which is why makeInstance queries
    // IEditController on the component.
    EXPECT_EQ(c.getControllerClassId(controllerClass), kResultFalse);  // the component is its controller
    ASSERT_EQ(c.getBusCount(kAudio, kInput), 2);
    ASSERT_EQ(c.getBusCount(kAudio, kOutput), 1);
    ASSERT_EQ(c.getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(c.getBusCount(kEvent, kOutput), 0);
    struct Case {
        int32_t type, direction, index;
        const char* name;
        int32_t busType, channels;
    };
    // The event input reports 16 channels, one per MIDI channel.
    for (Case k : {Case{kAudio, kInput, 0, "Input", kMain, 2}, Case{kAudio, kInput, 1, "Side Chain", kAux, 2},
                   Case{kAudio, kOutput, 0, "Output", kMain, 2}, Case{kEvent, kInput, 0, "MIDI Input", kMain, 16}}) {
        BusInfo bus{};
        ASSERT_EQ(c.getBusInfo(k.type, k.direction, k.index, bus), kResultOk) << k.name;
        EXPECT_EQ(text(bus.name), k.name);
        EXPECT_EQ(bus.busType, k.busType) << k.name;
        EXPECT_EQ(bus.channelCount, k.channels) << k.name;
    }
    BusInfo bus{};
    EXPECT_EQ(c.getBusInfo(kAudio, kOutput, 1, bus), kInvalidArgument);
    IAudioProcessor& p = *instance->processor;
    SpeakerArrangement stereo[2] = {kStereo, kStereo}, mono = kSpeakerLeft;
    // Only stereo on both inputs and the output is accepted; mono is refused, and so are 64-bit
    // samples.
    EXPECT_EQ(p.setBusArrangements(stereo, 2, stereo, 1), kResultTrue);
    EXPECT_EQ(p.setBusArrangements(&mono, 1, &mono, 1), kResultFalse);
    EXPECT_EQ(p.canProcessSampleSize(kSample64), kResultFalse);
    EXPECT_EQ(p.getLatencySamples(), 0u);

    // A host that initialises and terminates the controller side as well leaves the component whole.
    ASSERT_EQ(instance->controller->initialize(nullptr), kResultOk);
    ASSERT_EQ(instance->controller->terminate(), kResultOk);
    EXPECT_GT(instance->controller->getParameterCount(), 0);
    Block block(64);
    EXPECT_EQ(p.process(block.data), kResultOk);
}

TEST(Vst3Plugin, AppliesParameterChangesAtTheirOffsetsWithoutAllocating) {
    constexpr int kSamples = 1024, kOffset = 300;
    auto reference = makeInstance(), changed = makeInstance();
    ASSERT_TRUE(reference && changed);
    IEditController& controller = *changed->controller;
    // Both instances start from the same defaults. Only the changed instance gets the dry change,
    // the bypass point and the note.
    ParamID wet = idOf(controller, "Wet Level"), dry = idOf(controller, "Dry Level");
    ParamID bypass = 0;
    for (int32_t i = 0; i < controller.getParameterCount(); ++i) {
        ParameterInfo info{};
        controller.getParameterInfo(i, info);
        if (info.flags & ParameterInfo::kIsBypass) bypass = info.id;
    }
    ASSERT_NE(bypass, 0u);
    double dryValue = controller.getParamNormalized(dry);
    // A dry level near zero would leave nothing to differ after the change, and the test would
    // prove nothing.
    ASSERT_GT(dryValue, 0.1);

    Block a(kSamples), b(kSamples);
    // Without the wet signal the output is the dry signal; the first block takes the values as set.
    for (Block* block : {&a, &b}) block->changes.add(wet, 0, 0.0);
    // One change in the middle of the block, and a bypass that stays off.
    b.changes.add(dry, kOffset, 0.0);
    b.changes.add(bypass, 10, 0.0);
    b.events.count = 1;
    b.events.events[0].type = Event::kNoteOnEvent;
    b.events.events[0].sampleOffset = 700;
    b.events.events[0].noteOn = {0, 60, 0.0f, 0.8f, 0, -1};
    {
        // The guard must record no allocation and no lock while the two process calls run.
        AudioThreadGuard guard;
        ASSERT_EQ(reference->processor->process(a.data), kResultOk);
        ASSERT_EQ(changed->processor->process(b.data), kResultOk);
        EXPECT_EQ(guard.allocations(), 0);
        EXPECT_EQ(guard.locks(), 0);
    }
    // Before the change's offset both instances have had identical input and settings, so their
    // samples must match exactly.
    for (int i = 0; i < kOffset; ++i) ASSERT_EQ(a.outL[i], b.outL[i]) << "sample " << i;
    int firstDifferent = -1;
    for (int i = kOffset; i < kSamples && firstDifferent < 0; ++i)
        if (a.outL[i] != b.outL[i]) firstDifferent = i;
    // firstDifferent stays -1 if the outputs never part, and this check then fails. The bound
    // below allows a ramp of under 16 samples before the change is heard.
    EXPECT_GE(firstDifferent, kOffset);
    EXPECT_LT(firstDifferent, kOffset + 16);
    // The change ends where it was going: no dry signal once its ramp is done.
    EXPECT_NEAR(controller.getParamNormalized(dry), 0.0, 1e-6);
    b.changes.clear();
    b.events.count = 0;
    // A second block with no new changes. With wet at 0 and dry ramped to 0, the last sample must
    // be silent.
    ASSERT_EQ(changed->processor->process(b.data), kResultOk);
    EXPECT_NEAR(b.outL[kSamples - 1], 0.0f, 1e-4f);

    // A side chain the host left without buffers reads as silence.
    {
        Block c(kSamples);
        // The side-chain bus keeps two channels but has no buffer pointers. Next it is left out
        // altogether by reducing numInputs to 1.
        c.inputs[1].channelBuffers32 = nullptr;
        AudioThreadGuard guard;
        EXPECT_EQ(changed->processor->process(c.data), kResultOk);
        c.data.numInputs = 1;
        EXPECT_EQ(changed->processor->process(c.data), kResultOk);
        EXPECT_EQ(guard.allocations(), 0);
    }
    // Any block length, flushes included, and changes past the block's end.
    for (int n : {0, 1, 17, 1024}) {
        Block c(kSamples);
        c.data.numSamples = n;
        c.changes.add(dry, n + 5, dryValue);
        AudioThreadGuard guard;
        ASSERT_EQ(changed->processor->process(c.data), kResultOk);
        EXPECT_EQ(guard.allocations(), 0) << n;
    }
    EXPECT_NEAR(controller.getParamNormalized(dry), dryValue, 1e-6);
}

TEST(Vst3Plugin, BypassFadesToTheDryInput) {
    auto instance = makeInstance();
    ASSERT_TRUE(instance);
    ParamID bypass = 0;
    for (int32_t i = 0; i < instance->controller->getParameterCount(); ++i) {
        ParameterInfo info{};
        instance->controller->getParameterInfo(i, info);
        if (info.flags & ParameterInfo::kIsBypass) bypass = info.id;
    }
    Block block(1024);
    // The block object is reused. Its input changes are cleared afterwards, so the bypass is sent
    // only once.
    block.changes.add(bypass, 0, 1.0);
    ASSERT_EQ(instance->processor->process(block.data), kResultOk);
    // 50 ms at 48 kHz: after 2400 samples the output is the input.
    for (int k = 0; k < 4; ++k) {
        block.changes.clear();
        ASSERT_EQ(instance->processor->process(block.data), kResultOk);
    }
    // ASSERT_FLOAT_EQ allows a few units in the last place, so the bypassed output must equal the
    // input, not just come near it.
    for (int i = 0; i < 1024; ++i) ASSERT_FLOAT_EQ(block.outL[i], block.in[i]) << i;
    EXPECT_EQ(instance->controller->getParamNormalized(bypass), 1.0);
}

TEST(Vst3Plugin, DescribesEveryParameterWithTextBothWays) {
    auto instance = makeInstance();
    ASSERT_TRUE(instance);
    IEditController& c = *instance->controller;
    std::set<ParamID> ids;
    int bypasses = 0, programs = 0, hidden = 0, lists = 0, checked = 0;
    for (int32_t i = 0; i < c.getParameterCount(); ++i) {
        ParameterInfo info{};
        ASSERT_EQ(c.getParameterInfo(i, info), kResultOk);
        // insert returns false for a repeated identifier, which names the parameter that reused
        // it.
        EXPECT_TRUE(ids.insert(info.id).second) << "id used twice: " << text(info.title);
        // Every identifier must stay below 0x80000000.
        EXPECT_LT(info.id, 0x80000000u);
        EXPECT_FALSE(text(info.title).empty());
        bypasses += (info.flags & ParameterInfo::kIsBypass) != 0;
        programs += (info.flags & ParameterInfo::kIsProgramChange) != 0;
        hidden += (info.flags & ParameterInfo::kIsHidden) != 0;
        // Bypass, program and hidden entries are counted but get no text round trip.
        if (info.flags & (ParameterInfo::kIsBypass | ParameterInfo::kIsProgramChange | ParameterInfo::kIsHidden))
            continue;
        lists += (info.flags & ParameterInfo::kIsList) != 0;
        // The text of the current value reads back as the same value.
        double value = c.getParamNormalized(info.id);
        String128 shown{};
        ASSERT_EQ(c.getParamStringByValue(info.id, value, shown), kResultOk);
        ParamValue back = -1.0;
        ASSERT_EQ(c.getParamValueByString(info.id, shown, back), kResultOk) << text(info.title) << ": " << text(shown);
        String128 again{};
        c.getParamStringByValue(info.id, back, again);
        // The strings are compared, not the values, because text can round a value; what shows
        // must still read back to the same text.
        EXPECT_EQ(text(again), text(shown)) << text(info.title);
        if (info.stepCount > 0) {
            // A selector's every step is one of its values.
            EXPECT_EQ(c.normalizedParamToPlain(info.id, 1.0) - c.normalizedParamToPlain(info.id, 0.0), info.stepCount)
                << text(info.title);
        }
        ++checked;
    }
    EXPECT_EQ(bypasses, 1);
    EXPECT_EQ(programs, 1);
    EXPECT_EQ(hidden, 16 * 130);  // one per MIDI controller of each channel
    EXPECT_GT(lists, 0);
    EXPECT_GT(checked, 100);
    // Texts that are no value of the parameter are refused.
    ParamID time = idOf(c, "Delay L Time");
    std::u16string nonsense = u"no time at all";
    ParamValue v = 0.5;
    EXPECT_NE(c.getParamValueByString(time, nonsense.data(), v), kResultOk);
    // An unknown identifier gives kInvalidArgument in particular, while bad text for a known one
    // only has to be something other than kResultOk.
    EXPECT_EQ(c.getParamValueByString(0x7FFFFFFF, nonsense.data(), v), kInvalidArgument);
}

TEST(Vst3Plugin, StateRoundTripsByteForByteAndRefusesWhatItCannotRead) {
    Handler handler;
    // Only the second instance has a handler, because it is the one whose state is restored and
    // whose restart request is checked.
    auto first = makeInstance(), second = makeInstance(&handler);
    ASSERT_TRUE(first && second);
    // A new instance's state holds the values exactly as the LV2 state and the preset files do.
    {
        MemoryStream fresh;
        ASSERT_EQ(first->component->getState(&fresh), kResultOk);
        Vst3StateStream::State state;
        ASSERT_TRUE(Vst3StateStream::decode(fresh.data, state));
        auto plugin = makeProductPlugin();
        // A new instance's state must carry the same values bytes as a freshly made product
        // plug-in's state chunk, and the same preset name.
        EXPECT_EQ(state.values, PluginStateChunk(*plugin).values());
        EXPECT_EQ(state.presetName, plugin->presetState().record().name);
    }
    ParamID time = idOf(*first->controller, "Delay L Time");
    ASSERT_EQ(first->controller->setParamNormalized(time, 0.3125), kResultOk);
    MemoryStream saved;
    ASSERT_EQ(first->component->getState(&saved), kResultOk);
    ASSERT_GT(saved.data.size(), 100u);
    // The container starts with the four magic bytes that decode checks.
    EXPECT_EQ(saved.data.substr(0, 4), "LMV3");

    // getState left the stream at its end. The position is reset so that setState, and
    // setComponentState after it, each read from the first byte.
    saved.position = 0;
    ASSERT_EQ(second->component->setState(&saved), kResultOk);
    saved.position = 0;
    EXPECT_EQ(second->controller->setComponentState(&saved), kResultOk);
    EXPECT_NEAR(second->controller->getParamNormalized(time), first->controller->getParamNormalized(time), 1e-6);
    // restarts collects every flag the plug-in has requested, so this checks that parameter values
    // changed was asked for at some point.
    EXPECT_TRUE(handler.restarts & IComponentHandler::kParamValuesChanged);
    MemoryStream again;
    ASSERT_EQ(second->component->getState(&again), kResultOk);
    // Saving right after loading must reproduce the stream byte for byte.
    EXPECT_EQ(again.data, saved.data);

    // Damaged states change nothing.
    double before = second->controller->getParamNormalized(time);
    std::string newer = saved.data;
    newer[4] = 9;  // a container version from the future
    // Empty, magic only, cut in half, a newer version, and wrong magic: each must be refused as a
    // whole.
    for (const std::string& bytes : {std::string(), std::string("LMV3"), saved.data.substr(0, saved.data.size() / 2),
                                     newer, std::string(saved.data).replace(0, 4, "XXXX")}) {
        MemoryStream bad;
        bad.data = bytes;
        EXPECT_EQ(second->component->setState(&bad), kResultFalse) << bytes.size();
        // Exact equality: a refused state may not touch the value at all.
        EXPECT_EQ(second->controller->getParamNormalized(time), before);
    }
}

TEST(Vst3Plugin, ListsThePresetsAsProgramsAndLoadsThemOffTheAudioThread) {
    auto instance = makeInstance();
    ASSERT_TRUE(instance);
    IUnitInfo* units = nullptr;
    ASSERT_EQ(instance->component->queryInterface(IUnitInfo::iid.bytes, reinterpret_cast<void**>(&units)), kResultOk);
    ASSERT_EQ(units->getProgramListCount(), 1);
    ProgramListInfo list{};
    ASSERT_EQ(units->getProgramListInfo(0, list), kResultOk);
    ASSERT_GT(list.programCount, 10);
    UnitInfo root{};
    ASSERT_EQ(units->getUnitInfo(0, root), kResultOk);
    EXPECT_EQ(root.programListId, list.id);
    std::vector<std::string> names;
    for (int32_t k = 0; k < list.programCount; ++k) {
        String128 name{};
        ASSERT_EQ(units->getProgramName(list.id, k, name), kResultOk);
        names.push_back(text(name));
    }
    units->release();

    IEditController& c = *instance->controller;
    ParamID program = 0;
    ParameterInfo info{};
    for (int32_t i = 0; i < c.getParameterCount(); ++i) {
        c.getParameterInfo(i, info);
        if (info.flags & ParameterInfo::kIsProgramChange) break;
    }
    program = info.id;
    // With stepCount = programCount − 1, normalized k / stepCount selects program k. For example,
    // with 21 programs, program 10 is 0.5.
    ASSERT_EQ(info.stepCount, list.programCount - 1);
    EXPECT_EQ(info.unitId, root.id);

    // The host selects a program in a block: the preset loads on the instance's own thread, and
    // the changed parameters come back to the host as output changes of a later block.
    auto select = [&](int target) {
        double value = static_cast<double>(target) / info.stepCount;
        Block block(256);
        block.changes.add(program, 0, value);
        {
            AudioThreadGuard guard;
            EXPECT_EQ(instance->processor->process(block.data), kResultOk);
            EXPECT_EQ(guard.allocations(), 0);
        }
        // The preset loads on another thread, so this polls for up to 200 × 10 ms for the
        // controller to show the selected value.
        for (int wait = 0; wait < 200 && std::fabs(c.getParamNormalized(program) - value) > 1e-9; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_NEAR(c.getParamNormalized(program), value, 1e-9);
        block.changes.clear();
        block.outChanges.clear();
        // The reports follow within a block or two of the load.
        for (int k = 0; k < 100 && !block.outChanges.find(program); ++k) {
            AudioThreadGuard guard;
            EXPECT_EQ(instance->processor->process(block.data), kResultOk);
            EXPECT_EQ(guard.allocations(), 0);
            if (!block.outChanges.find(program)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Returns a copy of the output changes, made outside the process call, so the block can go
        // out of scope.
        return block.outChanges;
    };
    int target = list.programCount / 2;
    String128 shown{};
    // The program parameter's text for a value must be that program's name from the program list.
    c.getParamStringByValue(program, static_cast<double>(target) / info.stepCount, shown);
    EXPECT_EQ(text(shown), names[std::size_t(target)]);
    // The first program change of the process: nothing may be set up lazily on the audio thread.
    select(target);
    ParameterChanges reported = select(target + 1);
    EXPECT_GT(reported.count, 0);
    ASSERT_NE(reported.find(program), nullptr);  // the host's program selector follows
    // The first reported point carries the newly selected program's normalized value.
    EXPECT_NEAR(reported.find(program)->points[0].second, static_cast<double>(target + 1) / info.stepCount, 1e-9);
    ParamID time = idOf(c, "Delay L Time");
    // The delay time is reported only if the preset changed it. When it is reported, the value
    // must match what the controller now holds.
    if (const ValueQueue* q = reported.find(time)) {
        EXPECT_NEAR(q->points[0].second, c.getParamNormalized(time), 1e-6);
    }
}

TEST(Vst3Plugin, MapsEveryMidiControllerToAParameterThatReachesTheMidiInput) {
    auto instance = makeInstance();
    ASSERT_TRUE(instance);
    IMidiMapping* mapping = nullptr;
    ASSERT_EQ(instance->component->queryInterface(IMidiMapping::iid.bytes, reinterpret_cast<void**>(&mapping)),
              kResultOk);
    std::set<ParamID> ids;
    for (int16_t channel = 0; channel < 16; ++channel)
        for (int cc : {0, 7, 127, int(kAfterTouch), int(kPitchBend)}) {
            ParamID id = 0;
            ASSERT_EQ(mapping->getMidiControllerAssignment(0, channel, CtrlNumber(cc), id), kResultTrue);
            EXPECT_TRUE(ids.insert(id).second);
        }
    ParamID id = 0;
    // Event bus 1 and channel 16 do not exist, so both assignments are refused.
    EXPECT_EQ(mapping->getMidiControllerAssignment(1, 0, 7, id), kResultFalse);
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 16, 7, id), kResultFalse);
    ASSERT_EQ(mapping->getMidiControllerAssignment(0, 0, 7, id), kResultTrue);
    mapping->release();
}

TEST(Vst3Plugin, AControllerInTheMapFileMovesItsParameterAndTheHostHearsOfIt) {
    // The map file lies in the test's home; an instance of the product in this program finds it.
    std::string path;
    {
        auto probe = makeProductPlugin();
        // The path is read only after a product plug-in exists in this program.
        path = PersistenceGlobals::instance()->controllerMapPath();
    }
    std::string wetName = "Wet Level";
    int wetIndex = -1;
    {
        auto probe = makeProductPlugin();
        for (int i = 0; i < probe->getParameterCount(); ++i)
            if (probe->getParameter(i)->name() == wetName) wetIndex = i;
    }
    ASSERT_GE(wetIndex, 0);
    MidiControllerMap file;
    // Maps controller 20 to the parameter index of "Wet Level". The file is saved before any
    // instance exists, so the plug-in's first instance reads it.
    file.assignController(20, wetIndex);
    ASSERT_TRUE(file.save(path));

    auto instance = makeInstance();  // the plug-in's first instance reads the map
    ASSERT_TRUE(instance);
    IMidiMapping* mapping = nullptr;
    instance->component->queryInterface(IMidiMapping::iid.bytes, reinterpret_cast<void**>(&mapping));
    ParamID controller = 0;
    ASSERT_EQ(mapping->getMidiControllerAssignment(0, 0, 20, controller), kResultTrue);
    mapping->release();
    ParamID wet = idOf(*instance->controller, wetName);

    Block block(128);
    // The controller moves at sample 40 to 64 / 127, the normalized value of a MIDI controller
    // value of 64.
    block.changes.add(controller, 40, 64.0 / 127.0);
    {
        AudioThreadGuard guard;
        ASSERT_EQ(instance->processor->process(block.data), kResultOk);
        EXPECT_EQ(guard.allocations(), 0);
        EXPECT_EQ(guard.locks(), 0);
    }
    EXPECT_NEAR(instance->controller->getParamNormalized(controller), 64.0 / 127.0, 1e-6);
    // The wet level has a looser tolerance than the controller parameter itself.
    EXPECT_NEAR(instance->controller->getParamNormalized(wet), 64.0 / 127.0, 1e-4);
    // The change was the plug-in's own: a later block reports it to the host.
    const ValueQueue* reported = nullptr;
    // The wet change did not come from the host, so it reaches the host only as an output change.
    // Later blocks are polled, with a sleep before each, for up to 100 blocks.
    for (int k = 0; k < 100 && !reported; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        block.changes.clear();
        block.outChanges.clear();
        ASSERT_EQ(instance->processor->process(block.data), kResultOk);
        reported = block.outChanges.find(wet);
    }
    ASSERT_NE(reported, nullptr);
    EXPECT_NEAR(reported->points[0].second, 64.0 / 127.0, 1e-4);
    // Removing the map file keeps its assignment from reaching later runs in the same home.
    std::filesystem::remove(path);
}
