// What the renderer does to the files around it: it never writes over a file it reads, writes
// through symbolic links, replaces files whole, and streams any length through the same memory.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "TemporaryFolder.h"
#include "product/LorimaneProductPlugin.h"
#include "tools/lorimane-preset/PresetFile.h"
#include "tools/lorimane-render/AudioFile.h"
#include "tools/lorimane-render/DemoPhrase.h"
#include "tools/lorimane-render/RenderCommand.h"
#include "tools/lorimane-render/WaveformPlot.h"

namespace fs = std::filesystem;

namespace {

std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Everything in a folder tree: each entry's kind and content (a link's target), by relative path.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string name = entry.path().lexically_relative(root).string();
        if (entry.is_symlink())
            entries[name] = "link to " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            entries[name] = "folder";
        else
            entries[name] = bytesOf(entry.path());
    }
    return entries;
}

class RenderFilesTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return folder / name; }
    int run(const std::vector<std::string>& args) {
        out.str("");
        err.str("");
        return renderCommand(args, out, err, false);
    }
    void writeAudio(const std::string& name, const AudioBuffer& audio) {
        std::string error;
        ASSERT_TRUE(writeAudioFile(path(name), audio, error)) << error;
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

// Noise with a few loud clicks, different in each channel, `seconds` long.
AudioBuffer testSignal(double rate, double seconds, int channels, uint32_t seed) {
    AudioBuffer audio;
    audio.sampleRate = rate;
    audio.channels.assign(static_cast<size_t>(channels),
                          std::vector<float>(static_cast<size_t>(rate * seconds)));
    for (auto& channel : audio.channels)
        for (size_t i = 0; i < channel.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            channel[i] = 0.2f * ((seed >> 8) / 8388608.0f - 1.0f) + (i % 30011 == 50 ? 0.7f : 0.0f);
        }
    return audio;
}

}  // namespace

// An output that would be one of the run's inputs (the same file through any spelling, symbolic or
// hard link, in a batch's folder too), or two outputs that are one file: one line, status 2, and
// every file in the folder exactly as it was.
TEST_F(RenderFilesTest, RefusesToWriteOverAnyFileItReads) {
    writeAudio("in.wav", makeDemoPhrase(8000));
    writeAudio("side.wav", makeDemoPhrase(8000));
    fs::create_directories(path("sub"));
    writeAudio("sub/a.flac", makeDemoPhrase(8000));
    writeAudio("sub/b.wav", makeDemoPhrase(8000));
    fs::create_symlink("in.wav", path("link.wav"));
    fs::create_hard_link(path("in.wav"), path("hard.wav"));
    std::string preset = path("p.bxp");
    ASSERT_EQ(run({"--save-preset", preset}), 0) << err.str();

    const std::vector<std::vector<std::string>> cases = {
        {path("in.wav"), path("in.wav")},
        {path("in.wav"), path("sub/../in.wav")},
        {path("in.wav"), path("link.wav")},
        {path("link.wav"), path("in.wav")},
        {path("in.wav"), path("hard.wav")},
        {"--side-chain", path("side.wav"), path("in.wav"), path("side.wav")},
        {"--side-chain", path("link.wav"), path("side.wav"), path("in.wav")},
        {"--plot", path("side.wav"), path("side.wav"), path("new.wav")},
        {"--save-preset", path("link.wav"), path("in.wav"), path("new.wav")},
        {"--preset", preset, "--plot", preset, path("in.wav"), path("new.wav")},
        {"--plot", path("new.wav"), path("in.wav"), path("new.wav")},
        {"--save-preset", path("./new.wav"), path("in.wav"), path("new.wav")},
        {path("sub/a.flac"), path("sub/b.wav"), "-o", path("sub")},
        {path("in.wav"), path("sub/b.wav"), "-o", path("sub/../sub/")},
        {path("sub/a.flac"), path("in.wav"), "-o", path("sub")},
        {path("in.wav"), path("sub/../in.wav"), "-o", path("new")},
    };
    const auto before = snapshot(folder.path());
    for (const auto& args : cases) {
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        EXPECT_EQ(run(args), 2) << joined;
        std::string message = err.str();
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << joined << message;
        EXPECT_EQ(message.rfind("lorimane-render: ", 0), 0u) << message;
        EXPECT_EQ(out.str(), "") << joined;
        EXPECT_TRUE(snapshot(folder.path()) == before) << joined << message;
    }

    // Saving the preset a run loaded updates it: that is allowed.
    ASSERT_EQ(run({"--preset", preset, "--set", "Delay L Time=500 ms", "--save-preset", preset}), 0)
        << err.str();
    EXPECT_NE(bytesOf(preset), before.at("p.bxp"));
}

