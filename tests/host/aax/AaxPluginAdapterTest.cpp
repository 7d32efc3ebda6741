/*
 * Drives the AAX plug-in adapter through the test host and checks what the host sees: the
 * description of the three variants, the mirrored parameters, automation, chunks, input routing,
 * bypass, resets, transport, MIDI, threading and the floating-point register. The fixture installs
 * a factory that builds SmallEffect, a two-channel effect whose graph per channel is input, then a
 * reset-counting probe, then a gain stage. create() asks the host for an instance and picks up the
 * plug-in it built through SmallEffect::last. render() feeds constant levels per input and fails
 * the test on any allocation or lock inside the render call. AaxProductTest swaps the factory for
 * the product's own plug-in.
 */
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "AudioThreadGuard.h"
#include "FloatingPointRegister.h"
#include "framework/DefaultEventReceiver.h"
#include "framework/FloatParamPluginParameter.h"
#include "framework/IndexedPluginParameter.h"
#include "host/aax/AaxPluginAdapter.h"
#include "persistence/PersistenceGlobals.h"
#include "product/ProductPlugin.h"
#include "tools/aax-test-host/AaxTestHost.h"
#include "wave/VolumeFilter.h"

namespace {

// Counts resets of the graph.
class ResetProbe : public wave::Filter {
public:
    // Registering with the reset list is what lets a graph reset reach reset() below; the tests
    // read resets to see exactly when the adapter reset the graph.
    explicit ResetProbe(wave::Environment& env) : wave::Filter(env) { addToResetList(); }
    void filter(const float* in, SampleBuffer& out, int n, int) override {
        // Passes the input straight through, so the outputs show only the gain stage after it; a
        // null input reads as silence.
        for (int i = 0; i < n; ++i) out[i] = in ? in[i] : 0.0f;
    }
    // Only counts; the filter keeps no state that a reset would need to clear.
    void reset() override { ++resets; }
    int resets = 0;
};

// A small effect with a continuous gain, an indexed mode and a side chain mixed into the right
// channel, so that routing, automation and chunks can be observed at the outputs.
class SmallEffect : public GenericPlugin {
public:
    class Channel : public GenericPlugin::Channel {
    public:
        // Each channel is wired input, probe, volume; the members are constructed before this body
        // runs, so setInput and setOutputProducer point at live filters.
        Channel(GenericPlugin& p)
            : GenericPlugin::Channel(p), probe(p.environment()), volume(p.environment()) {
            probe.setInput(&input());
            volume.setInput(&probe);
            setOutputProducer(&volume);
        }
        ResetProbe probe;
        VolumeFilter volume;
    };

    // The order matters: the parameters are set up before initialize, the channels are built after
    // it, the one gain parameter is bound to every channel's gain, every parameter is then pushed
    // into the engine so the gain stage starts at the default 0.5, and only then is the reset
    // position marked.
    SmallEffect() : gain(this, "Gain"), mode(this, "Mode") {
        // Both logs get their room here, off the audio thread, so the pushes in noteOn and
        // transportChanged never reallocate and the allocation guard in render stays at zero.
        notes.reserve(64);
        positions.reserve(1 << 16);
        // Range 0 to 1 with default 0.5: a constant input of 1.0 leaves as 0.5, which the routing
        // and bypass tests rely on.
        gain.setRange(0.0f, 1.0f, 0.5f);
        // Indices 1 to 3 with default 2; the host mirror shows this as step 1 of three, with the
        // names One, Two, Three.
        mode.setIndexRange(1, 3, 2);
        mode.setItemNames("One,Two,Three");
        initialize("Lorimane");
        for (int i = 0; i < 2; ++i) {
            channels.push_back(std::make_unique<Channel>(*this));
            // A single parameter drives the gain source of both channels' volume filters.
            gain.bind(&channels.back()->volume.gainSource().value());
        }
        for (int i = 0; i < getParameterCount(); ++i)
            getParameter(i)->applyToEngine(getParameter(i)->value());
        environment().markResetPosition();
        // Every construction overwrites this, so create() must read it right after the host builds
        // an instance and before any other plug-in is made.
        last = this;
    }
    // Clearing in the body tears the filters down before any remaining member or the base is
    // destroyed.
    ~SmallEffect() override { channels.clear(); }
    // The same tag shows up as property 12 of every variant in the description test while the
    // product-id correction is on.
    std::string getChunkTag() const override { return "BLms"; }
    int getCategory() const override { return 3; }
    bool hasSideChain() const override { return true; }
    // The logs never grow on the audio thread.
    void noteOn(int note, float) override {
        // Notes past the reserved 64 are dropped rather than grown into.
        if (notes.size() < notes.capacity()) notes.push_back(note);
    }
    void transportChanged(double, double position) override {
        // When the log is full it starts over instead of growing, so the latest position is always
        // at the back.
        if (positions.size() == positions.capacity()) positions.clear();
        positions.push_back(position);
    }

