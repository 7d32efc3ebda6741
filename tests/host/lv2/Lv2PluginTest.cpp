/*
 * Tests the LV2 side of the plug-in in two ways: directly through Lv2Plugin's entry points, fed by
 * small hosts built here (URID maps, worker schedulers, hand-built atom sequences), and through
 * external LV2 tools and lilv loading the built bundle. Together they check that only moved
 * control ports are applied, how event and time atoms become sample offsets and quarter notes,
 * that program changes reach a worker without allocating on the audio thread, what state and
 * presets save and restore, and that every entry point hands back the host's MXCSR. Each test sets
 * the plug-in factory before creating an instance, and turns shared settings it enabled back off
 * at its end. Tests that need programs that are not installed skip.
 */
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>
#include <xmmintrin.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "AudioThreadGuard.h"
#include "ExternalHosts.h"
#include "FloatingPointRegister.h"
#include "Lv2Bundle.h"
#include "Lv2TestHost.h"
#include "TemporaryFolder.h"
#include "host/lv2/Lv2Plugin.h"
#include "host/lv2/Lv2PortLayout.h"
#include "host/lv2/Lv2Turtle.h"
#include "persistence/ParameterCollection.h"
#include "persistence/PersistenceGlobals.h"
#include "persistence/PluginPresets.h"
#include "persistence/PresetManager.h"
#include "product/ProductPlugin.h"
#include "tools/lorimane-render/AudioFile.h"

namespace fs = std::filesystem;

namespace {

// `command -v` prints a full path for a program found on PATH, a bare word for a builtin or alias,
// and nothing when the name is unknown, so a '/' in the output means an installed program.
bool haveProgram(const char* name) {
    return run(std::string("command -v ") + name).find('/') != std::string::npos;
}

// Each test gets a folder of its own; env() prefixes shell commands with LV2_PATH so that lv2ls
// and lv2info search the built bundles.
class Lv2BundleTest : public ::testing::Test {
protected:
    std::string env() const { return std::string("LV2_PATH=") + LORIMANE_LV2_PATH + " "; }
    TemporaryFolder folder;
    // dir is declared after folder, so it binds to the path of a folder that has already been
    // constructed.
    const fs::path& dir = folder.path();
};

}  // namespace

// The cases cover trimming of outer spaces, a hyphen turning into an underscore, and a name that
// starts with a digit (or is empty) taking a "p_" prefix.
TEST(Lv2Turtle, SymbolsAreLowerCaseWordsJoinedByUnderscores) {
    struct Case {
        const char* name;
        const char* symbol;
    };
    for (Case c :
         {Case{"Delay L Time", "delay_l_time"}, Case{"Filter 1 Freq", "filter_1_freq"},
          Case{"Num Active Slots", "num_active_slots"}, Case{"Auto Mute Self-Osc", "auto_mute_self_osc"},
          Case{"  XLFO 2 Step 3 ", "xlfo_2_step_3"}, Case{"1st", "p_1st"}, Case{"", "p_"}})
        EXPECT_EQ(lv2turtle::symbolFor(c.name), c.symbol) << c.name;
}

// One instance is run at odd block lengths under the allocation and lock guard, and then a control
// port is moved and left still, to show which value wins.
TEST(Lv2Plugin, RunsAnyBlockLengthWithoutAllocatingAndAppliesOnlyMovedPorts) {
    UridMap urids;
    Lv2Plugin::setPluginFactory(&makeProductPlugin);
    std::string error;
    auto lv2 = Lv2Plugin::create(48000.0, urids.features, error);
    ASSERT_TRUE(lv2) << error;
    // The second instance, made without features, is discarded at once; only its creation is
    // checked.
    EXPECT_TRUE(Lv2Plugin::create(48000.0, nullptr, error));  // simple hosts pass no features
    // A sample rate of zero is refused at creation.
    EXPECT_FALSE(Lv2Plugin::create(0.0, urids.features, error));

    // The buffers hold 5000 frames so that the longest block run below (4999 frames) fits.
    std::vector<float> in(5000, 0.5f), side(5000, 0.0f), outL(5000), outR(5000);
    // The control port value stays 350 for every block until the test moves it at the end.
    float enabled = 1.0f, time = 350.0f;  // parameter 0 is "Delay L Time"; the port shows milliseconds
    lv2->connectPort(Lv2Plugin::kInputLeft, in.data());
    lv2->connectPort(Lv2Plugin::kInputRight, in.data());
    lv2->connectPort(Lv2Plugin::kSideChainLeft, side.data());
    lv2->connectPort(Lv2Plugin::kSideChainRight, nullptr);  // optional
    lv2->connectPort(Lv2Plugin::kOutputLeft, outL.data());
    lv2->connectPort(Lv2Plugin::kOutputRight, outR.data());
    lv2->connectPort(Lv2Plugin::kEnabled, &enabled);
    lv2->connectPort(Lv2Plugin::kFirstParameter, &time);
    // Without the wet signal the output is the dry input itself.
    for (int i = 0; i < lv2->plugin().getParameterCount(); ++i)
        if (lv2->plugin().getParameter(i)->name() == "Wet Level")
            lv2->plugin().getParameter(i)->setValue(0.0f, 0);
    // The wet level was set to 0 before activation, so only the dry path reaches the outputs.
    lv2->activate();
    {
        AudioThreadGuard guard;
        // A zero-length block, a one-frame block, an odd length and a long block; the guard counts
        // any allocation or lock taken inside these runs.
        for (uint32_t n : {0u, 1u, 127u, 4999u}) lv2->run(n);
        EXPECT_EQ(guard.allocations(), 0);
        EXPECT_EQ(guard.locks(), 0);
    }
    // Frame 4998 is the last frame the 4999-frame block wrote; with no wet signal it equals the
    // constant input of 0.5.
    EXPECT_FLOAT_EQ(outL[4998], 0.5f);

    // A change made inside the plug-in survives an unchanged port; a moved port wins.
    AbstractPluginParameter& p = *lv2->plugin().getParameter(0);
    // The parameter moves inside the plug-in while its port still reads 350, the same as the last
    // run, so the next run leaves it at 0.25.
    p.setValue(0.25f, 0);
    lv2->run(64);
    EXPECT_FLOAT_EQ(p.value(), 0.25f);
    // Once the port reads 500, it differs from what the last run saw, so it overrides the value
    // set inside the plug-in.
    time = 500.0f;
    lv2->run(64);
    // plainToDisplay turns the plain value into the milliseconds the port shows, so 500 ms comes
    // back within 0.01.
    EXPECT_NEAR(p.plainToDisplay(p.value()), 500.0f, 0.01f);
}

