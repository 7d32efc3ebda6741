// lorimane-presetgen, run as the build runs it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TemporaryFolder.h"
#include "product/LorimaneProductPlugin.h"

namespace fs = std::filesystem;

namespace {

// Fixture that writes recipe text files under a temporary "recipes" tree, runs the generator
// executable on that tree into "out", and reads back the files it produced, so each test drives
// the tool exactly as a build step would.
class PresetGeneratorTest : public ::testing::Test {
protected:
    // Parent folders are made first because opening the stream in a folder that does not exist
    // fails silently; an existing recipe at the same path is overwritten.
    void recipe(const std::string& relative, const std::string& text) {
        fs::path p = folder.path() / "recipes" / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    // Exit status; the error stream goes to `err`.
    int generate() {
        // Every path is quoted so the shell keeps names with spaces, such as "Component Presets",
        // in one argument; standard error goes to err.txt so its text can be checked after the
        // run.
        std::string command = std::string("\"") + LORIMANE_PRESETGEN + "\" \"" + (folder / "recipes") +
                              "\" \"" + (folder / "out") + "\" 2>\"" + (folder / "err.txt") + "\"";
        int status = std::system(command.c_str());
        std::ifstream in(folder / "err.txt");
        err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A run ended by a signal yields -1, which never equals the 0 or 2 the tests expect, so a
        // crash always fails.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string read(const std::string& relative) {
        // Binary mode keeps the bytes exact for comparison; a file that was never written reads as
        // an empty string.
        std::ifstream in(folder.path() / "out" / relative, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    TemporaryFolder folder;
    std::string err;
};

}  // namespace

TEST_F(PresetGeneratorTest, RecipesBecomeTheFilesThePlugInWouldSave) {
    recipe("FactoryPresets/Echoes/Short.recipe", "# intent\n\nDelay L Time = 95\nWet Level = -6\n");
    recipe("ApplicationData/Component Presets/EG/Default.recipe", "EG 1 Attack = 0.01\n");
    ASSERT_EQ(generate(), 0) << err;

    // The recipe starts from every parameter's default, not from the default preset.
    LorimaneProductPlugin plugin;
    // Every parameter is reset to its default first, so the only changes are the lines the recipe
    // names.
    for (int i = 0; i < plugin.getParameterCount(); ++i)
        plugin.getParameter(i)->setValue(plugin.getParameter(i)->defaultValue(), 0);
    AbstractPluginParameter* time = &plugin.delays.set(0).time;
    AbstractPluginParameter* wet = &plugin.wetLevel;
    float plain;
    // The recipe values go through the parameter's own text parsing, so the expected file holds
    // whatever plain value "95" and "-6" parse to.
    ASSERT_TRUE(time->textToPlain("95", plain));
    time->setValue(plain, 0);
    ASSERT_TRUE(wet->textToPlain("-6", plain));
    wet->setValue(plain, 0);
    // The generated preset must match, byte for byte, the serialization the plugin itself produces
    // for all its parameters.
    EXPECT_EQ(read("FactoryPresets/Echoes/Short.bxp"), plugin.presets().allParameters().serialize(5));

    // A recipe under "Component Presets/EG" must become an .eg file holding only the first EG
    // collection, serialized by the plugin.
    ParameterCollection& eg = *plugin.presets().componentCollection(LorimaneProductPlugin::EGKind, 0);
    ASSERT_TRUE(plugin.egs.set(0).attack.textToPlain("0.01", plain));
    plugin.egs.set(0).attack.setValue(plain, 0);
    EXPECT_EQ(read("ApplicationData/Component Presets/EG/Default.eg"), eg.serialize(1));
}

// Each bad recipe must end the tool with status 2 and exactly one error line that starts with the
// tool's name.
TEST_F(PresetGeneratorTest, BadRecipesAreRefusedWithOneLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"FactoryPresets/A.recipe", "No Such Parameter = 1\n"},
        {"FactoryPresets/A.recipe", "Wet Level = loud\n"},
        {"FactoryPresets/A.recipe", "Wet Level\n"},
        {"ApplicationData/Component Presets/EG/A.recipe", "Wet Level = -6\n"},  // outside the section
        {"ApplicationData/Component Presets/Reverbs/A.recipe", "\n"},
        {"Elsewhere/A.recipe", "\n"},
    };
    for (const auto& [path, text] : cases) {
        // Clearing the recipes tree before each case ensures that only this case's recipe is read,
        // not one left by an earlier case.
        fs::remove_all(folder.path() / "recipes");
        recipe(path, text);
        EXPECT_EQ(generate(), 2) << path << ": " << text;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(err.rfind("lorimane-presetgen: ", 0), 0u) << err;
    }
}