    FloatParamPluginParameter gain;
    IndexedPluginParameter<int> mode;
    std::vector<std::unique_ptr<Channel>> channels;
    std::vector<int> notes;
    std::vector<double> positions;
    static inline SmallEffect* last = nullptr;
};

// Handed to the adapter as its factory; each call makes a fresh SmallEffect, which also updates
// SmallEffect::last.
std::unique_ptr<GenericPlugin> makeSmallEffect() {
    return std::make_unique<SmallEffect>();
}

class AaxAdapterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Describing builds a plug-in from the factory (a throwing factory makes
        // GetEffectDescriptions fail, see the start-up test), so the factory is set before the
        // host describes.
        AaxPluginAdapter::setPluginFactory(&makeSmallEffect);
        host = std::make_unique<AaxTestHost>(&GetEffectDescriptions);
        ASSERT_EQ(host->describe(), AAX_SUCCESS);
    }
    // variant indexes the descriptions: 0 is the stereo effect, 1 the AudioSuite one, 2 the
    // mono-to-stereo one.
    std::unique_ptr<AaxTestHost::Instance> create(size_t variant = 0) {
        std::string error;
        auto instance = host->createInstance(variant, 48000.0f, error);
        EXPECT_TRUE(instance) << error;
        plugin = SmallEffect::last;
        return instance;
    }
    // The instance's effect is the adapter itself, which is what the static_cast relies on.
    AaxPluginAdapter& adapter(AaxTestHost::Instance& i) { return static_cast<AaxPluginAdapter&>(i.effect()); }

    // Renders n samples of constant inputs (main left, main right, side chain); answers the outputs.
    std::vector<std::vector<float>> render(AaxTestHost::Instance& i, int n,
                                           std::vector<float> levels = {1.0f, 0.5f, 0.25f}) {
        // One input vector per host input, filled from levels in order; the mono variant has two
        // inputs and so uses only 1.0 and 0.5.
        std::vector<std::vector<float>> in(i.inputChannels()), out(2, std::vector<float>(n));
        std::vector<const float*> ins;
        for (int c = 0; c < i.inputChannels(); ++c) {
            in[c].assign(n, levels[c]);
            ins.push_back(in[c].data());
        }
        float* outs[2] = {out[0].data(), out[1].data()};
        // The guard spans only the render call, so allocations made while building the input
        // vectors are not counted.
        AudioThreadGuard guard;
        i.render(ins.data(), outs, n);
        EXPECT_EQ(guard.allocations(), 0);
        EXPECT_EQ(guard.locks(), 0);
        return out;
    }

    std::unique_ptr<AaxTestHost> host;
    SmallEffect* plugin = nullptr;
};

// v starts at -1, the value the test expects for a property a variant does not carry.
AAX_CPropertyValue property(const AAX_CPropertyMap& map, int32_t id) {
    AAX_CPropertyValue v = -1;
    map.GetProperty(id, v);
    return v;
}

}  // namespace

TEST_F(AaxAdapterTest, DescribesThreeVariantsInOrderWithTheirIdentifiers) {
    const AAX_CCollection& c = host->collection();
    EXPECT_EQ(c.manufacturerName(), "Brixholde");
    EXPECT_EQ(c.packageNames(), (std::vector<std::string>{"Brixholde Lorimane 2", "Lorimane 2"}));
    EXPECT_EQ(c.packageVersion(), 2u);
    // Three variants: stereo native, AudioSuite and mono-to-stereo, in that order.
    ASSERT_EQ(c.effects().size(), 3u);

    struct Expected {
        const char* id;
        const char* pluginId;
        int32_t idProperty;
        AAX_CPropertyValue inputStem;
    };
    Expected expected[] = {
        {"com.brixholde.Lorimane.2.AAX", "BLms", AAX_eProperty_PlugInID_Native, AAX_eStemFormat_Stereo},
        {"com.brixholde.Lorimane.2.AAX.AS", "BLm5", AAX_eProperty_PlugInID_AudioSuite,
         AAX_eStemFormat_Stereo},
        {"com.brixholde.Lorimane.2.AAX.MonoToStereo", "BLm1", AAX_eProperty_PlugInID_Native,
         AAX_eStemFormat_Mono}};
    // Names, category and the package-level properties are the same for all three; only the id,
    // its property kind and the input stem differ.
    for (size_t i = 0; i < 3; ++i) {
        const auto& [id, effect] = c.effects()[i];
        EXPECT_EQ(id, expected[i].id);
        EXPECT_EQ(effect->names(), (std::vector<std::string>{"Brixholde Lorimane 2", "Lorimane 2"}));
        EXPECT_EQ(effect->categories(), 0x10u);
        EXPECT_EQ(property(*effect->properties(), 11), static_cast<AAX_CPropertyValue>(AAX_FourChar("Brix")));
        EXPECT_EQ(property(*effect->properties(), 12), static_cast<AAX_CPropertyValue>(AAX_FourChar("BLms")));
        EXPECT_EQ(property(*effect->properties(), 58), 0x7fffffff);
        const AAX_CComponentDescriptor& component = *effect->components().at(0);
        ASSERT_NE(component.field(5), nullptr);  // side chain
        const AAX_CPropertyMap& proc = component.processProcs().at(0).properties;
        // The per-variant plug-in id is read from the processing procedure, under the native or
        // AudioSuite id property the variant uses.
        EXPECT_EQ(
            property(proc, expected[i].idProperty),
            static_cast<AAX_CPropertyValue>(AAX_FourChar(expected[i].pluginId[0], expected[i].pluginId[1],
                                                         expected[i].pluginId[2], expected[i].pluginId[3])));
        EXPECT_EQ(property(proc, 51), expected[i].inputStem);
        EXPECT_EQ(property(proc, 52), AAX_eStemFormat_Stereo);
        // Property 108 is present only on the AudioSuite variant, index 1.
        EXPECT_EQ(property(proc, 108), i == 1 ? 1 : -1);
    }

    // Without the product-id correction each variant reports its own identifier.
    auto keep = create();
    GenericPlugin::sharedSettings()->correctDigiProductIds = false;
    AaxTestHost other(&GetEffectDescriptions);
    ASSERT_EQ(other.describe(), AAX_SUCCESS);
    // With the correction off, the mono-to-stereo variant reports BLm1 instead of the BLms the
    // first loop saw.
    EXPECT_EQ(property(*other.collection().effects()[2].second->properties(), 12),
              static_cast<AAX_CPropertyValue>(AAX_FourChar("BLm1")));
    GenericPlugin::sharedSettings()->correctDigiProductIds = true;
}

