// Qtractor, a real CLAP host, runs the plug-in in a session under an X server and a JACK server of
// the test's own: a track with the plug-in monitors the Master input, a click source plays into it
// and a recorder takes the Master output. The session holds the plug-in's saved state with a delay
// time of its own, so the recording shows that Qtractor loaded the plug-in, restored its state and
// processes it: each click is heard at once and again after the delay time the state set.
//
// Qtractor will not start its engine without the ALSA sequencer; where the machine has none, the
// stand-in library of the team's tools answers Qtractor's sequencer calls (LORIMANE_QTRACTOR_NOSEQ
// names its source). The test skips where any of it is missing.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "ExternalHosts.h"
#include "TemporaryFolder.h"
#include "XvfbServer.h"
#include "host/clap/ClapPlugin.h"
#include "host/common/PluginStateChunk.h"
#include "host/common/PluginStateRecord.h"
#include "product/ProductPlugin.h"
#include "tools/lorimane-render/AudioFile.h"

namespace fs = std::filesystem;

namespace {

std::string base64(const std::string& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = uint32_t(static_cast<unsigned char>(bytes[i])) << 16;
        if (i + 1 < bytes.size()) n |= uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

// The plug-in's state as Qtractor keeps it in a session: compressed the way Qt compresses (the
// length, big-endian, then a zlib stream), in base64.
std::string sessionState(const std::string& state) {
    uLongf size = compressBound(static_cast<uLong>(state.size()));
    std::string packed(4 + size, '\0');
    const uint32_t length = static_cast<uint32_t>(state.size());
    for (int k = 0; k < 4; ++k) packed[static_cast<std::size_t>(k)] = static_cast<char>((length >> (24 - 8 * k)) & 0xFF);
    if (compress(reinterpret_cast<Bytef*>(&packed[4]), &size, reinterpret_cast<const Bytef*>(state.data()),
                 static_cast<uLong>(state.size())) != Z_OK)
        return {};
    packed.resize(4 + size);
    return base64(packed);
}

// A session with one audio track that monitors the Master input through the plug-in, saved with
// the plug-in's "Delay L Time" at the value given in the plug-in's text.
std::string sessionWith(const fs::path& folder, const std::string& delayTime) {
    auto plugin = makeProductPlugin();
    for (int i = 0; i < plugin->getParameterCount(); ++i) {
        AbstractPluginParameter& p = *plugin->getParameter(i);
        if (p.name() != "Delay L Time") continue;
        float plain = 0.0f;
        if (!p.textToPlain(delayTime, plain)) return {};
        p.setValue(plain, 0);
    }
    PluginStateChunk chunk(*plugin);
    const std::string state =
        sessionState(PluginStateRecord::encode(ClapPlugin::kStateTag, PluginStateRecord::capture(chunk)));
    if (state.empty()) return {};
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE qtractorSession>\n"
           "<session version=\"0.9.31\" name=\"clap\">\n"
           " <properties><directory>" + folder.string() + "</directory><sample-rate>48000</sample-rate></properties>\n"
           " <tracks><track name=\"Delay\" type=\"audio\">\n"
           "  <properties><input-bus>Master</input-bus><output-bus>Master</output-bus></properties>\n"
           "  <state><monitor>1</monitor></state>\n"
           "  <plugins><plugin type=\"CLAP\"><filename>" LORIMANE_CLAP_FILE "</filename><index>0</index>"
           "<label>Lorimane 2</label><activated>1</activated>"
           "<configs><config key=\"state\">" + state + "</config></configs></plugin></plugins>\n"
           " </track></tracks>\n</session>\n";
}

}  // namespace

TEST(QtractorSession, PlaysThroughThePlugInWithTheDelayTimeItsSavedStateSet) {
    LORIMANE_SKIP_WITHOUT_EXTERNAL_HOSTS();
    for (const char* p : {"qtractor", "jackd", "jack_metro", "jack_rec", "jack_connect", "jack_lsp", "jack_wait"})
        if (!onPath(p)) GTEST_SKIP() << p << " is not installed";

    TemporaryFolder folder;
    const fs::path& dir = folder.path();
    // Qtractor's settings and the session live in a home of the test's own.
    const fs::path home = dir / "home";
    fs::create_directories(home / ".config/rncbc.org");
    std::ofstream(home / ".config/rncbc.org/Qtractor.conf") << "[Plugins]\nOpenEditor=false\nQueryEditorType=false\n";
    const std::string session = sessionWith(dir, "100 ms");
    ASSERT_FALSE(session.empty()) << "the delay time's text was refused, or the state not packed";
    std::ofstream(dir / "clap.qtr") << session;

    std::vector<std::string> environment{"HOME=" + home.string()};
    if (!fs::exists("/dev/snd/seq")) {
        const std::string source = LORIMANE_QTRACTOR_NOSEQ;
        if (source.empty() || !fs::exists(source) || !onPath("cc"))
            GTEST_SKIP() << "no ALSA sequencer here, and no stand-in for it";
        const std::string library = (dir / "noseq.so").string();
        ASSERT_EQ(std::system(("cc -shared -fPIC -O2 -o '" + library + "' '" + source + "'").c_str()), 0);
        environment.push_back("LD_PRELOAD=" + library);
    }
    gui::test::XvfbServer x;
    std::string whyNot;
    if (!x.start(whyNot, 1280, 800)) GTEST_SKIP() << whyNot;
    environment.push_back("DISPLAY=" + x.display());

    constexpr std::size_t kEcho = 4800;  // 100 ms at 48 kHz
    const std::string recording = (dir / "rec.wav").string();
    bool serverStarted = false, qtractorStarted = false;
    // One session: a server, Qtractor, the click source and a recording; false when the graph did not
    // deliver one (a client that missed its start on a loaded machine), so a fresh one is tried.
    auto run = [&](int attempt) {
        DummyJackServer jackd("clap" + std::to_string(attempt), (dir / "jackd.log").string());
        if (!jackd.started()) return false;
        serverStarted = true;
        std::vector<std::string> env = environment;
        for (const std::string& e : jackd.environment()) env.push_back(e);
        Child qtractor({"qtractor", (dir / "clap.qtr").string()}, env, "", (dir / "qtractor.log").string());
        // Qtractor's Master bus appears once the session is open and its engine runs.
        if (!waitFor([&] { return runWith(env, "jack_lsp | grep -q 'Qtractor:Master/out_1'") == 0; }, 60)) return false;
        qtractorStarted = true;
        Child metro({"jack_metro", "-n", "metro", "-b", "120", "-f", "1000", "-D", "5", "-A", "0.8"}, env);
        if (!waitFor([&] { return runWith(env, "jack_connect metro:120_bpm Qtractor:Master/in_1") == 0; }, 5))
            return false;
        runWith(env, "jack_connect metro:120_bpm Qtractor:Master/in_2");
        Child recorder({"jack_rec", "-f", recording, "-d", "3", "-b", "32", "Qtractor:Master/out_1", "metro:120_bpm"},
                       env);
        const bool recorded = recorder.wait(15) == 0;
        recorder.stop();
        metro.stop();
        qtractor.stop(5);
        jackd.stop();
        return recorded;
    };
    // What a recording shows wrong; empty when each click is heard at once and again 100 ms later.
    auto faults = [&](const AudioBuffer& audio) {
        const std::vector<size_t> clicks = onsets(audio.channels[1], 0.1f), heard = onsets(audio.channels[0], 0.1f);
        if (clicks.size() < 2) return std::string("the click source was not recorded");
        auto near = [&](size_t at) {
            return std::any_of(heard.begin(), heard.end(), [&](size_t h) { return h + 2 >= at && h <= at + 2; });
        };
        std::string found;
        for (size_t c : clicks) {
            if (!near(c)) found += "no dry click at " + std::to_string(c) + "; ";
            if (c + kEcho + 240 < audio.frames() && !near(c + kEcho))
                found += "no echo 100 ms after the click at " + std::to_string(c) + "; ";
        }
        if (!found.empty()) {
            found += "heard at";
            for (size_t h : heard) found += " " + std::to_string(h);
        }
        return found;
    };
    std::string lastFaults;
    bool recorded = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!run(attempt)) continue;
        recorded = true;
        AudioBuffer audio;
        std::string error;
        ASSERT_TRUE(readAudioFile(recording, audio, error)) << error;
        ASSERT_EQ(audio.channels.size(), 2u);
        lastFaults = faults(audio);
        if (lastFaults.empty()) break;
    }
    if (!serverStarted) GTEST_SKIP() << "a JACK server cannot start here";
    ASSERT_TRUE(qtractorStarted) << "Qtractor did not start its engine; see " << (dir / "qtractor.log");
    ASSERT_TRUE(recorded) << "no session delivered a recording";
    EXPECT_EQ(lastFaults, "");
}
