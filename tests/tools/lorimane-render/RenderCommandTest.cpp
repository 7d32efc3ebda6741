/*
 * Drives the render command in process with argument lists and checks what it writes: audio files
 * with their rate, channels and length, the plot, the parameter and preset listings, and the
 * single-line errors for refused requests. The fixture's run() clears both captured streams before
 * each call, so every check sees only that run's output. Outputs are read back through the same
 * audio file helpers the tool uses; format checks use libsndfile directly. Errors must leave no
 * output and no ".part" file.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "AudioThreadGuard.h"
#include "TemporaryFolder.h"
#include "tools/lorimane-render/AudioBufferSource.h"
#include "tools/lorimane-render/AudioFile.h"
#include "tools/lorimane-render/DemoPhrase.h"
#include "tools/lorimane-render/RenderCommand.h"

namespace fs = std::filesystem;

namespace {

class RenderCommandTest : public ::testing::Test {
protected:
    // Joins a name onto the temporary folder, so every file a test touches lives there and is
    // removed with it.
    std::string path(const std::string& name) const { return folder / name; }

    // Both streams are emptied first, so line counts and text searches see only this run's output.
    int run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        return renderCommand(args, out, err, false);
    }
    AudioBuffer read(const std::string& name) {
        AudioBuffer audio;
        std::string error;
        EXPECT_TRUE(readAudioFile(path(name), audio, error)) << error;
        return audio;
    }

    TemporaryFolder folder;
    std::ostringstream out, err;
};

}  // namespace

// With no input file, the demo phrase is rendered; a 1 s tail at 44100 Hz adds exactly 44100
// frames.
TEST_F(RenderCommandTest, RendersTheDemoWithItsTailAndPlot) {
    ASSERT_EQ(run({"--rate", "44100", "--tail", "1", "--plot", path("demo.png"), path("demo.wav")}), 0)
        << err.str();
    AudioBuffer audio = read("demo.wav");
    EXPECT_EQ(audio.sampleRate, 44100.0);
    ASSERT_EQ(audio.channels.size(), 2u);
    EXPECT_EQ(audio.frames(), makeDemoPhrase(44100.0).frames() + 44100);
    EXPECT_NE(out.str().find("demo.wav"), std::string::npos);
    EXPECT_NE(out.str().find("peak"), std::string::npos);
    std::ifstream png(path("demo.png"), std::ios::binary);
    char magic[8] = {};
    png.read(magic, 8);
    // A PNG file starts with one byte followed by the letters "PNG", so bytes 1 to 3 show that a
    // real image was written.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    // The ".part" file the render writes into must be gone once the run succeeds.
    EXPECT_FALSE(fs::exists(path("demo.wav.part")));
}

// A one-channel input must feed both output channels, and the settings must already hold at frame
// 0.
TEST_F(RenderCommandTest, MonoInputFeedsBothChannelsAndSettingsApplyFromTheFirstSample) {
    AudioBuffer mono;
    mono.sampleRate = 48000;
    mono.channels.assign(1, std::vector<float>(1000, 0.5f));
    std::string error;
    ASSERT_TRUE(writeAudioFile(path("mono.wav"), mono, error));
    // Without the wet signal the output is the dry signal at half its level.
    ASSERT_EQ(run({"--tail", "0", "--set", "Dry Level=0.5x", "--set", "Wet Level=0%", path("mono.wav"),
                   path("out.wav")}),
              0)
        << err.str();
    AudioBuffer audio = read("out.wav");
    ASSERT_EQ(audio.frames(), 1000u);
    // A constant 0.5 input times a dry level of 0.5x gives 0.25 from the very first sample.
    EXPECT_NEAR(audio.channels[0][0], 0.25f, 1e-6f);
    EXPECT_EQ(audio.channels[0], audio.channels[1]);
}

TEST_F(RenderCommandTest, HostBlockLengthDoesNotChangeTheResult) {
    ASSERT_EQ(run({"--tail", "0.5", "--block", "32", path("a.wav")}), 0);
    ASSERT_EQ(run({"--tail", "0.5", "--block", "4096", path("b.wav")}), 0);
    EXPECT_EQ(read("a.wav").channels, read("b.wav").channels);
}

TEST_F(RenderCommandTest, RefusesBadRequestsWithOneLineAndWritesNothing) {
    AudioBuffer stereo = makeDemoPhrase(8000);
    std::string error;
    ASSERT_TRUE(writeAudioFile(path("in.wav"), stereo, error));
    std::ofstream(path("garbage.wav")) << "not audio";
    // Bytes that would retitle and clear a terminal if a message quoted them.
    std::ofstream(path("escape.bxp")) << "\x1b]0;owned\x07\x1b[2J\n\x9b"
                                         "31m\xff";
    // The cases cover an unknown option, no arguments, too many files, missing and non-audio
    // inputs, a bad parameter name, a bad value or a missing value, invalid block and rate values,
    // a non-preset file given as a preset, a missing side chain, and an option with no value.
    const std::vector<std::vector<std::string>> cases = {
        {"--preset", path("escape.bxp"), path("x.wav")},
        {"--frobnicate", path("x.wav")},
        {},
        {path("in.wav"), path("x.wav"), path("y.wav")},
        {path("missing.wav"), path("x.wav")},
        {path("garbage.wav"), path("x.wav")},
        {"--set", "No Such Knob=1", path("x.wav")},
        {"--set", "Dry Level=loud", path("x.wav")},
        {"--set", "Dry Level", path("x.wav")},
        {"--block", "0", path("x.wav")},
        {"--block", "12.5", path("x.wav")},
        {"--rate", "fast", path("x.wav")},
        {"--preset", path("in.wav"), path("x.wav")},
        {"--side-chain", path("missing.wav"), path("x.wav")},
        {"--tail"},
    };
    for (const auto& args : cases) {
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        EXPECT_EQ(run(args), 2) << joined;
        std::string message = err.str();
        // Exactly one line: the message ends in a newline and contains no other.
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << joined << message;
        EXPECT_EQ(message.rfind("lorimane-render: ", 0), 0u) << message;
        // Every character before the final newline must be at least 0x20 and not DEL, so bytes
        // quoted from the escape file cannot reach a terminal as control characters.
        EXPECT_TRUE(std::all_of(message.begin(), message.end() - 1, [](char c) {
            return static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
        })) << message;
        // A refused request must write neither the output nor its temporary ".part" file.
        EXPECT_FALSE(fs::exists(path("x.wav"))) << joined;
        EXPECT_FALSE(fs::exists(path("x.wav.part"))) << joined;
    }
}

// Each parameter is listed on one tab-separated line, starting with its index and name.
TEST_F(RenderCommandTest, ListsEveryParameterOnOneLine) {
    ASSERT_EQ(run({"--list-parameters"}), 0);
    std::string first = "0\tDelay L Time\t350.0 ms\t5.0 ms\t5000.0 ms\t350.0 ms\n";
    // The second run shows that the third column follows a "--set" given before the listing.
    EXPECT_EQ(out.str().substr(0, first.size()), first);
    ASSERT_EQ(run({"--set", "Delay L Time=500 ms", "--list-parameters"}), 0);
    // The first 24 characters run through the value and the tab that follows it.
    EXPECT_EQ(out.str().substr(0, 24), "0\tDelay L Time\t500.0 ms\t");
}

TEST_F(RenderCommandTest, MidSideModeNamesTheDelaysBeforeAnyBlockRuns) {
    // Choosing Mid/Side renames the delays to M and S at once, so "Delay M Time" is accepted and
    // listed before any audio has been processed.
    ASSERT_EQ(run({"--set", "Channel Mode=Mid/Side", "--set", "Delay M Time=500 ms", "--list-parameters"}), 0)
        << err.str();
    EXPECT_EQ(out.str().substr(0, 24), "0\tDelay M Time\t500.0 ms\t");
    EXPECT_NE(out.str().find("\tDelay S Time\t"), std::string::npos);
    // No parameter keeps an "L" name after the switch.
    EXPECT_EQ(out.str().find("Delay L "), std::string::npos);
}

// With the wet level at 0%, the left output must equal the input sample for sample, and the loop
// must neither allocate nor lock.
TEST_F(RenderCommandTest, RenderingAllocatesNothingOnTheAudioThread) {
    std::unique_ptr<GenericPlugin> plugin = makeRenderPlugin();
    // Without echoes the output is the dry input itself.
    std::string error;
    ASSERT_TRUE(applySetting(*plugin, "Wet Level=0%", error)) << error;
    AudioBuffer input = makeDemoPhrase(48000);
    AudioBufferSource source(input), sideChain(input);
    // The renderer is built before the guard, so only the block loop is counted.
    BlockRenderer renderer(*plugin, source, &sideChain, 0, 300, 120.0);
    std::vector<float> left(input.frames());
    size_t position = 0;
    AudioThreadGuard guard;
    while (renderer.renderNext()) {
        std::copy_n(renderer.output()[0], renderer.frames(), left.begin() + std::ptrdiff_t(position));
        position += renderer.frames();
    }
    EXPECT_EQ(guard.allocations(), 0);
    EXPECT_EQ(guard.locks(), 0);
    // All input frames come out, with no tail, because the tail argument is 0.
    EXPECT_EQ(position, input.frames());
    EXPECT_EQ(left, input.channels[0]);
}

TEST_F(RenderCommandTest, TheOutputFormatFollowsTheFileName) {
    struct Case {
        std::string name;
        std::vector<std::string> bits;
        int format;  // libsndfile major and subtype read back
    };
    // The file extension picks the container; "--bits" picks 16-bit, 32-bit float, or the 24-bit
    // default, and Ogg files are always Vorbis.
    const Case cases[] = {
        {"a.wav", {}, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        {"b.wav", {"--bits", "16"}, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"c.wav", {"--bits", "32f"}, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"d.flac", {}, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
        {"e.flac", {"--bits", "16"}, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"f.ogg", {}, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"g.aiff", {}, SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
        {"h.caf", {"--bits", "32f"}, SF_FORMAT_CAF | SF_FORMAT_FLOAT},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--rate", "44100", "--tail", "0.25"};
        args.insert(args.end(), c.bits.begin(), c.bits.end());
        args.push_back(path(c.name));
        ASSERT_EQ(run(args), 0) << c.name << ": " << err.str();
        SF_INFO info{};
        SNDFILE* file = sf_open(path(c.name).c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << c.name;
        sf_close(file);
        EXPECT_EQ(info.format, c.format) << c.name;
        EXPECT_EQ(info.samplerate, 44100) << c.name;
        EXPECT_EQ(info.channels, 2) << c.name;
        // A 0.25 s tail at 44100 Hz adds 11025 frames to the demo phrase.
        EXPECT_EQ(static_cast<size_t>(info.frames), makeDemoPhrase(44100).frames() + 11025) << c.name;
    }
    // Names and bits the formats cannot take are refused before anything is rendered.
    for (std::vector<std::string> args :
         std::vector<std::vector<std::string>>{{path("x.mp3")},
                                               {"--bits", "32f", path("x.flac")},
                                               {"--bits", "16", path("x.ogg")},
                                               {"--bits", "8", path("x.wav")}}) {
        // An MP3 name, float FLAC, 16-bit Ogg and 8-bit WAV are each refused with status 2, and no
        // file is created.
        EXPECT_EQ(run(args), 2) << args.back();
        EXPECT_EQ(err.str().rfind("lorimane-render: ", 0), 0u);
        EXPECT_FALSE(fs::exists(args.back()));
    }
}

TEST_F(RenderCommandTest, FixedPointOutputIsClippedWithAWarningWhileFloatKeepsTheOvershoot) {
    // The demo phrase leaves 6 dB of headroom: rendered alone it writes a clean fixed-point file.
    EXPECT_NEAR(makeDemoPhrase(48000).peak(), 0.5012f, 1e-4f);
    ASSERT_EQ(run({"--tail", "0", "--bits", "16", path("clean.wav")}), 0);
    EXPECT_EQ(err.str(), "");

    // An input beyond full scale, passed through dry.
    AudioBuffer loud;
    loud.sampleRate = 48000;
    loud.channels.assign(2, std::vector<float>(4800));
    // A sine at amplitude 1.5 peaks 20·log10(1.5) ≈ +3.5 dBFS, which is what the warning must
    // report.
    for (size_t i = 0; i < 4800; ++i) loud.channels[0][i] = loud.channels[1][i] = 1.5f * std::sin(0.01f * i);
    std::string error;
    ASSERT_TRUE(writeAudioFile(path("loud.wav"), loud, error));
    const std::vector<std::string> dry = {"--tail", "0", "--set", "Wet Level=0%"};
    auto render = [&](const std::string& bits, const std::string& name) {
        std::vector<std::string> args = dry;
        args.insert(args.end(), {"--bits", bits, path("loud.wav"), path(name)});
        return run(args);
    };
    ASSERT_EQ(render("32f", "float.wav"), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    AudioBuffer reference = read("float.wav");
    // The float file keeps the overshoot above 1.0.
    ASSERT_GT(reference.peak(), 1.4f);

    ASSERT_EQ(render("16", "clipped.wav"), 0) << err.str();
    EXPECT_NE(err.str().find("warning"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("+3.5"), std::string::npos) << err.str();  // the peak, in dBFS
    // Each 16-bit sample must equal the float sample clamped to ±1, within 1/16384, which is two
    // 16-bit steps.
    AudioBuffer clipped = read("clipped.wav");
    // Clipped, not wrapped: beyond full scale the 16-bit file stays at full scale with the same sign.
    for (size_t i = 0; i < reference.frames(); ++i)
        ASSERT_NEAR(clipped.channels[0][i], std::clamp(reference.channels[0][i], -1.0f, 1.0f), 1.0f / 16384)
            << i;
}

TEST_F(RenderCommandTest, PresetsAreFoundByNameListedAndMistypedNamesGetSuggestions) {
    ASSERT_EQ(run({"--list-presets"}), 0);
    // The listing shows category and name separated by a tab; presets outside any category show
    // "-".
    EXPECT_NE(out.str().find("Rhythmic\tDotted Eighth Bounce\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("-\tDefault Setting\n"), std::string::npos);

    ASSERT_EQ(run({"--tail", "0.5", "--preset", "Dotted Eighth Bounce", path("by-name.wav")}), 0)
        << err.str();
    // A lower-case name with its category in front must find the same preset as the bare name and
    // render identical audio.
    ASSERT_EQ(run({"--tail", "0.5", "--preset", "rhythmic/dotted eighth bounce", path("qualified.wav")}), 0)
        << err.str();
    ASSERT_EQ(run({"--tail", "0.5", path("default.wav")}), 0) << err.str();
    EXPECT_EQ(read("by-name.wav").channels, read("qualified.wav").channels);
    // The preset must change the sound compared with the default setting, or the equality above
    // would prove nothing.
    EXPECT_NE(read("by-name.wav").channels, read("default.wav").channels);

    // A misspelled name is refused with status 2 and one line that suggests the closest name.
    EXPECT_EQ(run({"--preset", "Doted Eigth Bounce", path("x.wav")}), 2);
    EXPECT_NE(err.str().find("did you mean 'Dotted Eighth Bounce'"), std::string::npos) << err.str();
    std::string message = err.str();
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1);
    EXPECT_FALSE(fs::exists(path("x.wav")));
}

TEST_F(RenderCommandTest, ABatchRendersEveryReadableInputAndReportsTheOthers) {
    AudioBuffer a = makeDemoPhrase(8000), b = makeDemoPhrase(22050);
    std::string error;
    ASSERT_TRUE(writeAudioFile(path("a.wav"), a, error));
    ASSERT_TRUE(writeAudioFile(path("b.flac"), b, error));
    std::ofstream(path("broken.wav")) << "not audio";
    // The batch renders both readable inputs into "out" but returns 2 because one input could not
    // be read.
    ASSERT_EQ(run({"--tail", "0.5", "--set", "Delay L Feedback=0.5", path("a.wav"), path("broken.wav"),
                   path("b.flac"), "-o", path("out")}),
              2);
    EXPECT_NE(err.str().find("broken.wav"), std::string::npos) << err.str();
    // Only the broken input is named in the error; the readable ones are not.
    EXPECT_EQ(err.str().find("a.wav"), std::string::npos) << err.str();
    EXPECT_FALSE(fs::exists(path("out/broken.wav")));
    EXPECT_FALSE(fs::exists(path("out/broken.wav.part")));
    // Each written file is what a single run with the same settings writes.
    for (const std::string& name : {std::string("a.wav"), std::string("b.flac")}) {
        // Each batch output must match a single render with the same settings, including its own
        // input's sample rate.
        ASSERT_EQ(run({"--tail", "0.5", "--set", "Delay L Feedback=0.5", path(name), path("single-" + name)}),
                  0)
            << err.str();
        AudioBuffer batch = read("out/" + name), single = read("single-" + name);
        EXPECT_EQ(batch.sampleRate, single.sampleRate) << name;
        EXPECT_EQ(batch.channels, single.channels) << name;
    }
    ASSERT_EQ(run({path("a.wav"), path("b.flac"), "-o", path("out2")}), 0) << err.str();
    std::string written = out.str();
    // A batch without errors prints one line per written file: two lines here.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 2) << written;
}