TEST_F(AaxAdapterTest, MirrorsEveryParameterAfterTheMasterBypass) {
    auto i = create();
    const AAX_CParameterManager& p = i->effect().parameters();
    // The master bypass plus the effect's two parameters.
    ASSERT_EQ(p.NumParameters(), 3);
    const AAX_IParameter& bypass = *p.GetParameter(0);
    EXPECT_EQ(bypass.Identifier(), "MasterBypassID");
    EXPECT_EQ(bypass.Name(), "Master Bypass");
    EXPECT_EQ(bypass.GetNumberOfSteps(), 2);
    std::string text;
    bypass.GetValueString(text);
    EXPECT_EQ(text, "bypass");

    const AAX_IParameter& gain = *p.GetParameter(1);
    EXPECT_EQ(gain.Identifier(), "0");
    // A continuous parameter is offered to the host with 36000 steps.
    EXPECT_EQ(gain.GetNumberOfSteps(), 36000);
    EXPECT_EQ(gain.GetType(), AAX_eParameterType_Continuous);
    EXPECT_DOUBLE_EQ(gain.GetValueAsDouble(), 0.5);

    const AAX_IParameter& mode = *p.GetParameter(2);
    EXPECT_EQ(mode.Identifier(), "1");
    EXPECT_EQ(mode.valueType(), AAX_IParameter::Long);
    EXPECT_EQ(mode.GetNumberOfSteps(), 3);
    EXPECT_EQ(mode.GetType(), AAX_eParameterType_Discrete);
    // The host's value for a discrete parameter is the offset from the minimum index, not a
    // normalized fraction.
    EXPECT_EQ(mode.GetValueAsDouble(), 1.0);  // index 2 is offset 1 from the minimum 1
    mode.GetValueString(text);
    EXPECT_EQ(text, "Two");
}