// Ports are compared in blocks: a moved port is applied wherever it sits (first, at a block edge,
// last), its neighbours are left alone, and a port the host disconnects stops counting. Hosts that
// keep the port values side by side (compared with vector loads) and hosts that keep each value in
// a record of its own (here every other float) both count.
namespace {
// Port k's value lives at storage[k * stride]: stride 1 packs the values side by side, and stride
// 2 leaves one unused float between neighbours.
void checkMovedPorts(std::size_t stride) {
    UridMap urids;
    Lv2Plugin::setPluginFactory(&makeProductPlugin);
    std::string error;
    auto lv2 = Lv2Plugin::create(48000.0, urids.features, error);
    ASSERT_TRUE(lv2) << error;
    GenericPlugin& plugin = lv2->plugin();
    // The parameter indices in port order: port kFirstParameter + k drives parameter
    // parameters[k].
    const std::vector<int> parameters = Lv2PortLayout(plugin).parameters();
    std::vector<float> storage(parameters.size() * stride);
    auto port = [&](std::size_t k) -> float& { return storage[k * stride]; };
    for (std::size_t k = 0; k < parameters.size(); ++k) {
        // Each port starts at the value its parameter already holds, so the first run moves
        // nothing and becomes the baseline.
        port(k) = Lv2Plugin::portValue(*plugin.getParameter(parameters[k]),
                                       plugin.getParameter(parameters[k])->value());
        lv2->connectPort(Lv2Plugin::kFirstParameter + uint32_t(k), &port(k));
    }
    std::vector<float> audio(64, 0.0f), outL(64), outR(64);
    for (uint32_t port : {Lv2Plugin::kInputLeft, Lv2Plugin::kInputRight})
        lv2->connectPort(port, audio.data());
    lv2->connectPort(Lv2Plugin::kOutputLeft, outL.data());
    lv2->connectPort(Lv2Plugin::kOutputRight, outR.data());
    lv2->activate();
    // This run takes the ports as they are; the values read into before come after it.
    lv2->run(64);

    std::vector<float> before(plugin.getParameterCount());
    for (int i = 0; i < plugin.getParameterCount(); ++i) before[i] = plugin.getParameter(i)->value();
    std::size_t last = parameters.size() - 1;
    std::vector<std::size_t> moved;
    // Ports to move: the first, 15 to 17 on and beside a block edge, and the last.
    for (std::size_t k : {std::size_t(0), std::size_t(15), std::size_t(16), std::size_t(17), last}) {
        AbstractPluginParameter& p = *plugin.getParameter(parameters[k]);
        // Flipping to the far end of the range makes the move as large as it can be, e.g. a value
        // of 0.3 targets 1.0 and a value of 0.8 targets 0.0.
        float target = p.value() < 0.5f ? 1.0f : 0.0f;
        float value = Lv2Plugin::portValue(p, target);
        // When the port value for the target equals the current one, the move is skipped and the
        // port is not counted as moved.
        if (value == port(k)) continue;  // a parameter with a single setting cannot move
        port(k) = value;
        moved.push_back(k);
    }
    // At least four of the five chosen ports must really move, or the block edge is left untested.
    ASSERT_GE(moved.size(), 4u);
    {
        AudioThreadGuard guard;
        lv2->run(64);
        EXPECT_EQ(guard.allocations(), 0);
    }
    // Every parameter is checked, not only the moved ones: a neighbour that changed fails as
    // surely as a moved port that did not.
    for (std::size_t k = 0; k < parameters.size(); ++k) {
        int i = parameters[k];
        bool shouldMove = std::find(moved.begin(), moved.end(), k) != moved.end();
        EXPECT_EQ(plugin.getParameter(i)->value() != before[i], shouldMove) << plugin.getParameter(i)->name();
    }

    // A disconnected port keeps the parameter where it is, whatever its old memory holds.
    float held = plugin.getParameter(parameters[last])->value();
    // After the disconnect, storage[last] is no longer the port's memory; writing a far value
    // there must leave the parameter exactly at held.
    lv2->connectPort(Lv2Plugin::kFirstParameter + uint32_t(last), nullptr);
    port(last) = Lv2Plugin::portValue(*plugin.getParameter(parameters[last]), held < 0.5f ? 1.0f : 0.0f);
    lv2->run(64);
    EXPECT_EQ(plugin.getParameter(parameters[last])->value(), held);
}
}  // namespace

TEST(Lv2Plugin, EveryMovedPortIsAppliedWhereverItSits) {
    // Both layouts are checked, each in a fresh instance made by checkMovedPorts.
    for (std::size_t stride : {1, 2}) {
        SCOPED_TRACE("values " + std::to_string(stride) + " floats apart");
        checkMovedPorts(stride);
    }
}

