// Qtractor's own plug-in scanner, the program Qtractor runs on every CLAP file it finds, loads the
// plug-in file and lists the effect with its ports, parameters and abilities. Skipped where Qtractor
// is not installed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/clap/ClapParameterList.h"
#include "product/ProductPlugin.h"

namespace fs = std::filesystem;

namespace {

const char* const kScanner = "/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan";

std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, separator);) fields.push_back(field);
    return fields;
}

}  // namespace

TEST(QtractorScan, FindsTheEffectWithItsPortsParametersAndEditor) {
    if (!fs::exists(kScanner)) GTEST_SKIP() << "Qtractor is not installed";
    // The scanner reads "TYPE:file" lines and answers one line per plug-in it found.
    const fs::path request = fs::temp_directory_path() / ("lorimane-clap-scan-" + std::to_string(::getpid()));
    std::ofstream(request) << "CLAP:" << LORIMANE_CLAP_FILE << "\n";
    std::string output;
    if (FILE* scan = ::popen((std::string(kScanner) + " < " + request.string() + " 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, scan)) output += buffer;
        EXPECT_EQ(::pclose(scan), 0);
    }
    fs::remove(request);

    std::vector<std::string> lines = split(output, '\n');
    ASSERT_EQ(lines.size(), 1u) << output;
    // type | name | audio in:out | MIDI in:out | parameters in:out | abilities | file | index | id
    std::vector<std::string> f = split(lines[0], '|');
    ASSERT_GE(f.size(), 8u) << lines[0];
    EXPECT_EQ(f[0], "CLAP");
    EXPECT_EQ(f[1], "Lorimane 2");
    EXPECT_EQ(f[2], "2:2");
    EXPECT_EQ(f[3], "1:0");
    auto plugin = makeProductPlugin();
    EXPECT_EQ(f[4], std::to_string(ClapParameterList(*plugin).count()) + ":0");
    for (const char* ability : {"GUI", "EXT", "RT"})
        EXPECT_NE(("," + f[5] + ",").find(std::string(",") + ability + ","), std::string::npos) << f[5];
    EXPECT_EQ(f[6], LORIMANE_CLAP_FILE);
    EXPECT_EQ(f[7], "0");
}