// A symbolic link in an output's place is written through: the file it points to (even one not made
// yet) gets the render and the link stays. A file replaced keeps its permissions, and no temporary
// file is left behind.
TEST_F(RenderFilesTest, WritesThroughSymbolicLinksAndReplacesFilesWhole) {
    fs::create_directories(path("renders"));
    std::ofstream(path("renders/take.wav")) << "an older take";
    fs::permissions(path("renders/take.wav"),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("renders/take.wav", path("latest.wav"));
    fs::create_symlink("renders/plot.png", path("latest.png"));   // not there yet
    fs::create_symlink("renders/state.bxp", path("latest.bxp"));  // not there yet
    ASSERT_EQ(run({"--rate", "8000", "--tail", "0.5", "--plot", path("latest.png"), "--save-preset",
                   path("latest.bxp"), path("latest.wav")}),
              0)
        << err.str();
    for (const char* link : {"latest.wav", "latest.png", "latest.bxp"})
        EXPECT_TRUE(fs::is_symlink(path(link))) << link;
    EXPECT_EQ(read("renders/take.wav").frames(), makeDemoPhrase(8000).frames() + 4000);
    EXPECT_EQ(fs::status(path("renders/take.wav")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(bytesOf(path("renders/plot.png")).substr(1, 3), "PNG");
    EXPECT_TRUE(fs::is_regular_file(path("renders/state.bxp")));
    const auto written = snapshot(folder.path());
    EXPECT_EQ(written.size(), 7u);  // the folder, three links, three files: nothing temporary

    // A render that fails after the audio was rendered (its preset cannot be written) changes nothing.
    fs::create_directories(path("taken.bxp"));
    EXPECT_EQ(run({"--rate", "8000", "--tail", "0", "--plot", path("latest.png"), "--save-preset",
                   path("taken.bxp"), path("latest.wav")}),
              2);
    fs::remove(path("taken.bxp"));
    EXPECT_TRUE(snapshot(folder.path()) == written);
}

// A long input renders block by block to exactly the samples one pass over whole buffers gives
// (the host blocks, the transport and the side chain padded with silence as before), whatever the
// host block length; the batch mode writes the same file.
TEST_F(RenderFilesTest, ALongInputStreamsToTheSamplesOfOneWholePass) {
    const double rate = 44100.0;
    const AudioBuffer input = testSignal(rate, 40.0, 2, 7), side = testSignal(rate, 3.0, 1, 9);
    writeAudio("long.wav", input);
    writeAudio("side.wav", side);
    const std::string presetName = "Dotted Eighth Bounce";
    const double tail = 2.0;
    const int block = 100;  // no divisor of the renderer's stretch
    ASSERT_EQ(run({"--preset", presetName, "--block", std::to_string(block), "--tail", "2", "--bits", "32f",
                   "--tempo", "97", "--side-chain", path("side.wav"), path("long.wav"), path("out.wav")}),
              0)
        << err.str();
    ASSERT_EQ(run({"--preset", presetName, "--block", std::to_string(block), "--tail", "2", "--bits", "32f",
                   "--tempo", "97", "--side-chain", path("side.wav"), path("long.wav"), "-o", path("batch")}),
              0)
        << err.str();

    // The reference: every channel in memory at its full length, processed in host blocks.
    std::unique_ptr<GenericPlugin> plugin = makeRenderPlugin();
    std::string file, error;
    int kind = -1;
    ASSERT_TRUE(findPresetFile(presetName, file, error)) << error;
    ASSERT_TRUE(loadAnyPreset(dynamic_cast<LorimaneProductPlugin&>(*plugin), file, kind, error)) << error;
    const size_t total = input.frames() + static_cast<size_t>(std::llround(tail * rate));
    std::vector<std::vector<float>> in(4, std::vector<float>(total, 0.0f)),
        expected(2, std::vector<float>(total));
    for (size_t c = 0; c < 2; ++c) {
        std::copy(input.channels[c].begin(), input.channels[c].end(), in[c].begin());
        std::copy(side.channels[0].begin(), side.channels[0].end(), in[2 + c].begin());
    }
    plugin->setSampleRate(static_cast<float>(rate));
    plugin->reset();
    for (size_t at = 0; at < total; at += block) {
        int n = static_cast<int>(std::min<size_t>(block, total - at));
        const float* ins[4] = {in[0].data() + at, in[1].data() + at, in[2].data() + at, in[3].data() + at};
        float* outs[2] = {expected[0].data() + at, expected[1].data() + at};
        plugin->setTransport(97.0, static_cast<float>(std::fmod(at / rate * 97.0 / 60.0, 256.0)));
        plugin->process(ins, 4, outs, 2, n);
    }
    AudioBuffer streamed = read("out.wav");
    EXPECT_EQ(streamed.sampleRate, rate);
    ASSERT_EQ(streamed.frames(), total);
    for (size_t c = 0; c < 2; ++c) EXPECT_TRUE(streamed.channels[c] == expected[c]) << "channel " << c;
    EXPECT_TRUE(read("batch/long.wav").channels == streamed.channels);
}

// The plot reduces each pixel column as the samples pass: however the blocks fall, and with fewer
// frames than columns, it is the same image.
TEST_F(RenderFilesTest, ThePlotIsTheSameHoweverTheSamplesArrive) {
    for (size_t frames : {size_t(700), size_t(200000)}) {
        AudioBuffer signal = testSignal(48000.0, frames / 48000.0, 2, 3);
        AudioBuffer output = testSignal(48000.0, frames / 48000.0, 2, 5);
        const size_t inputFrames = frames / 2;  // the input ends half way; the output goes on
        std::string reference;
        for (size_t block : {frames, size_t(1), size_t(7), size_t(4096)}) {
            WaveformPlot plot(frames, inputFrames, 48000.0);
            for (size_t at = 0; at < frames; at += block) {
                size_t n = std::min(block, frames - at);
                std::vector<float> in[2];
                for (size_t c = 0; c < 2; ++c) {
                    in[c].assign(n, 0.0f);
                    for (size_t i = 0; i < n && at + i < inputFrames; ++i)
                        in[c][i] = signal.channels[c][at + i];
                }
                const float* inputs[2] = {in[0].data(), in[1].data()};
                const float* outputs[2] = {output.channels[0].data() + at, output.channels[1].data() + at};
                plot.addInput(inputs, n);
                plot.addOutput(outputs, n);
            }
            std::string name = path("plot-" + std::to_string(frames) + "-" + std::to_string(block) + ".png"),
                        error;
            ASSERT_TRUE(plot.write(name, "title", error)) << error;
            if (reference.empty())
                reference = bytesOf(name);
            else
                EXPECT_TRUE(bytesOf(name) == reference) << frames << " frames in blocks of " << block;
        }
    }
}

// A stream whose header does not know its length (as programs writing to a pipe leave it) renders
// its real length and the tail, as the same audio from a file does.
TEST_F(RenderFilesTest, AStreamRendersItsRealLengthWhateverItsHeaderClaimed) {
    AudioBuffer audio = testSignal(48000.0, 3.0, 2, 11);
    writeAudio("file.wav", audio);
    std::string bytes = bytesOf(path("file.wav"));
    size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    for (size_t at : {size_t(4), data + 4}) bytes.replace(at, 4, "\xff\xff\xff\xff");
    ASSERT_EQ(::mkfifo(path("stream.wav").c_str(), 0600), 0);
    std::thread writer([&] { std::ofstream(path("stream.wav"), std::ios::binary) << bytes; });
    int status = run({"--tail", "0.5", "--bits", "32f", path("stream.wav"), path("from-stream.wav")});
    if (status != 0) {
        std::ifstream drain(path("stream.wav"), std::ios::binary);  // lets a blocked writer finish
        std::string rest((std::istreambuf_iterator<char>(drain)), std::istreambuf_iterator<char>());
    }
    writer.join();
    ASSERT_EQ(status, 0) << err.str();
    ASSERT_EQ(run({"--tail", "0.5", "--bits", "32f", path("file.wav"), path("from-file.wav")}), 0)
        << err.str();
    AudioBuffer streamed = read("from-stream.wav");
    EXPECT_EQ(streamed.frames(), audio.frames() + 24000);
    EXPECT_TRUE(streamed.channels == read("from-file.wav").channels);
}

// A render asked to stop (Ctrl-C) ends with status 130 and leaves every output as it was: no
// temporary file, the older output untouched.
TEST_F(RenderFilesTest, AnInterruptedRenderLeavesNothingBehind) {
    std::ofstream(path("out.wav")) << "the last render";
    std::ofstream(path("out.png")) << "its plot";
    const auto before = snapshot(folder.path());
    // Interrupts once the render has begun writing: ten minutes of tail last far longer than that.
    std::atomic<bool> returned{false};
    std::thread stopper([&] {
        auto writing = [&] {
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(folder.path(), ec))
                if (entry.path().filename().string().rfind("out.wav.part", 0) == 0) return true;
            return false;
        };
        while (!writing() && !returned) std::this_thread::yield();
        interruptRender();
    });
    int status = run({"--rate", "96000", "--tail", "600", "--plot", path("out.png"), path("out.wav")});
    returned = true;
    stopper.join();
    EXPECT_EQ(status, kInterruptedStatus) << err.str();
    EXPECT_NE(err.str().find("interrupted"), std::string::npos) << err.str();
    EXPECT_TRUE(snapshot(folder.path()) == before);
}