// Checks the installed bundle's Turtle with lv2_validate, then what lv2ls and lv2info report about
// ports, the X11 UI and the presets, then counts entries in presets.ttl directly.
TEST_F(Lv2BundleTest, ValidatesAndLoadsInLilv) {
    if (!haveProgram("lv2_validate") || !haveProgram("lv2info"))
        GTEST_SKIP() << "lilv-utils and sordi are not installed";
    std::string bundle = std::string(LORIMANE_LV2_PATH) + "/Lorimane.lv2";
    // All three Turtle files are validated together, so that links between the manifest, the
    // plug-in and the presets resolve.
    std::string validation = run("lv2_validate " + bundle + "/manifest.ttl " + bundle + "/lorimane.ttl " +
                                 bundle + "/presets.ttl");
    EXPECT_NE(validation.find("Found 0 errors"), std::string::npos) << validation;
    std::string list = run(env() + "lv2ls");
    EXPECT_NE(list.find(lv2turtle::kPluginUri), std::string::npos) << list;
    std::string info = run(env() + "lv2info " + lv2turtle::kPluginUri);
    EXPECT_EQ(info.find("error"), std::string::npos) << info;
    EXPECT_NE(info.find("Symbol:      enabled"), std::string::npos);
    EXPECT_NE(info.find("Symbol:      delay_l_time"), std::string::npos);
    // The editor is the plug-in's X11 UI, its library beside the plug-in's.
    EXPECT_NE(info.find(std::string(lv2turtle::kUiUri) +
                        "\n\t\t\tClass:  http://lv2plug.in/ns/extensions/ui#X11UI\n"
                        "\t\t\tBinary: file://" +
                        bundle + "/lorimane_ui.so"),
              std::string::npos)
        << info;
    EXPECT_TRUE(std::filesystem::exists(bundle + "/lorimane_ui.so"));
    // The factory presets are presets of the bundle.
    EXPECT_NE(info.find("Default Setting"), std::string::npos);
    EXPECT_NE(info.find("Rhythmic/Slapback"), std::string::npos);

    // Every preset carries its description, and every category is a bank hosts can group by.
    std::ifstream in(bundle + "/presets.ttl");
    std::string presets((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Counts every occurrence of a fragment; the search resumes one character after each hit.
    auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = presets.find(what); at != std::string::npos; at = presets.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_GE(count("a pset:Preset ;"), 60u);
    // Each preset has exactly one rdfs:comment, so the two counts must match.
    EXPECT_EQ(count("rdfs:comment "), count("a pset:Preset ;"));
    // Only the top preset stands outside a bank, so the bank links are one fewer than the presets.
    EXPECT_EQ(count("pset:bank <"), count("a pset:Preset ;") - 1);  // all but "Default Setting" at the top
    EXPECT_GE(count("a pset:Bank ;"), 8u);
    EXPECT_NE(presets.find("rdfs:label \"Rhythmic/Slapback\" ;\n    pset:bank <" +
                           lv2turtle::bankUri("Rhythmic") + "> ;\n    rdfs:comment \"One short echo"),
              std::string::npos);
}

// The same impulses go through lv2apply and through the renderer at the same settings; the samples
// must be bit-identical.
TEST_F(Lv2BundleTest, RendersThroughLv2applyLikeTheRenderer) {
    LORIMANE_SKIP_WITHOUT_EXTERNAL_HOSTS();
    if (!haveProgram("lv2apply")) GTEST_SKIP() << "lilv-utils is not installed";
    // Four channels: main left and right, side-chain left and right.
    AudioBuffer input;
    input.sampleRate = 48000;
    // Two main and two side-chain channels of 4800 silent frames, with one impulse on each main
    // channel.
    input.channels.assign(4, std::vector<float>(4800, 0.0f));
    input.channels[0][100] = 1.0f;
    input.channels[1][200] = -0.5f;
    std::string error;
    ASSERT_TRUE(writeAudioFile((dir / "in4.wav").string(), input, error));
    std::string out = (dir / "out.wav").string();
    // -6.0206 dB is 20·log10(0.5), half the amplitude; -180 dB puts the wet path far below
    // anything the checks can detect.
    std::string log = run(env() + "lv2apply -i " + (dir / "in4.wav").string() + " -o " + out +
                          " -c dry_level -6.0206 -c wet_level -180 " + lv2turtle::kPluginUri);
    AudioBuffer result;
    ASSERT_TRUE(readAudioFile(out, result, error)) << log << error;
    ASSERT_EQ(result.channels.size(), 2u);
    // Without the wet signal the output is the dry signal at half its level.
    EXPECT_NEAR(result.channels[0][100], 0.5f, 1e-5f);
    EXPECT_NEAR(result.channels[1][200], -0.25f, 1e-5f);

    // The same input and setting through the renderer gives the same samples.
    AudioBuffer stereo = input;
    // The renderer gets only the two main channels; the side-chain channels were silent anyway.
    stereo.channels.resize(2);
    ASSERT_TRUE(writeAudioFile((dir / "in2.wav").string(), stereo, error));
    std::string rendered = (dir / "rendered.wav").string();
    std::string renderLog =
        run(std::string(LORIMANE_RENDER) +
            " --tail 0 --bits 32f --set \"Dry Level=-6.0206 dB\" --set \"Wet Level=-180 dB\" " +
            (dir / "in2.wav").string() + " " + rendered);
    AudioBuffer reference;
    ASSERT_TRUE(readAudioFile(rendered, reference, error)) << renderLog;
    EXPECT_EQ(reference.channels, result.channels);
}

// An impulse at frame 100 must come out dry at frame 100 and once more exactly where the delay
// time puts it, at two sample rates.
TEST_F(Lv2BundleTest, Lv2applyPutsTheEchoWhereTheControlsSay) {
    LORIMANE_SKIP_WITHOUT_EXTERNAL_HOSTS();
    if (!haveProgram("lv2apply")) GTEST_SKIP() << "lilv-utils is not installed";
    struct Case {
        double rate;
        float delayMs;
    };
    for (Case c : {Case{48000, 400.0f}, Case{44100, 250.0f}}) {
        AudioBuffer input;
        input.sampleRate = c.rate;
        // 0.6 s of frames (28800 at 48 kHz, 26460 at 44.1 kHz) leaves room for echoes of up to 0.4
        // s after frame 100.
        input.channels.assign(4, std::vector<float>(static_cast<size_t>(c.rate * 0.6), 0.0f));
        input.channels[0][100] = 1.0f;
        std::string error, in = (dir / "impulse.wav").string(), out = (dir / "echo.wav").string();
        ASSERT_TRUE(writeAudioFile(in, input, error));
        // The default preset pans the delays apart: centred here, the echo reaches both channels.
        std::string log =
            run(env() + "lv2apply -i " + in + " -o " + out + " -c delay_l_time " + std::to_string(c.delayMs) +
                " -c delay_l_pan 0 -c filter_1_enabled 0 -c filter_2_enabled 0 " + lv2turtle::kPluginUri);
        AudioBuffer result;
        ASSERT_TRUE(readAudioFile(out, result, error)) << log << error;
        // For example 400 ms at 48 kHz is 19200 frames, so the echo lands at 19300; 250 ms at 44.1
        // kHz is 11025 frames, landing at 11125.
        size_t echo = 100 + static_cast<size_t>(std::lround(c.delayMs * c.rate / 1000.0));
        std::vector<size_t> heard;
        for (size_t i = 0; i < result.frames(); ++i)
            if (std::fabs(result.channels[0][i]) > 1e-4f) heard.push_back(i);
        // Only two samples may rise above 1e-4: the dry impulse and the single echo, with no
        // smearing around them.
        EXPECT_EQ(heard, (std::vector<size_t>{100, echo})) << c.rate;
        EXPECT_FLOAT_EQ(result.channels[0][echo], 1.0f);  // wet at 0 dB, no filter, no feedback
        EXPECT_FLOAT_EQ(result.channels[1][echo], 1.0f);  // a centred delay reaches both channels
    }
}

namespace {
// Records where notes land and the transport it is given.
class EventProbe : public GenericPlugin {
public:
    // Two channels, each one's output producer being its own input, so audio passes through
    // unchanged.
    EventProbe() {
        initialize("Lorimane");
        for (int i = 0; i < 2; ++i) {
            channels.push_back(std::make_unique<GenericPlugin::Channel>(*this));
            channels.back()->setOutputProducer(&channels.back()->input());
        }
        // Sixteen note slots are reserved so that noteOn, called while processing, never grows the
        // vector.
        notes.reserve(16);
    }
    // The channels are released here, inside this destructor, before the GenericPlugin base
    // destructor runs.
    ~EventProbe() override { channels.clear(); }
    std::string getChunkTag() const override { return "TEST"; }
    void noteOn(int note, float) override {
        // runningPosition() gives the note's sample offset within the block; notes beyond the
        // reserved 16 are dropped.
        if (notes.size() < notes.capacity()) notes.push_back({note, environment().runningPosition()});
    }
    void transportChanged(double tempo, double position) override {
        lastTempo = tempo;
        lastPosition = position;
    }
    std::vector<std::unique_ptr<GenericPlugin::Channel>> channels;
    std::vector<std::pair<int, int>> notes;
    double lastTempo = 0, lastPosition = -1;
};
}  // namespace

// A hand-built atom sequence carries a MIDI note, a time position and a tempo; the probe plug-in
// records what Lv2Plugin makes of them.
TEST(Lv2Plugin, MidiEventTimesBecomeSampleOffsetsAndTimePositionsQuarterNotes) {
    UridMap urids;
    Lv2Plugin::setPluginFactory(
        []() -> std::unique_ptr<GenericPlugin> { return std::make_unique<EventProbe>(); });
    std::string error;
    auto lv2 = Lv2Plugin::create(48000.0, urids.features, error);
    ASSERT_TRUE(lv2) << error;
    auto& probe = static_cast<EventProbe&>(lv2->plugin());
    auto id = [&](const char* uri) { return urids.map.map(urids.map.handle, uri); };

    // An atom sequence: a note-on at frame 10, then a time position of bar 1, beat 2 in 6/8 at 90 bpm.
    alignas(8) uint8_t buffer[1024] = {};
    auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(buffer);
    sequence->atom.type = id(LV2_ATOM__Sequence);
    // An empty sequence's size covers only its body header (unit and pad); append grows it by each
    // event.
    sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
    auto append = [&](int64_t frames, uint32_t type, const void* body, uint32_t size) {
        // The next event starts at the end of the sequence's contents: the 8-byte atom header plus
        // its current size.
        auto* event = reinterpret_cast<LV2_Atom_Event*>(buffer + sizeof(LV2_Atom) + sequence->atom.size);
        event->time.frames = frames;
        event->body.type = type;
        event->body.size = size;
        std::memcpy(event + 1, body, size);
        // Bodies are padded to 8 bytes, e.g. the 3-byte note adds 16 (frame time and atom header)
        // plus 8 = 24 bytes.
        sequence->atom.size += static_cast<uint32_t>(sizeof(LV2_Atom_Event) + ((size + 7) & ~7u));
    };
    const uint8_t note[3] = {0x90, 60, 100};
    append(10, id(LV2_MIDI__MidiEvent), note, 3);
    // One object property laid out as LV2 stores it: key, context, an atom header for a 4-byte
    // float, the float, and padding to 8 bytes.
    struct Property {
        uint32_t key, context;
        LV2_Atom value;
        float number;
        uint32_t pad;
    };
    // An object body (id 0, type time:Position) followed by four float properties, packed with no
    // gaps.
    struct Position {
        LV2_Atom_Object_Body body;
        Property properties[4];
    } position{{0, id(LV2_TIME__Position)},
               {{id(LV2_TIME__bar), 0, {4, id(LV2_ATOM__Float)}, 1.0f, 0},
                {id(LV2_TIME__barBeat), 0, {4, id(LV2_ATOM__Float)}, 2.0f, 0},
                {id(LV2_TIME__beatsPerBar), 0, {4, id(LV2_ATOM__Float)}, 6.0f, 0},
                {id(LV2_TIME__beatUnit), 0, {4, id(LV2_ATOM__Float)}, 8.0f, 0}}};
    // The position arrives at frame 20, after the note; the tempo follows as an object of its own
    // at frame 30.
    append(20, id(LV2_ATOM__Object), &position, sizeof position);
    struct Tempo {
        LV2_Atom_Object_Body body;
        Property tempo;
    } tempo{{0, id(LV2_TIME__Position)},
            {id(LV2_TIME__beatsPerMinute), 0, {4, id(LV2_ATOM__Float)}, 90.0f, 0}};
    append(30, id(LV2_ATOM__Object), &tempo, sizeof tempo);

    std::vector<float> in(64, 0.0f), out(64);
    for (uint32_t port : {Lv2Plugin::kInputLeft, Lv2Plugin::kInputRight}) lv2->connectPort(port, in.data());
    lv2->connectPort(Lv2Plugin::kOutputLeft, out.data());
    lv2->connectPort(Lv2Plugin::kOutputRight, out.data());
    // The sequence is the event input port; it is read during run.
    lv2->connectPort(Lv2Plugin::kEvents, buffer);
    lv2->activate();
    lv2->run(64);
    // The note-on's frame time of 10 reaches the plug-in as sample offset 10; its velocity is not
    // recorded.
    EXPECT_EQ(probe.notes, (std::vector<std::pair<int, int>>{{60, 10}}));
    EXPECT_DOUBLE_EQ(probe.lastTempo, 90.0);
    EXPECT_DOUBLE_EQ(probe.lastPosition, 4.0);  // (1 bar x 6 + 2) eighths = 4 quarter notes
}

// A program change in run only asks the host's worker; the preset changes when the worker's work()
// is served, outside run.
TEST(Lv2Plugin, AProgramChangeLoadsItsPresetInTheHostsWorkerThread) {
    UridMap urids;
    WorkerHost worker(urids);
    Lv2Plugin::setPluginFactory(&makeProductPlugin);
    std::string error;
    auto lv2 = Lv2Plugin::create(48000.0, worker.features, error);
    ASSERT_TRUE(lv2) << error;
    ASSERT_NE(GenericPlugin::sharedSettings(), nullptr);
    // The setting is shared, so the test turns it off again at its end.
    GenericPlugin::sharedSettings()->enableMidiProgramChanges = true;
    std::string before = lv2->plugin().presetState().record().name;

    alignas(8) uint8_t buffer[256] = {};
    // Status 0xC0 with data 2 is a program change to program 2 on MIDI channel 1.
    urids.oneMidiEvent(buffer, 0, {0xC0, 2});

    std::vector<float> in(64, 0.0f), out(64);
    for (uint32_t port : {Lv2Plugin::kInputLeft, Lv2Plugin::kInputRight}) lv2->connectPort(port, in.data());
    lv2->connectPort(Lv2Plugin::kOutputLeft, out.data());
    lv2->connectPort(Lv2Plugin::kOutputRight, out.data());
    lv2->connectPort(Lv2Plugin::kEvents, buffer);
    lv2->activate();
    {
        AudioThreadGuard guard;
        lv2->run(64);
        EXPECT_EQ(guard.allocations(), 0);
    }
    // Exactly one worker request comes from the one program change.
    EXPECT_EQ(worker.requests.load(), 1);
    EXPECT_EQ(lv2->plugin().presetState().record().name, before);  // nothing loaded on the audio thread
    EXPECT_EQ(lv2->work(), LV2_WORKER_SUCCESS);
    EXPECT_NE(lv2->plugin().presetState().record().name, before);
    GenericPlugin::sharedSettings()->enableMidiProgramChanges = false;
}

// A controller map file assigning CC 20 to "Wet Level" is written where the plug-in looks for it,
// and an instance created afterwards must follow that controller.
TEST(Lv2Plugin, AControllerInTheMapFileMovesItsParameter) {
    UridMap urids;
    Lv2Plugin::setPluginFactory(&makeProductPlugin);
    std::string error;
    std::string path;
    int wet = -1;
    {
        // This first instance only supplies the index of "Wet Level" and the map file's path; it
        // is destroyed at the end of the block.
        auto probe = Lv2Plugin::create(48000.0, urids.features, error);
        ASSERT_TRUE(probe) << error;
        for (int i = 0; i < probe->plugin().getParameterCount(); ++i)
            if (probe->plugin().getParameter(i)->name() == "Wet Level") wet = i;
        path = PersistenceGlobals::instance()->controllerMapPath();
    }
    ASSERT_GE(wet, 0);
    MidiControllerMap file;
    // Controller 20 drives the wet parameter found above.
    file.assignController(20, wet);
    ASSERT_TRUE(file.save(path));

    auto lv2 = Lv2Plugin::create(48000.0, urids.features, error);
    ASSERT_TRUE(lv2) << error;
    alignas(8) uint8_t buffer[256] = {};
    // Control change 20 with value 64 on MIDI channel 1, at frame 3 of the block.
    urids.oneMidiEvent(buffer, 3, {0xB0, 20, 64});

    std::vector<float> in(64, 0.0f), out(64);
    for (uint32_t port : {Lv2Plugin::kInputLeft, Lv2Plugin::kInputRight}) lv2->connectPort(port, in.data());
    lv2->connectPort(Lv2Plugin::kOutputLeft, out.data());
    lv2->connectPort(Lv2Plugin::kOutputRight, out.data());
    lv2->connectPort(Lv2Plugin::kEvents, buffer);
    lv2->activate();
    AbstractPluginParameter& p = *lv2->plugin().getParameter(wet);
    {
        AudioThreadGuard guard;
        lv2->run(64);
        EXPECT_EQ(guard.allocations(), 0);
        EXPECT_EQ(guard.locks(), 0);
    }
    // 64 / 127 ≈ 0.504 on the normalized scale, mapped to the parameter's plain range for
    // comparison.
    EXPECT_NEAR(p.value(), p.normalizedToPlain(64.0f / 127.0f), 1e-6f);
    EXPECT_TRUE(lv2->plugin().presetState().modified());
    // The instance is destroyed before the map file is removed.
    lv2.reset();
    std::filesystem::remove(path);
}

// The host's worker runs on its own thread while run() goes on processing, as hosts do; the
// ThreadSanitizer build checks that the two never touch the same data unsynchronised.
TEST(Lv2Plugin, ProgramChangesLoadInAWorkerThreadWhileRunGoesOn) {
    UridMap urids;
    WorkerHost worker(urids);
    Lv2Plugin::setPluginFactory(&makeProductPlugin);
    std::string error;
    auto lv2 = Lv2Plugin::create(48000.0, worker.features, error);
    ASSERT_TRUE(lv2) << error;
    GenericPlugin::sharedSettings()->enableMidiProgramChanges = true;
    PresetManager& presets = PersistenceGlobals::instance()->mainPresets();

    // One MIDI event at frame 0 (the zeroed buffer supplies its time); the loop writes its two
    // bytes and switches the event in and out through atom.size.
    alignas(8) uint8_t buffer[256] = {};
    auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(buffer);
    sequence->atom.type = urids.map.map(urids.map.handle, LV2_ATOM__Sequence);
    auto* event = reinterpret_cast<LV2_Atom_Event*>(sequence + 1);
    event->body.type = urids.map.map(urids.map.handle, LV2_MIDI__MidiEvent);
    event->body.size = 2;
    auto* bytes = reinterpret_cast<uint8_t*>(event + 1);
    std::vector<float> in(64, 0.1f), out(64), outRight(64);
    for (uint32_t port : {Lv2Plugin::kInputLeft, Lv2Plugin::kInputRight}) lv2->connectPort(port, in.data());
    lv2->connectPort(Lv2Plugin::kOutputLeft, out.data());
    lv2->connectPort(Lv2Plugin::kOutputRight, outRight.data());
    lv2->connectPort(Lv2Plugin::kEvents, buffer);
    lv2->activate();

    std::atomic<int> done{0};
    std::atomic<bool> stop{false};
    // Serves each new worker request once, in order, counting the finished ones in done, until
    // stop is set.
    std::thread host([&] {
        int served = 0;
        while (!stop.load()) {
            if (worker.requests.load() > served) {
                ++served;
                lv2->work();
                done.fetch_add(1);
            } else {
                std::this_thread::yield();
            }
        }
    });
    int loaded = 0;
    for (int program = 0; program < 8; ++program) {
        PresetEntry* entry = presets.byProgram(0, program);
        // Programs with no preset in bank 0 are skipped.
        if (!entry) continue;
        // A program change in this block, then blocks go on until the worker has loaded it.
        bytes[0] = 0xC0;
        bytes[1] = static_cast<uint8_t>(program);
        // Sequence body 8 bytes + event header 16 + the 2 MIDI bytes padded to 8 = 32 bytes: the
        // event is present for this block.
        sequence->atom.size = sizeof(LV2_Atom_Sequence_Body) + sizeof(LV2_Atom_Event) + 8;
        int before = done.load();
        lv2->run(64);
        // Back to an empty sequence, so the blocks that follow carry no program change.
        sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (done.load() == before && std::chrono::steady_clock::now() < until) lv2->run(64);
        for (int i = 0; i < 3; ++i) lv2->run(64);  // the batch is applied
        ASSERT_GT(done.load(), before) << "program " << program;
        EXPECT_EQ(lv2->plugin().presetState().record().name, entry->record().name) << program;
        ++loaded;
    }
    stop = true;
    host.join();
    // At least two programs must have had presets to switch between.
    EXPECT_GE(loaded, 2);
    // The audio kept flowing as finite samples throughout the loads.
    EXPECT_TRUE(std::isfinite(out[63]));
    GenericPlugin::sharedSettings()->enableMidiProgramChanges = false;
}

namespace {

// A host's worker as current jalv keeps it: an empty request is refused; the others are kept (in
// fixed storage: schedule_work runs on the audio thread) for the test to serve in order.
struct StrictWorkerHost {
    // The first of the URID map's features, then this host's schedule feature, then the null that
    // ends the list.
    explicit StrictWorkerHost(UridMap& urids) : features{urids.features[0], &feature, nullptr} {}
    struct Request {
        uint32_t size;
        uint8_t bytes[64];
    };
    Request requests[16] = {};
    std::atomic<int> count{0}, refused{0};
    // Refuses a request that is empty, lacks data, exceeds 64 bytes or finds all 16 slots taken;
    // otherwise copies it into the next slot.
    LV2_Worker_Schedule schedule{this, [](LV2_Worker_Schedule_Handle h, uint32_t size, const void* data) {
                                     auto* host = static_cast<StrictWorkerHost*>(h);
                                     int n = host->count.load();
                                     if (size == 0 || !data || size > sizeof(Request::bytes) || n == 16) {
                                         host->refused.fetch_add(1);
                                         return LV2_WORKER_ERR_UNKNOWN;
                                     }
                                     host->requests[n].size = size;
                                     std::memcpy(host->requests[n].bytes, data, size);
                                     // The count is stored only after the bytes are copied, so a
                                     // reader that sees the new count also sees the request's
                                     // bytes.
                                     host->count.store(n + 1);
                                     return LV2_WORKER_SUCCESS;
                                 }};
    LV2_Feature feature{LV2_WORKER__schedule, &schedule};
    const LV2_Feature* features[3];
};

// What the plug-in's state interface stores, by key.
struct SavedState {
    std::map<std::string, std::string> values;
    std::map<std::string, uint32_t> types;
    TestUrids* urids = nullptr;
    // Keys arrive as URIDs and are kept under their URIs; a key stored twice keeps its last value
    // and type.
    static LV2_State_Status store(LV2_State_Handle h, uint32_t key, const void* value, size_t size,
                                  uint32_t type, uint32_t) {
        auto* s = static_cast<SavedState*>(h);
        std::string uri = s->urids->unmap.unmap(s->urids->unmap.handle, key);
        s->values[uri] = std::string(static_cast<const char*>(value), size);
        s->types[uri] = type;
        return LV2_STATE_SUCCESS;
    }
    // A missing key gives an empty string; the text stops at the first NUL, so a stored terminator
    // is not part of the result.
    std::string text(const char* key) const {
        auto it = values.find(lv2turtle::stateKey(key));
        return it == values.end() ? std::string() : std::string(it->second.c_str());
    }
    // Reads a 4-byte value as an int32; a missing key or any other size gives -1.
    int flag(const char* key) const {
        auto it = values.find(lv2turtle::stateKey(key));
        if (it == values.end() || it->second.size() != 4) return -1;
        int32_t v;
        std::memcpy(&v, it->second.data(), 4);
        return v;
    }
};

// The bundle's plug-in instantiated through lilv as a host does, every port connected to buffers of
// its own and the controls at their lv2:default.
struct LilvHosted {
    LilvHosted(const Lv2Bundle& bundle, TestUrids& urids, const LV2_Feature* const* features = nullptr)
        : bundle(bundle), urids(urids) {
        // The features passed in replace the test map's own features when given.
        instance = lilv_plugin_instantiate(bundle.plugin(), 48000.0, features ? features : urids.features);
        if (!instance) return;
        const uint32_t ports = lilv_plugin_get_num_ports(bundle.plugin());
        values.assign(ports, 0.0f);
        // Only the defaults are asked for: each port's lv2:default goes into values, with min and
        // max skipped.
        lilv_plugin_get_port_ranges_float(bundle.plugin(), nullptr, nullptr, values.data());
        audio.assign(6, std::vector<float>(64, 0.0f));
        // Ports 0 to 5 get audio buffers, the event port gets events, and every other port reads
        // its control value from values[p].
        for (uint32_t p = 0; p < ports; ++p)
            lilv_instance_connect_port(instance, p,
                                       p < 6                     ? static_cast<void*>(audio[p].data())
                                       : p == Lv2Plugin::kEvents ? static_cast<void*>(events)
                                                                 : &values[p]);
        // The event port holds a valid empty sequence before the first run.
        clearEvents();
        lilv_instance_activate(instance);
    }
    ~LilvHosted() {
        if (!instance) return;
        lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
    }
    // A sequence containing nothing but its body header: type Sequence, size of the body alone.
    void clearEvents() {
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(events);
        sequence->atom.type = urids.map.map(urids.map.handle, LV2_ATOM__Sequence);
        sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
    }
    // Saves through the plug-in's state interface into a fresh SavedState; without the interface
    // the result has no keys.
    SavedState save() const {
        SavedState state;
        state.urids = &urids;
        auto* iface = static_cast<const LV2_State_Interface*>(
            lilv_instance_get_extension_data(instance, LV2_STATE__interface));
        if (iface) iface->save(lilv_instance_get_handle(instance), &SavedState::store, &state, 0, nullptr);
        return state;
    }
    // The port index for a symbol from the bundle's table; an unknown symbol throws.
    int index(const std::string& symbol) const { return static_cast<int>(bundle.indices().at(symbol)); }

    const Lv2Bundle& bundle;
    TestUrids& urids;
    LilvInstance* instance = nullptr;
    std::vector<float> values;
    std::vector<std::vector<float>> audio;
    // Aligned to 8 bytes, as atom events hold 64-bit frame times.
    alignas(8) uint8_t events[256] = {};
};

// The current preset bytes of a plug-in's values, as its state holds them.
std::string presetBytes(GenericPlugin& plugin) {
    ParameterCollection all(plugin, plugin.getChunkTag());
    all.addAll();
    return all.serialize(PluginPresets::kPresetVersion);
}

}  // namespace

// jalv 1.6.6's worker thread fails on the second empty request and current jalv refuses empty ones:
// under a host that refuses them, two program changes in turn each load their preset.
TEST(Lv2Plugin, ProgramChangesLoadUnderAHostThatRefusesEmptyWorkerRequests) {
    UridMap urids;
    StrictWorkerHost worker(urids);
    Lv2Plugin::setPluginFactory(&makeProductPlugin);
    std::string error;
    auto lv2 = Lv2Plugin::create(48000.0, worker.features, error);
    ASSERT_TRUE(lv2) << error;
    GenericPlugin::sharedSettings()->enableMidiProgramChanges = true;
    PresetManager& presets = PersistenceGlobals::instance()->mainPresets();
    alignas(8) uint8_t buffer[256] = {};
    std::vector<float> in(64, 0.0f), out(64);
    for (uint32_t port : {Lv2Plugin::kInputLeft, Lv2Plugin::kInputRight}) lv2->connectPort(port, in.data());
    lv2->connectPort(Lv2Plugin::kOutputLeft, out.data());
    lv2->connectPort(Lv2Plugin::kOutputRight, out.data());
    lv2->connectPort(Lv2Plugin::kEvents, buffer);
    lv2->activate();
    const LV2_Worker_Interface* iface = Lv2Plugin::workerInterface();
    int served = 0, loaded = 0;
    // Returning to 2 after 3 checks that a program that was loaded before loads again; each change
    // must yield exactly one request the host accepts.
    for (int program : {2, 3, 2}) {
        PresetEntry* entry = presets.byProgram(0, program);
        ASSERT_NE(entry, nullptr) << program;
        urids.oneMidiEvent(buffer, 0, {0xC0, static_cast<uint8_t>(program)});
        {
            AudioThreadGuard guard;
            lv2->run(64);
            EXPECT_EQ(guard.allocations(), 0);
        }
        buffer[0] = 0;
        ASSERT_EQ(worker.count.load(), served + 1) << program;
        const auto& request = worker.requests[served++];
        // The request is served directly through the worker interface, with the bytes exactly as
        // scheduled and no respond callback.
        EXPECT_EQ(iface->work(lv2.get(), nullptr, nullptr, request.size, request.bytes), LV2_WORKER_SUCCESS);
        EXPECT_EQ(lv2->plugin().presetState().record().name, entry->record().name) << program;
        loaded += lv2->plugin().presetState().record().name == entry->record().name;
    }
    // A refusal would mean the plug-in scheduled an empty or oversized request.
    EXPECT_EQ(worker.refused.load(), 0);
    EXPECT_EQ(loaded, 3);
    GenericPlugin::sharedSettings()->enableMidiProgramChanges = false;
}

// Every entry point a host calls hands back the host's MXCSR exactly, status flags included,
// whatever rounding, denormal and flag bits the host had set.
TEST(Lv2Plugin, EveryEntryPointGivesTheHostItsFloatingPointRegisterBack) {
    LORIMANE_SKIP_WITHOUT_EXTERNAL_HOSTS();
    Lv2Bundle bundle;
    ASSERT_NE(bundle.plugin(), nullptr);
    TestUrids urids;
    UridMap workerUrids;  // the worker's features, with the test's own map in front
    StrictWorkerHost worker(workerUrids);
    // The lilv host's map and unmap, then the strict worker's schedule feature, null-terminated.
    const LV2_Feature* features[] = {urids.features[0], urids.features[1], &worker.feature, nullptr};
    LilvHosted loaded(bundle, urids, features);  // loads the library (its static set-up is no entry point)
    ASSERT_NE(loaded.instance, nullptr);
    GenericPlugin::sharedSettings();

    // Round up with the invalid and divide-by-zero flags set; round down with denormals-are-zero and
    // the denormal flag; flush-to-zero alone with the underflow flag. All exceptions stay masked.
    for (unsigned host : {0x5F85u, 0x3FC2u, 0x9F90u}) {
        SCOPED_TRACE(::testing::Message() << std::hex << "host MXCSR 0x" << host);
        LilvInstance* instance = nullptr;
        EXPECT_EQ(
            mxcsrAfter(host, [&] { instance = lilv_plugin_instantiate(bundle.plugin(), 44100.0, features); }),
            host)
            << "instantiate";
        ASSERT_NE(instance, nullptr);
        const uint32_t ports = lilv_plugin_get_num_ports(bundle.plugin());
        std::vector<float> values(ports);
        lilv_plugin_get_port_ranges_float(bundle.plugin(), nullptr, nullptr, values.data());
        // The delay time differs from its default, so a control port moves in the measured run.
        values[loaded.index("delay_l_time")] = 333.3f;
        std::vector<std::vector<float>> audio(6, std::vector<float>(256, 0.1f));
        alignas(8) uint8_t events[256] = {};
        // The program change at frame 5 is built with the worker's map; the sequence and event
        // types are then rewritten with the map this instance uses.
        workerUrids.oneMidiEvent(events, 5, {0xC0, 3});
        reinterpret_cast<LV2_Atom_Sequence*>(events)->atom.type =
            urids.map.map(urids.map.handle, LV2_ATOM__Sequence);
        reinterpret_cast<LV2_Atom_Event*>(events + sizeof(LV2_Atom_Sequence))->body.type =
            urids.map.map(urids.map.handle, LV2_MIDI__MidiEvent);
        EXPECT_EQ(mxcsrAfter(host,
                             [&] {
                                 for (uint32_t p = 0; p < ports; ++p)
                                     lilv_instance_connect_port(instance, p,
                                                                p < 6 ? static_cast<void*>(audio[p].data())
                                                                : p == Lv2Plugin::kEvents
                                                                    ? static_cast<void*>(events)
                                                                    : &values[p]);
                             }),
                  host)
            << "connect_port";
        EXPECT_EQ(mxcsrAfter(host, [&] { lilv_instance_activate(instance); }), host) << "activate";
        // The request count before run shows whether run scheduled anything.
        const int before = worker.count.load();
        EXPECT_EQ(mxcsrAfter(host, [&] { lilv_instance_run(instance, 256); }), host) << "run";
        const void* state = nullptr;
        const void* work = nullptr;
        EXPECT_EQ(mxcsrAfter(host,
                             [&] {
                                 state = lilv_instance_get_extension_data(instance, LV2_STATE__interface);
                                 work = lilv_instance_get_extension_data(instance, LV2_WORKER__interface);
                             }),
                  host)
            << "extension_data";
        ASSERT_TRUE(state && work);
        auto* stateInterface = static_cast<const LV2_State_Interface*>(state);
        auto* workerInterface = static_cast<const LV2_Worker_Interface*>(work);
        LV2_Handle handle = lilv_instance_get_handle(instance);
        SavedState saved;
        saved.urids = &urids;
        EXPECT_EQ(
            mxcsrAfter(host, [&] { stateInterface->save(handle, &SavedState::store, &saved, 0, nullptr); }),
            host)
            << "state save";
        struct Retrieve {
            SavedState* saved;
            TestUrids* urids;
        } from{&saved, &urids};
        // Hands back the saved bytes and type for the key's URI; an unknown key gives null.
        auto retrieve = [](LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type,
                           uint32_t* flags) -> const void* {
            auto* r = static_cast<Retrieve*>(h);
            auto it = r->saved->values.find(r->urids->unmap.unmap(r->urids->unmap.handle, key));
            if (it == r->saved->values.end()) return nullptr;
            *size = it->second.size();
            *type = r->saved->types[it->first];
            *flags = 0;
            return it->second.data();
        };
        LV2_State_Status restored = LV2_STATE_ERR_UNKNOWN;
        EXPECT_EQ(mxcsrAfter(
                      host, [&] { restored = stateInterface->restore(handle, retrieve, &from, 0, nullptr); }),
                  host)
            << "state restore";
        EXPECT_EQ(restored, LV2_STATE_SUCCESS);
        // The request the plug-in made in run, or one like it when it had nothing to hand off.
        const uint32_t response = 1;
        // A request made during run is served as the plug-in wrote it; otherwise a 4-byte request
        // with first byte 1 stands in.
        const auto& request = worker.count.load() > before ? worker.requests[worker.count.load() - 1]
                                                           : StrictWorkerHost::Request{sizeof response, {1}};
        EXPECT_EQ(
            mxcsrAfter(host,
                       [&] { workerInterface->work(handle, nullptr, nullptr, request.size, request.bytes); }),
            host)
            << "work";
        EXPECT_EQ(
            mxcsrAfter(host, [&] { workerInterface->work_response(handle, sizeof response, &response); }),
            host)
            << "work_response";
        EXPECT_EQ(mxcsrAfter(host, [&] { lilv_instance_deactivate(instance); }), host) << "deactivate";
        EXPECT_EQ(mxcsrAfter(host, [&] { lilv_instance_free(instance); }), host) << "cleanup";
    }
}

// Hosts write every port's lv2:default into a new instance: the defaults are the plug-in's values
// as constructed, which are its default preset's, so a new instance in a host is that preset,
// unmodified, its pans apart as the preset has them.
TEST(Lv2Plugin, ANewInstanceInAHostIsTheDefaultPresetUnmodified) {
    LORIMANE_SKIP_WITHOUT_EXTERNAL_HOSTS();
    Lv2Bundle bundle;
    ASSERT_NE(bundle.plugin(), nullptr);
    auto constructed = makeProductPlugin();
    ASSERT_EQ(constructed->presetState().record().name, "Default Setting");
    const std::vector<int> order = Lv2PortLayout(*constructed).parameters();
    const uint32_t ports = lilv_plugin_get_num_ports(bundle.plugin());
    // NaN never compares equal, so a slot the defaults leave unfilled fails the check.
    std::vector<float> defaults(ports, NAN);
    lilv_plugin_get_port_ranges_float(bundle.plugin(), nullptr, nullptr, defaults.data());
    // Every port after the fixed ones maps to exactly one parameter in layout order.
    ASSERT_EQ(ports, Lv2Plugin::kFirstParameter + order.size());
    for (size_t slot = 0; slot < order.size(); ++slot) {
        AbstractPluginParameter& p = *constructed->getParameter(order[slot]);
        EXPECT_EQ(defaults[Lv2Plugin::kFirstParameter + slot], Lv2Plugin::portValue(p, p.value()))
            << p.name();
    }
    TestUrids urids;
    // The default preset pans the two delays fully apart, -1 for left and 1 for right.
    EXPECT_EQ(defaults[bundle.indices().at("delay_l_pan")], -1.0f);
    EXPECT_EQ(defaults[bundle.indices().at("delay_r_pan")], 1.0f);

    LilvHosted hosted(bundle, urids);
    ASSERT_NE(hosted.instance, nullptr);
    // Two runs with the ports at their defaults; the saved state must still name the default
    // preset, unmodified.
    lilv_instance_run(hosted.instance, 64);
    lilv_instance_run(hosted.instance, 64);
    SavedState state = hosted.save();
    EXPECT_EQ(state.text("presetName"), "Default Setting");
    EXPECT_EQ(state.flag("presetModified"), 0);
    EXPECT_EQ(state.values[lv2turtle::stateKey("preset")], presetBytes(*constructed));
}

// A bundle preset chosen in the host's own menu, restored as lilv restores presets (state, then
// port values): every value, and the editor names the preset, unmodified. A host that applies only
// the port values leaves the name it had, marked modified.
TEST(Lv2Plugin, ABundlePresetRestoredByTheHostCarriesItsName) {
    LORIMANE_SKIP_WITHOUT_EXTERNAL_HOSTS();
    Lv2Bundle bundle;
    ASSERT_NE(bundle.plugin(), nullptr);
    TestUrids urids;
    const std::string label = "Dub/Endless Dub";
    // The preset resource is loaded by its URI before lilv builds a state from it.
    LilvNode* uri = lilv_new_uri(bundle.world(), lv2turtle::presetUri({label, {}, {}, {}}).c_str());
    lilv_world_load_resource(bundle.world(), uri);
    LilvState* preset = lilv_state_new_from_world(bundle.world(), &urids.map, uri);
    lilv_node_free(uri);
    ASSERT_NE(preset, nullptr);
    std::map<std::string, float> portValues = bundle.presetValues(label, urids);
    ASSERT_FALSE(portValues.empty());

    // The preset's values, as the plug-in's own preset file gives them.
    auto reference = makeProductPlugin();
    GenericPlugin::PresetRecord record;
    // The plug-in's own preset file names it without the "Dub/" category that the bundle label
    // carries.
    ASSERT_TRUE(reference->findPreset("Endless Dub", record));
    ASSERT_TRUE(reference->loadPreset(record));

    // Writes a restored float into the port's value slot by symbol; values of any other size are
    // ignored.
    auto setPort = [](const char* symbol, void* self, const void* value, uint32_t size, uint32_t) {
        auto* h = static_cast<LilvHosted*>(self);
        if (size == sizeof(float)) h->values[h->index(symbol)] = *static_cast<const float*>(value);
    };
    {
        LilvHosted hosted(bundle, urids);
        ASSERT_NE(hosted.instance, nullptr);
        lilv_instance_run(hosted.instance, 64);
        // State first, then port values through setPort; the next run takes the ports as they are,
        // and the name must survive it.
        lilv_state_restore(preset, hosted.instance, setPort, &hosted, 0, urids.features);
        lilv_instance_run(hosted.instance, 64);
        SavedState state = hosted.save();
        EXPECT_EQ(state.text("presetName"), "Endless Dub");
        EXPECT_EQ(state.flag("presetModified"), 0);
        EXPECT_EQ(state.values[lv2turtle::stateKey("preset")], presetBytes(*reference));
    }
    {
        LilvHosted hosted(bundle, urids);
        ASSERT_NE(hosted.instance, nullptr);
        lilv_instance_run(hosted.instance, 64);
        // Port values alone: the parameters move, but the state keeps the default preset's name
        // and marks it modified.
        lilv_state_emit_port_values(preset, setPort, &hosted);
        lilv_instance_run(hosted.instance, 64);
        SavedState state = hosted.save();
        EXPECT_EQ(state.text("presetName"), "Default Setting");
        EXPECT_EQ(state.flag("presetModified"), 1);
    }
    lilv_state_free(preset);
}
