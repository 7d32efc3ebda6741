/*
 * Runs the built editor program as a headless child process and checks its exit status, what it
 * prints, the files it writes and its error messages. runEditor writes the script into the
 * temporary folder and builds a shell command with each argument in single quotes. It reads
 * standard output through popen and standard error from the file it was redirected to. The tests
 * cover a script stopped by a bad line, frames written as PNG both by an option and by a script
 * command, and a preset and setting from the command line that the script prints back.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TemporaryFolder.h"
#include "product/LorimaneProductPlugin.h"
#include "product/ProductPlugin.h"
#include "tools/lorimane-preset/PresetFile.h"

namespace {

// status stays -1 when popen fails or the program does not exit normally; out and err hold its
// standard output and standard error.
struct Result {
    int status = -1;
    std::string out, err;
};

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the program with the arguments (each quoted) and the script as its file.
Result runEditor(const std::filesystem::path& folder, const std::vector<std::string>& args, const std::string& script) {
    const std::filesystem::path scriptPath = folder / "script.txt", errPath = folder / "err.txt";
    std::ofstream(scriptPath) << script;
    std::string command = std::string("'") + LORIMANE_EDITOR + "' --headless --script '" + scriptPath.string() + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    // Standard error goes to a file, so only standard output comes through the pipe and the two
    // can be checked apart.
    command += " 2>'" + errPath.string() + "'";
    Result r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    // Reads until end of file, so out holds everything printed before pclose waits for the program
    // to exit.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) r.out.append(buffer, n);
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = read(errPath);
    return r;
}

TEST(EditorProgram, ABadScriptLineStopsWithItsNumberAndStatusTwo) {
    TemporaryFolder folder;
    Result r = runEditor(folder.path(), {}, "# first\nsize\nfrobnicate 3\nsize\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "size 640 321\n");
    EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;

    // An unknown layout name is refused with the same status, even with an empty script.
    r = runEditor(folder.path(), {"--layout", "tall"}, "");
    EXPECT_EQ(r.status, 2);
}

TEST(EditorProgram, ShotWritesTheFrameAsPng) {
    TemporaryFolder folder;
    const std::filesystem::path shot = folder.path() / "frame.png", inScript = folder.path() / "wide.png";
    // The frame is written twice, once by the --shot option and once by the script's shot command,
    // each to its own file.
    Result r = runEditor(folder.path(), {"--layout", "wide", "--shot", shot.string()}, "shot " + inScript.string() + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const auto& path : {shot, inScript}) {
        const std::string png = read(path);
        // More than 24 bytes, so the width and height read at 16 and 20 lie inside the file.
        ASSERT_GT(png.size(), 24u) << path;
        // A PNG starts with one byte and then the letters PNG; after the eight-byte signature and
        // the IHDR chunk's length and type, width and height follow as big-endian 32-bit numbers
        // at offsets 16 and 20.
        EXPECT_EQ(png.substr(1, 3), "PNG");
        // The header's size: the wide editor.
        auto be32 = [&](size_t at) {
            return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
                   (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
        };
        EXPECT_EQ(be32(16), 926);
        EXPECT_EQ(be32(20), 321);
    }
}

TEST(EditorProgram, PresetAndSettingsApplyBeforeTheScript) {
    TemporaryFolder folder;
    // A preset holding a value of one parameter, and a setting for another.
    std::unique_ptr<GenericPlugin> plugin = makeProductPlugin();
    auto& product = dynamic_cast<LorimaneProductPlugin&>(*plugin);
    std::vector<AbstractPluginParameter*> chosen;
    std::vector<std::string> texts;
    for (int i = 0; i < plugin->getParameterCount() && chosen.size() < 2; ++i) {
        AbstractPluginParameter* p = plugin->getParameter(i);
        const std::string text = p->plainToText(p->normalizedToPlain(0.75f));
        // Skips a parameter whose text at normalised 0.75 equals its current text, since print
        // could not then show that the preset or setting took effect; the loop stops at the first
        // two that differ.
        if (text == p->plainToText(p->value())) continue;
        chosen.push_back(p);
        texts.push_back(text);
    }
    ASSERT_EQ(chosen.size(), 2u);
    float plain;
    // The text is parsed back to a plain value and set on the first parameter only, so only that
    // one is changed in the saved preset.
    ASSERT_TRUE(chosen[0]->textToPlain(texts[0], plain));
    chosen[0]->setValue(plain, 0);
    const std::filesystem::path preset = folder.path() / "quarter.bxp";
    std::string error;
    ASSERT_TRUE(saveAnyPreset(product, preset.string(), -1, error)) << error;
    const std::string first = chosen[0]->name(), second = chosen[1]->name();
    // The plug-in is dropped before the run, so the program can take the values only from the
    // preset file and the --set argument.
    plugin.reset();

    Result r = runEditor(folder.path(), {"--preset", preset.string(), "--set", second + "=" + texts[1]},
                         "print " + first + "\nprint " + second + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, first + " = " + texts[0] + "\n" + second + " = " + texts[1] + "\n");

    // An unknown name in --set fails with status 2, and the error must name it.
    r = runEditor(folder.path(), {"--set", "No Such Parameter=1"}, "");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("No Such Parameter"), std::string::npos) << r.err;
}

}  // namespace
