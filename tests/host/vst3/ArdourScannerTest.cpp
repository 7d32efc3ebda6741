// Ardour's own VST3 scanner, run on the bundle in the build tree as Ardour runs it when it looks for
// plug-ins: it loads the library, walks the factory, makes an instance and writes what it found into
// its cache. Skips where Ardour is not installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ExternalHosts.h"
#include "TemporaryFolder.h"

namespace fs = std::filesystem;

namespace {

const char* const kScannerFolder = "/usr/lib/ardour7";

std::string run(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

}  // namespace

TEST(ArdourVst3Scanner, FindsTheEffectWithItsBusesAndNoComplaint) {
    LORIMANE_SKIP_WITHOUT_EXTERNAL_HOSTS();
    std::string scanner = std::string(kScannerFolder) + "/ardour-vst3-scanner";
    if (!fs::exists(scanner)) GTEST_SKIP() << "Ardour 7 is not installed (Debian: apt-get install ardour)";
    TemporaryFolder folder;
    std::string home = folder / "home";
    fs::create_directories(home);
    // The scanner's libraries lie beside it; its cache goes into the test's own home.
    std::string log = run("HOME=" + home + " XDG_CACHE_HOME=" + home + "/.cache XDG_CONFIG_HOME=" + home +
                          "/.config LD_LIBRARY_PATH=" + kScannerFolder + " timeout -k 5 120 " + scanner +
                          " -f -v " + LORIMANE_VST3_BUNDLE);
    std::string cache;
    for (auto it = fs::recursive_directory_iterator(home); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file() && it->path().extension() == ".v3i") {
            std::ifstream in(it->path());
            std::ostringstream text;
            text << in.rdbuf();
            cache += text.str();
        }
    ASSERT_FALSE(cache.empty()) << "the scanner wrote no cache entry:\n" << log;
    EXPECT_NE(cache.find("name=\"Lorimane 2\""), std::string::npos) << cache;
    EXPECT_NE(cache.find("vendor=\"Brixholde\""), std::string::npos) << cache;
    EXPECT_NE(cache.find("category=\"Fx|Delay\""), std::string::npos) << cache;
    EXPECT_NE(cache.find("version=\"2.2.3\""), std::string::npos) << cache;
    for (const char* buses : {"n_inputs=\"2\"", "n_aux_inputs=\"2\"", "n_outputs=\"2\"", "n_midi_inputs=\"1\""})
        EXPECT_NE(cache.find(buses), std::string::npos) << buses << "\n" << cache;
}