TEST_F(AaxAdapterTest, HostValuesWithinTheCurrentStepAreEchoesAndLeaveTheParameterAlone) {
    auto i = create();
    // 0.5 plus a fifth of one step out of 36000 falls within the step the gain already sits on, so
    // it counts as the host echoing the value back; EXPECT_EQ checks the gain stayed exactly 0.5.
    ASSERT_EQ(i->automate("0", 0.5 + 0.2 / 36000.0), AAX_SUCCESS);
    EXPECT_EQ(plugin->gain.value(), 0.5f);
    i->automate("0", 0.75);
    EXPECT_FLOAT_EQ(plugin->gain.value(), 0.75f);
    // Normalized 1.0 on the mode is the top index, 3.
    i->automate("1", 1.0);
    EXPECT_EQ(plugin->mode.value(), 3.0f);
    // The bypass and unknown identifiers only take the base behaviour.
    EXPECT_EQ(i->automate("MasterBypassID", 1.0), AAX_SUCCESS);
    EXPECT_FLOAT_EQ(plugin->gain.value(), 0.75f);
    // Identifiers are parameter indices as text; index 7 does not exist and a name is not an
    // index, so both are refused.
    EXPECT_EQ(i->automate("7", 0.3), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(i->automate("Volume", 0.3), AAX_ERROR_INVALID_PARAMETER_ID);
}

TEST_F(AaxAdapterTest, RefusesWhatItDoesNotKnowWithTheResultCodes) {
    auto i = create();
    AAX_CEffectParameters& e = i->effect();
    AAX_CTypeID id;
    // Only two chunks exist, indices 0 and 1; an index past them is refused and the id is set to
    // 0.
    EXPECT_EQ(e.GetChunkIDFromIndex(2, id), AAX_ERROR_INVALID_CHUNK_INDEX);
    EXPECT_EQ(id, 0u);
    uint32_t size;
    EXPECT_EQ(e.GetChunkSize(AAX_FourChar("xxxx"), size), AAX_ERROR_INVALID_CHUNK_ID);
    AAX_SPlugInChunk chunk;
    EXPECT_EQ(e.GetChunk(AAX_FourChar("xxxx"), chunk), AAX_ERROR_INVALID_CHUNK_ID);
    EXPECT_EQ(e.SetChunk(AAX_FourChar("xxxx"), chunk), AAX_ERROR_INVALID_CHUNK_ID);
    // The controls chunk must be sized first; its size is what GetChunk checks against.
    EXPECT_EQ(e.GetChunk(AaxPluginAdapter::kControlsChunk, chunk), AAX_ERROR_INCORRECT_CHUNK_SIZE);
    EXPECT_EQ(e.GetChunkSize(AaxPluginAdapter::kControlsChunk, size), AAX_SUCCESS);
    EXPECT_EQ(e.GetChunk(AaxPluginAdapter::kControlsChunk, chunk), AAX_SUCCESS);
    EXPECT_EQ(std::string(chunk.fName), "Complete Controls State");

    uint32_t written = 99;
    void* address = nullptr;
    // Custom data is answered only for id 0 with a size of 8 bytes, the size of the plug-in
    // pointer it hands back; any other request is refused with written set to 0.
    EXPECT_EQ(e.GetCustomData(1, 8, &address, written), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ(e.GetCustomData(0, 4, &address, written), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(e.GetCustomData(0, 8, &address, written), AAX_SUCCESS);
    EXPECT_EQ(written, 8u);
    EXPECT_EQ(address, static_cast<GenericPlugin*>(plugin));
}

TEST_F(AaxAdapterTest, ControlsChunkRestoresEveryParameterByPositionAndRendersIdentically) {
    auto first = create();
    first->automate("0", 0.3);
    first->automate("1", 0.0);
    AAX_Result r;
    // Two chunks: the controls chunk and the preset-name chunk.
    auto chunks = first->saveChunks(r);
    ASSERT_EQ(r, AAX_SUCCESS);
    ASSERT_EQ(chunks.size(), 2u);
    SmallEffect* original = plugin;
    // Both instances are reset before rendering so that the two renders start from the same graph
    // state and can be compared sample for sample.
    first->requestReset();
    auto a = render(*first, 3000);

    auto second = create();
    ASSERT_EQ(second->restoreChunks(chunks), AAX_SUCCESS);
    EXPECT_FLOAT_EQ(plugin->gain.value(), 0.3f);
    EXPECT_EQ(plugin->mode.value(), 1.0f);
    for (const AAX_SPlugInChunk& c : chunks) {
        bool equal = false;
        second->effect().CompareActiveChunk(c, equal);
        EXPECT_TRUE(equal) << AAX_FourCharText(c.fChunkID);
    }
    second->requestReset();
    auto b = render(*second, 3000);
    // Identical outputs, not merely close: the restored parameters drive the graph exactly as the
    // originals did.
    EXPECT_EQ(a, b);
    // A different plug-in object, so the values came through the chunks and not from shared state.
    EXPECT_NE(original, plugin);

    second->automate("0", 0.9);
    bool equal = true;
    // After the gain moves, the saved controls chunk no longer matches the live state.
    second->effect().CompareActiveChunk(chunks[0], equal);
    EXPECT_FALSE(equal);
}

TEST_F(AaxAdapterTest, MalformedChunksAreRefusedWithoutChangingAnything) {
    auto i = create();
    i->automate("0", 0.3);
    AAX_Result r;
    auto chunks = i->saveChunks(r);
    AAX_SPlugInChunk broken = chunks[0];
    broken.fData.resize(broken.fData.size() / 2);  // cut off in the middle of an entry
    i->automate("0", 0.8);
    // The refusal must come before any parameter is touched: the gain keeps the 0.8 set after
    // saving, not the 0.3 in the chunk.
    EXPECT_NE(i->effect().SetChunk(AaxPluginAdapter::kControlsChunk, broken), AAX_SUCCESS);
    EXPECT_FLOAT_EQ(plugin->gain.value(), 0.8f);
    broken.fData = {1, 2, 3};
    EXPECT_NE(i->effect().SetChunk(AaxPluginAdapter::kControlsChunk, broken), AAX_SUCCESS);
    EXPECT_FLOAT_EQ(plugin->gain.value(), 0.8f);
}

TEST_F(AaxAdapterTest, PresetNameChunkRenamesAndClearsThePathOfAnUnknownPreset) {
    auto i = create();
    plugin->presetState().setRecord({"Old", "/presets/Old.bxp"});
    AAX_SPlugInChunk chunk;
    chunk.fChunkID = AaxPluginAdapter::kPresetNameChunk;
    // The preset-name chunk is 124 bytes; the name is zero-padded, so the 14 characters need no
    // terminator of their own.
    chunk.fData.assign(124, 0);
    std::memcpy(chunk.fData.data(), "Somewhere Else", 14);
    ASSERT_EQ(i->effect().SetChunk(chunk.fChunkID, chunk), AAX_SUCCESS);
    EXPECT_EQ(plugin->presetState().record().name, "Somewhere Else");
    // The name matches no known preset, so the old preset's path is dropped rather than left
    // pointing at Old.bxp.
    EXPECT_EQ(plugin->presetState().record().path, "");

    // A name filling all 64 bytes without a terminator is cut at 63; a short chunk is read as far
    // as it goes.
    std::memset(chunk.fData.data(), 'x', 124);
    i->effect().SetChunk(chunk.fChunkID, chunk);
    EXPECT_EQ(plugin->presetState().record().name, std::string(63, 'x'));
    chunk.fData.assign({'A', 'b'});
    i->effect().SetChunk(chunk.fChunkID, chunk);
    EXPECT_EQ(plugin->presetState().record().name, "Ab");

    AAX_SPlugInChunk saved;
    ASSERT_EQ(i->effect().GetChunk(AaxPluginAdapter::kPresetNameChunk, saved), AAX_SUCCESS);
    // Whatever was set, GetChunk always answers the full 124 bytes.
    EXPECT_EQ(saved.fSize, 124);
    EXPECT_EQ(std::string(saved.fName), "Brixholde Preset Name");
    bool equal = false;
    i->effect().CompareActiveChunk(saved, equal);
    EXPECT_TRUE(equal);
}

TEST_F(AaxAdapterTest, RoutesInputsForEachVariant) {
    auto stereo = create(0);
    auto out = render(*stereo, 64);
    EXPECT_FLOAT_EQ(out[0][63], 0.5f);   // 1.0 × gain 0.5
    EXPECT_FLOAT_EQ(out[1][63], 0.25f);  // 0.5 × 0.5
    auto mono = create(2);
    ASSERT_EQ(mono->inputChannels(), 2);  // mono main input and the side chain
    out = render(*mono, 64);
    EXPECT_FLOAT_EQ(out[0][63], 0.5f);
    EXPECT_FLOAT_EQ(out[1][63], 0.5f);  // both channels from input 0

    // A side-chain index outside the host's inputs reads as silence instead of stray memory.
    stereo->setSideChainIndex(57);
    // No output is checked here: the run passing the allocation and lock guard without a crash is
    // the test.
    render(*stereo, 64);
}

TEST_F(AaxAdapterTest, MasterBypassFadesAndLeavingItResetsTheGraph) {
    auto i = create();
    // A first block lets the gain stage settle at 0.5 before the bypass starts.
    render(*i, 480);
    i->setMasterBypass(true);
    // The fade runs from the processed level 0.5 to the dry input 1.0 over 2400 samples.
    auto out = render(*i, 2400);  // 50 ms at 48 kHz
    EXPECT_NEAR(out[0][0], 0.5f, 1e-3);
    EXPECT_NEAR(out[0][2399], 1.0f, 1e-3);
    out = render(*i, 64);
    // Once the fade is over, the dry signal passes exactly.
    EXPECT_EQ(out[0][0], 1.0f);
    int resets = plugin->channels[0]->probe.resets;
    i->setMasterBypass(false);
    // Leaving the bypass resets the graph once, at the next block.
    render(*i, 64);
    EXPECT_EQ(plugin->channels[0]->probe.resets, resets + 1);
}

TEST_F(AaxAdapterTest, ResetRequestActsAtTheNextBlock) {
    auto i = create();
    render(*i, 64);
    int resets = plugin->channels[0]->probe.resets;
    i->requestReset();
    // A request alone resets nothing; the reset happens in the next render and only in that one.
    EXPECT_EQ(plugin->channels[0]->probe.resets, resets);
    render(*i, 64);
    EXPECT_EQ(plugin->channels[0]->probe.resets, resets + 1);
    render(*i, 64);
    EXPECT_EQ(plugin->channels[0]->probe.resets, resets + 1);
}

TEST_F(AaxAdapterTest, TransportArrivesInQuarterNotesWhateverTheMeter) {
    struct Case {
        int numerator, denominator, bars, beats;
        int64_t ticks;
        double quarters;
    };
    // Bars count from 0, beats from 1, and 960000 ticks make a quarter note. For 6/8 with bar 0,
    // beat 4 and 240000 ticks: three eighths are 1.5 quarters, plus 240000/960000 = 0.25, giving
    // 1.75; for 4/4 bar 2 beat 3: 8 + 2 = 10.
    for (Case c : {Case{4, 4, 2, 3, 0, 10.0}, Case{4, 4, 0, 1, 480000, 0.5}, Case{6, 8, 1, 1, 0, 3.0},
                   Case{6, 8, 0, 4, 240000, 1.75}, Case{3, 4, 1, 2, 0, 4.0}}) {
        auto i = create();
        i->setTransport(120.0, c.numerator, c.denominator, c.bars, c.beats, c.ticks);
        render(*i, 32);
        ASSERT_FALSE(plugin->positions.empty());
        EXPECT_NEAR(plugin->positions.back(), c.quarters, 1e-6) << c.numerator << "/" << c.denominator;
    }
    auto i = create();
    i->clearTransport();
    render(*i, 32);
    // Without transport information the plug-in is told position 0.
    EXPECT_EQ(plugin->positions.back(), 0.0);
}

TEST_F(AaxAdapterTest, MidiPacketsReachThePlugInAtTheirOffsets) {
    auto i = create();
    i->addMidi(0x90, 60, 100, 10);
    // The fifth argument is the packet length; a zero-length packet is skipped instead of being
    // read as a note.
    i->addMidi(0x90, 0, 0, 20, 0);  // empty packet: skipped
    i->addMidi(0x91, 62, 90, 30);
    render(*i, 64);
    // Note-ons on MIDI channels 1 and 2 both arrive, in order.
    EXPECT_EQ(plugin->notes, (std::vector<int>{60, 62}));
}

namespace {
// The product's own plug-in in the test host.
class AaxProductTest : public AaxAdapterTest {
protected:
    // Same host and helpers as the base fixture, but the factory builds the product's plug-in.
    void SetUp() override {
        AaxPluginAdapter::setPluginFactory(&makeProductPlugin);
        host = std::make_unique<AaxTestHost>(&GetEffectDescriptions);
        ASSERT_EQ(host->describe(), AAX_SUCCESS);
    }
    std::unique_ptr<AaxTestHost::Instance> createProduct() {
        std::string error;
        auto instance = host->createInstance(0, 48000.0f, error);
        EXPECT_TRUE(instance) << error;
        return instance;
    }
    // Answers -1 when no parameter has that name.
    static int indexOf(GenericPlugin& plugin, const std::string& name) {
        for (int i = 0; i < plugin.getParameterCount(); ++i)
            if (plugin.getParameter(i)->name() == name) return i;
        return -1;
    }
    // Waits for something another thread does; false when it did not happen within two seconds.
    template <typename F>
    static bool eventually(F done) {
        // 200 tries 10 ms apart; done() is asked once more after the last wait so a late change
        // still counts.
        for (int n = 0; n < 200 && !done(); ++n) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    }
};
}  // namespace

TEST_F(AaxProductTest, AControllerInTheMapFileMovesItsParameterAndTheHostHearsOfIt) {
    std::string path;
    int wet = -1, dry = -1;
    {
        auto probe = createProduct();
        GenericPlugin& plugin = *adapter(*probe).plugin();
        wet = indexOf(plugin, "Wet Level");
        dry = indexOf(plugin, "Dry Level");
        path = PersistenceGlobals::instance()->controllerMapPath();
    }
    ASSERT_GE(wet, 0);
    MidiControllerMap file;
    // Controller 20 drives the wet level.
    file.assignController(20, wet);
    ASSERT_TRUE(file.save(path));

    auto i = createProduct();
    GenericPlugin& plugin = *adapter(*i).plugin();
    AbstractPluginParameter& p = *plugin.getParameter(wet);
    // Controller 20 at value 0, five samples into the block, moves the wet level to its minimum.
    i->addMidi(0xB0, 20, 0, 5);
    render(*i, 64);
    EXPECT_FLOAT_EQ(p.value(), p.normalizedToPlain(0.0f));
    EXPECT_TRUE(plugin.presetState().modified());
    // The host's own parameter follows, reported from the host's idle call, outside the audio thread.
    AAX_IParameter* hosted = i->effect().parameters().GetParameterByID(std::to_string(wet));
    ASSERT_NE(hosted, nullptr);
    // The host's copy only moves in the idle call, not during render.
    i->idle();
    EXPECT_EQ(hosted->GetNormalizedValue(), 0.0);

    // Learning binds the next controller to the target, in the map every instance shares.
    auto* receiver = dynamic_cast<DefaultEventReceiver*>(&plugin.eventReceiver());
    ASSERT_NE(receiver, nullptr);
    receiver->channelReceiver().setLearnTarget(dry);
    // Status 0xB3 is a controller on MIDI channel 4; with dry as the learn target, controller 21
    // at 127 is bound to it and moves it to its maximum.
    i->addMidi(0xB3, 21, 127, 0);
    render(*i, 64);
    receiver->channelReceiver().setLearnTarget(-1);
    EXPECT_EQ(PersistenceGlobals::instance()->controllerMap().parameterFor(21), dry);
    EXPECT_FLOAT_EQ(plugin.getParameter(dry)->value(), plugin.getParameter(dry)->normalizedToPlain(1.0f));
    // The instance goes before the map file is removed.
    i.reset();
    std::filesystem::remove(path);
}

TEST_F(AaxProductTest, AProgramChangeLoadsItsPresetWithTheEditorClosed) {
    auto i = createProduct();
    GenericPlugin& plugin = *adapter(*i).plugin();
    ASSERT_NE(GenericPlugin::sharedSettings(), nullptr);
    // Program changes are off unless this shared setting is on; it is switched back at the end for
    // later tests.
    GenericPlugin::sharedSettings()->enableMidiProgramChanges = true;
    std::string before = plugin.presetState().record().name;
    // Program 2 in a two-byte packet.
    i->addMidi(0xC0, 2, 0, 0, 2);
    render(*i, 64);
    // The preset loads on another thread, so the test waits for the name to change instead of
    // checking right after render.
    EXPECT_TRUE(eventually([&] { return plugin.presetState().record().name != before; }))
        << "still " << before;
    GenericPlugin::sharedSettings()->enableMidiProgramChanges = false;
}

TEST_F(AaxAdapterTest, AutomationFromAHostThreadWhileAudioRuns) {
    auto i = create();
    std::atomic<bool> stop{false};
    // Bypass is switched every 100 rounds: on at multiples of 200, off at the other multiples of
    // 100.
    std::thread automation([&] {
        for (int n = 0; !stop.load(); ++n) {
            i->automate("0", (n % 1000) / 1000.0);
            i->automate("1", (n % 3) / 2.0);
            if (n % 100 == 0) i->setMasterBypass(n % 200 == 0);
        }
    });
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    int blocks = 0;
    while (std::chrono::steady_clock::now() < until) {
        auto out = render(*i, 128);
        ASSERT_TRUE(std::isfinite(out[0][127]));
        ++blocks;
    }
    stop = true;
    automation.join();
    // At least 100 blocks of 128 samples in 1.5 s, so audio was not starved by the automation
    // thread.
    EXPECT_GT(blocks, 100);
}

// A learned controller: 7 drives the gain.
struct GainOnController7 : AbstractChannelEventReceiver::ControllerMap {
    // Only controller 7 maps, to parameter 0, the gain; assign does nothing, so learning cannot
    // change the map.
    int parameterFor(int controller) const override { return controller == 7 ? 0 : -1; }
    void assign(int, int) override {}
};

TEST_F(AaxAdapterTest, LearnedControllerChangesReachTheHostFromItsIdleCallNotFromRender) {
    auto i = create();
    GainOnController7 map;
    auto& receiver = dynamic_cast<DefaultEventReceiver&>(plugin->eventReceiver()).channelReceiver();
    receiver.setControllerMap(&map);
    const AAX_IParameter& hostGain = *adapter(*i).parameters().GetParameterByID("0");
    // v runs 0, 9, 18 up to 126, fifteen values.
    for (int v = 0; v <= 127; v += 9) {
        i->addMidi(0xB0, 7, static_cast<uint8_t>(v), 0);
        // numberOfChanges counts the adapter's notifications to the host, so an increase during
        // render would mean the host was called from the audio thread.
        int64_t hostCalls = adapter(*i).numberOfChanges();
        render(*i, 64);  // fails on any allocation or lock inside the render call
        EXPECT_EQ(adapter(*i).numberOfChanges(), hostCalls) << "the host was called from the render call";
        i->idle();
        // The host's gain follows the controller as v/127, e.g. 9 gives about 0.0709.
        ASSERT_NEAR(hostGain.GetNormalizedValue(), v / 127.0, 1e-6) << v;
    }
    receiver.setControllerMap(nullptr);
}

// Editor, host and audio thread at once: the host automates the mode, the editor moves the gain and
// runs the idle call, the audio thread renders with a learned controller also moving the gain. Runs
// LORIMANE_STRESS_SECONDS (1 s unless set; the ThreadSanitizer run sets 10).
TEST_F(AaxAdapterTest, EditorHostAndAudioThreadsAtOnce) {
    auto i = create();
    GainOnController7 map;
    auto& receiver = dynamic_cast<DefaultEventReceiver&>(plugin->eventReceiver()).channelReceiver();
    receiver.setControllerMap(&map);
    // A variable that is not a number reads as 0 seconds and the loop below does not run.
    const char* seconds = std::getenv("LORIMANE_STRESS_SECONDS");
    auto until = std::chrono::steady_clock::now() +
                 std::chrono::milliseconds(seconds ? std::atoi(seconds) * 1000 : 1000);
    std::atomic<bool> stop{false};
    std::thread host([&] {
        // A fast automation lane; a host thread that never sleeps would fill every queue.
        for (int n = 0; !stop.load(); ++n) {
            // Cycles the mode through 0, 0.5 and 1.0, the indices 1, 2 and 3.
            i->automate("1", (n % 3) / 2.0);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    std::thread editor([&] {
        for (int n = 0; !stop.load(); ++n) {
            // The editor moves the gain through 0 to 0.99 while the controller moves it too.
            plugin->gain.setValue((n % 100) / 100.0f, 0);
            i->idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // Blocks of 64 samples at 48 kHz, in real time as a host plays them.
    int blocks = 0;
    for (auto next = std::chrono::steady_clock::now(); next < until;) {
        // The controller value follows the block count, wrapping at 128.
        i->addMidi(0xB0, 7, static_cast<uint8_t>(blocks % 128), 0);
        auto out = render(*i, 64);
        ASSERT_TRUE(std::isfinite(out[0][63]));
        ++blocks;
        // 1333 µs is about the length of 64 samples at 48 kHz.
        next += std::chrono::microseconds(1333);
        std::this_thread::sleep_until(next);
    }
    stop = true;
    host.join();
    editor.join();
    // One more idle call after all threads stop passes on any change still waiting for the host.
    i->idle();
    // The last word on the gain reached the host.
    EXPECT_NEAR(adapter(*i).parameters().GetParameterByID("0")->GetNormalizedValue(),
                plugin->gain.plainToNormalized(plugin->gain.value()), 1e-6);
    // Nothing the audio thread queued was dropped.
    EXPECT_EQ(plugin->droppedOnAudioThread(), 0);
    receiver.setControllerMap(nullptr);
}

TEST_F(AaxAdapterTest, AFailedStartUpIsAFailedEffectInitNotAnException) {
    // A factory that throws stands for a plug-in whose start-up fails.
    AaxPluginAdapter::setPluginFactory(
        []() -> std::unique_ptr<GenericPlugin> { throw std::runtime_error("resource missing"); });
    std::string error;
    EXPECT_EQ(host->createInstance(0, 48000.0f, error), nullptr);
    // The exception becomes a failed instance with an error text mentioning the failure.
    EXPECT_NE(error.find("failed"), std::string::npos);
    AAX_CCollection collection;
    // Describing builds a plug-in too, so it fails the same way.
    EXPECT_NE(GetEffectDescriptions(collection), AAX_SUCCESS);
}

// Every call the host makes into the adapter hands back the host's MXCSR exactly, status flags
// included, whatever rounding, denormal and flag bits the host had set: the product's plug-in.
TEST(AaxAdapterEntryPoints, EveryCallGivesTheHostItsFloatingPointRegisterBack) {
    AaxPluginAdapter::setPluginFactory(&makeProductPlugin);
    AaxTestHost host(&GetEffectDescriptions);
    ASSERT_EQ(host.describe(), AAX_SUCCESS);
    std::vector<float> in(256, 0.1f), outL(256), outR(256);
    const float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    // Each call runs under mxcsrAfter with the host's word and the register afterwards must equal
    // that word.
    for (unsigned word : {0x5F85u, 0x3FC2u, 0x9F90u}) {
        SCOPED_TRACE(::testing::Message() << std::hex << "host MXCSR 0x" << word);
        std::unique_ptr<AaxTestHost::Instance> i;
        std::string error;
        // The instance is created inside the measurement, so EffectInit is covered.
        EXPECT_EQ(mxcsrAfter(word, [&] { i = host.createInstance(0, 44100.0f, error); }), word)
            << "EffectInit";
        ASSERT_TRUE(i) << error;
        AAX_CEffectParameters& e = i->effect();
        EXPECT_EQ(
            mxcsrAfter(word,
                       [&] { e.UpdateParameterNormalizedValue("0", 0.37, AAX_eUpdateSource_Unspecified); }),
            word)
            << "UpdateParameterNormalizedValue";
        EXPECT_EQ(mxcsrAfter(word, [&] { i->render(inputs, outputs, 256); }), word) << "render";
        EXPECT_EQ(mxcsrAfter(word, [&] { e.TimerWakeup(); }), word) << "TimerWakeup";
        uint32_t size = 0;
        AAX_SPlugInChunk chunk;
        bool equal = false;
        EXPECT_EQ(mxcsrAfter(word,
                             [&] {
                                 // The controls chunk is sized before it is fetched, since
                                 // GetChunk checks against that size.
                                 e.GetChunkSize(AaxPluginAdapter::kControlsChunk, size);
                                 e.GetChunk(AaxPluginAdapter::kControlsChunk, chunk);
                             }),
                  word)
            << "GetChunk";
        EXPECT_EQ(mxcsrAfter(word, [&] { e.SetChunk(AaxPluginAdapter::kControlsChunk, chunk); }), word)
            << "SetChunk";
        EXPECT_EQ(mxcsrAfter(word, [&] { e.CompareActiveChunk(chunk, equal); }), word)
            << "CompareActiveChunk";
        // The chunk just set compares equal, so the round trip inside the measured calls worked.
        EXPECT_TRUE(equal);
        // Resetting the pointer covers uninitializing and destroying the instance.
        EXPECT_EQ(mxcsrAfter(word, [&] { i.reset(); }), word) << "Uninitialize and destruction";
    }
}

// The controls chunk has a single layout: a chunk whose parser version is any other (0, 6, 99) or
// whose bytes are not a controls chunk is refused before any parameter changes, as a preset file
// of an unknown version or tag is.
TEST_F(AaxAdapterTest, ControlsChunksOfAnUnknownVersionAreRefusedWithoutChangingAnything) {
    auto i = create();
    i->automate("0", 0.3);
    AAX_Result r;
    auto chunks = i->saveChunks(r);
    ASSERT_EQ(r, AAX_SUCCESS);
    i->automate("0", 0.8);
    // The version is a 32-bit value in bytes 4 to 7, written in the machine's byte order.
    for (int32_t version : {0, 6, 99}) {
        AAX_SPlugInChunk other = chunks[0];
        std::memcpy(other.fData.data() + 4, &version, 4);  // after the "BXcd" magic
        EXPECT_NE(i->effect().SetChunk(AaxPluginAdapter::kControlsChunk, other), AAX_SUCCESS) << version;
        EXPECT_FLOAT_EQ(plugin->gain.value(), 0.8f) << version;
    }
    AAX_SPlugInChunk foreign = chunks[0];
    // Replacing the magic with another tag makes the bytes no controls chunk at all.
    std::memcpy(foreign.fData.data(), "BLms", 4);
    EXPECT_NE(i->effect().SetChunk(AaxPluginAdapter::kControlsChunk, foreign), AAX_SUCCESS);
    EXPECT_FLOAT_EQ(plugin->gain.value(), 0.8f);
    // The untouched chunk still restores afterwards, so the refusals left the instance able to
    // load.
    ASSERT_EQ(i->effect().SetChunk(AaxPluginAdapter::kControlsChunk, chunks[0]), AAX_SUCCESS);
    EXPECT_FLOAT_EQ(plugin->gain.value(), 0.3f);
}
