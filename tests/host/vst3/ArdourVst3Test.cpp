// Ardour 7 with the bundle from the build tree: its own VST3 scanner (which Ardour runs when it looks
// for plug-ins: it loads the library, walks the factory, makes an instance and caches what it found),
// and a session round trip through its headless Lua host (ardour7-lua) on the dummy backend.
// Skips where Ardour is not installed.
//
// Headless Ardour reads only the scanner's cache, which is keyed by the bundle's path as Ardour finds
// it: the bundle is linked into the run's own ~/.vst3 and scanned there, under that very path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "ExternalHosts.h"
#include "TemporaryFolder.h"
#include "host/common/PluginStateChunk.h"
#include "host/vst3/Vst3ParameterList.h"
#include "host/vst3/Vst3StateStream.h"
#include "product/ProductPlugin.h"

namespace fs = std::filesystem;

namespace {

const std::string kArdourLibraries = "/usr/lib/ardour7";

std::string run(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string base64Decoded(const std::string& text) {
    static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        std::size_t v = digits.find(c);
        if (v == std::string::npos) continue;  // padding, line breaks
        bits = (bits << 6) | uint32_t(v);
        if ((count += 6) >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

class ArdourVst3 : public ::testing::Test {
protected:
    void SetUp() override {
        LORIMANE_SKIP_WITHOUT_EXTERNAL_HOSTS();
        if (!fs::exists(kArdourLibraries + "/ardour-vst3-scanner") || run("command -v ardour7-lua").find('/') == std::string::npos)
            GTEST_SKIP() << "Ardour 7 is not installed (Debian: apt-get install --no-install-recommends ardour)";
        home = folder / "home";
        fs::create_directories(home + "/.vst3");
        bundle = home + "/.vst3/Lorimane.vst3";
        fs::create_directory_symlink(LORIMANE_VST3_BUNDLE, bundle);
        environment = "HOME=" + home + " XDG_CONFIG_HOME=" + home + "/.config XDG_CACHE_HOME=" + home + "/.cache ";
    }

    // The scanner's log; its cache entries are in `cache`.
    std::string scan() {
        std::string log = run(environment + "LD_LIBRARY_PATH=" + kArdourLibraries + " timeout -k 5 120 " +
                              kArdourLibraries + "/ardour-vst3-scanner -f -v " + bundle);
        cache.clear();
        for (auto it = fs::recursive_directory_iterator(home + "/.cache"); it != fs::recursive_directory_iterator(); ++it)
            if (it->is_regular_file() && it->path().extension() == ".v3i") cache += readText(it->path());
        return log;
    }

    TemporaryFolder folder;
    std::string home, bundle, environment, cache;
};

}  // namespace

TEST_F(ArdourVst3, ScannerFindsTheEffectWithItsBuses) {
    std::string log = scan();
    ASSERT_FALSE(cache.empty()) << "the scanner wrote no cache entry:\n" << log;
    for (const char* expected : {"name=\"Lorimane 2\"", "vendor=\"Brixholde\"", "category=\"Fx|Delay\"",
                                 "version=\"2.2.3\"", "n_inputs=\"2\"", "n_aux_inputs=\"2\"", "n_outputs=\"2\"",
                                 "n_midi_inputs=\"1\""})
        EXPECT_NE(cache.find(expected), std::string::npos) << expected << "\n" << cache;
}

// A new session: a stereo track with the plug-in and its side chain, a continuous, an enumerated and
// a level parameter set, saved, closed and opened again, then played.
TEST_F(ArdourVst3, SessionKeepsTheValuesAndPlays) {
    scan();
    ASSERT_FALSE(cache.empty());
    const std::map<std::string, float> sets = {{"Delay L Time", 0.25f}, {"Filter 1 Response", 1.0f}, {"Wet Level", 0.4f}};
    fs::path dir = folder.path() / "session";
    std::ostringstream script;
    script << "SESSION_DIR = [[" << dir.string() << "]]\nSNAPSHOT = [[delay]]\nCREATE = true\nSETS = {";
    for (const auto& [name, value] : sets) script << "[\"" << name << "\"] = " << value << ", ";
    script << "}\n" << readText(std::string(LORIMANE_VST3_FIXTURES) + "/ardour-vst3-session.lua");
    std::string scriptPath = folder / "session.lua";
    std::ofstream(scriptPath) << script.str();
    std::string log = run(environment + "timeout -k 5 120 ardour7-lua " + scriptPath);

    std::map<std::string, std::vector<std::string>> records;
    std::map<std::string, float> values;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
        if (f.size() == 3 && f[0] == "VALUE") values[f[1]] = std::stof(f[2]);
        else if (!f.empty() && f[0] != "VALUE") records[f[0]] = f;
    }
    ASSERT_TRUE(records.count("DONE")) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    for (const auto& [name, value] : sets) {
        ASSERT_TRUE(values.count(name)) << name;
        EXPECT_NEAR(values[name], value, 1e-5) << name;
    }
    EXPECT_EQ(records["LATENCY"].at(1), "0");
    EXPECT_EQ(records["ROLLING"].at(1), "true");
    EXPECT_GT(std::stof(records["LEVEL"].at(1)), -40.0f);  // the input sine came through
    EXPECT_EQ(records["PROCESSED"].at(1), "true");

    // The plug-in's own state as the session keeps it, read into an instance of the plug-in: the
    // values are there, not only Ardour's copies of them.
    std::smatch chunk;
    std::string session = readText(dir / "delay.ardour");
    ASSERT_TRUE(std::regex_search(session, chunk, std::regex("<chunk>([^<]*)</chunk>")));
    std::string bytes = base64Decoded(chunk[1]);
    std::size_t start = bytes.find(Vst3StateStream::kMagic);
    ASSERT_NE(start, std::string::npos);
    Vst3StateStream::State state;
    ASSERT_TRUE(Vst3StateStream::decode(bytes.substr(start), state));
    auto plugin = makeProductPlugin();
    PluginStateChunk stateChunk(*plugin);
    ASSERT_TRUE(stateChunk.restoreValues(state.values));
    // Ardour's values are the host values, except for a parameter with steps, where they count the steps.
    for (const auto& [name, value] : sets)
        for (int i = 0; i < plugin->getParameterCount(); ++i) {
            AbstractPluginParameter& p = *plugin->getParameter(i);
            if (p.name() != name) continue;
            if (Vst3ParameterList::steps(p) > 0) {
                EXPECT_EQ(p.value(), p.minValue() + value) << name;
            } else {
                EXPECT_NEAR(Vst3ParameterList::toNormalized(p, p.value()), value, 1e-5) << name;
            }
        }
}
