// The delay engine wired to the preset files, the shared preset managers and the settings store.

#include <gtest/gtest.h>

#include <filesystem>

#include "TempHome.h"
#include "engine/LorimaneSettings.h"
#include "framework/DefaultEventReceiver.h"
#include "persistence/GlobalSettings.h"
#include "persistence/PersistenceGlobals.h"
#include "persistence/RegistryWriter.h"
#include "product/LorimaneProductPlugin.h"

namespace {

// Moves every parameter away from its default, each to a different valid value.
void scramble(GenericPlugin& plugin, float phase) {
    for (int i = 0; i < plugin.getParameterCount(); ++i) {
        AbstractPluginParameter* p = plugin.getParameter(i);
        // Each parameter sits 0.37 further along the normalized range, wrapped into [0, 1), so
        // neighbours get distinct positions. With phase 0.3, parameter 2 lands at fmod(1.04, 1) =
        // 0.04 before normalizedToPlain maps it into that parameter's own range.
        float t = std::fmod(phase + 0.37f * float(i), 1.0f);
        p->setValue(p->normalizedToPlain(t), 0);
    }
}

// Every parameter's value in index order, so two whole-plug-in states compare with one vector
// equality.
std::vector<float> values(GenericPlugin& plugin) {
    std::vector<float> v;
    for (int i = 0; i < plugin.getParameterCount(); ++i) v.push_back(plugin.getParameter(i)->value());
    return v;
}

// Only the product name is set. The tests hand this record to defaultPresetFolder and productKey
// to reach the folder and settings key that a LorimaneProductPlugin reads when it is constructed.
GenericPlugin::VersionRecord productVersion() {
    GenericPlugin::VersionRecord version;
    version.productName = "Lorimane";
    return version;
}

struct LorimanePresets : ::testing::Test {
    TempHome home;
    std::string file(const std::string& name) { return home.path(name); }
};

}  // namespace

TEST_F(LorimanePresets, SaveLoadAndSaveAgainGivesTheSameBytes) {
    LorimaneProductPlugin plugin;
    scramble(plugin, 0.3f);
    // Delay Freeze never comes from a preset, so it is pinned to 0 before saving and again before
    // loading; otherwise the final comparison would differ on it.
    plugin.delayFreeze.setValue(0.0f, 0);
    // A value closer to the one the loading instance holds than the float epsilon comes back too.
    AbstractPluginParameter* glide = nullptr;
    for (int i = 0; i < plugin.getParameterCount(); ++i)
        if (plugin.getParameter(i)->name() == "XLFO 2 Step 13 Glide") glide = plugin.getParameter(i);
    ASSERT_NE(glide, nullptr);
    glide->setValue(1e-7f, 0);
    ASSERT_TRUE(plugin.savePreset({"A", file("A.bxp")}));
    std::string first = TempHome::readFile(file("A.bxp"));
    // 12 header bytes, then 705 four-byte values.
    ASSERT_EQ(first.size(), 12u + 4u * 705u);
    EXPECT_EQ(first.substr(0, 4), "BLms");
    std::vector<float> saved = values(plugin);

    scramble(plugin, 0.8f);
    plugin.delayFreeze.setValue(0.0f, 0);
    // Dry Enabled is kept across loads, so the saved value is put back by hand; the load alone
    // would leave the scrambled one.
    plugin.dryEnabled.setValue(saved[std::size_t(plugin.dryEnabled.index())], 0);
    // 0 is less than float epsilon from the saved 1e-7, yet the load must still write 1e-7 for the
    // values to equal saved.
    glide->setValue(0.0f, 0);
    ASSERT_TRUE(plugin.loadPreset({"A", file("A.bxp")}));
    EXPECT_EQ(values(plugin), saved);
    ASSERT_TRUE(plugin.savePreset({"B", file("B.bxp")}));
    // Resaving the loaded state reproduces the first file byte for byte.
    EXPECT_EQ(TempHome::readFile(file("B.bxp")), first);
}

TEST_F(LorimanePresets, DryEnabledAndFreezeKeepTheirStateAcrossLoads) {
    LorimaneProductPlugin plugin;
    plugin.dryEnabled.setValue(1.0f, 0);
    plugin.delayFreeze.setValue(1.0f, 0);
    ASSERT_TRUE(plugin.savePreset({"On", file("On.bxp")}));
    plugin.dryEnabled.setValue(0.0f, 0);
    plugin.delayFreeze.setValue(0.0f, 0);
    ASSERT_TRUE(plugin.loadPreset({"On", file("On.bxp")}));
    // Both keep the 0 set after saving rather than the saved 1.
    EXPECT_EQ(plugin.dryEnabled.value(), 0.0f);
    EXPECT_EQ(plugin.delayFreeze.value(), 0.0f);

    // A failing load leaves both alone too.
    TempHome::writeFile(file("bad.bxp"), "BLms");
    // Freeze goes to 1 first so that a failing load which reset it would show; the file holds only
    // the four tag bytes.
    plugin.delayFreeze.setValue(1.0f, 0);
    EXPECT_FALSE(plugin.loadPreset({"bad", file("bad.bxp")}));
    EXPECT_EQ(plugin.delayFreeze.value(), 1.0f);
}

TEST_F(LorimanePresets, EachComponentKindCoversItsSectionAndALoadTouchesOnlyIt) {
    LorimaneProductPlugin plugin;
    struct Case {
        int kind;
        int instances;
        int size;
        const char* firstName;
    };
    // Each row gives the kind, its instance count, the parameters per instance and, where given,
    // the first parameter's name.
    const Case cases[] = {
        {LorimaneProductPlugin::DelaysKind, 1, 17, "Delay L Time"},
        {LorimaneProductPlugin::FiltersKind, 1, 15, nullptr},
        {LorimaneProductPlugin::XLFOKind, 6, 73, "XLFO 1 Frequency"},
        {LorimaneProductPlugin::EGKind, 6, 8, nullptr},
        {LorimaneProductPlugin::EFKind, 4, 3, nullptr},
        {LorimaneProductPlugin::MidiKind, 10, 3, nullptr},
    };
    PluginPresets& presets = plugin.presets();
    for (const Case& c : cases) {
        ASSERT_EQ(presets.componentInstanceCount(c.kind), c.instances) << c.kind;
        for (int n = 0; n < c.instances; ++n)
            EXPECT_EQ(presets.componentCollection(c.kind, n)->size(), c.size);
        if (c.firstName) {
            EXPECT_EQ(presets.componentCollection(c.kind, 0)->at(0)->name(), c.firstName);
        }
    }

    // Save the second XLFO, move everything, load it back: the XLFO returns, nothing else moves.
    scramble(plugin, 0.2f);
    ParameterCollection& xlfo2 = *presets.componentCollection(LorimaneProductPlugin::XLFOKind, 1);
    std::vector<float> section = xlfo2.captureValues();
    std::string path = file("x.xlfo");
    // Saved as component version 1 from instance 1 of the XLFO kind, which is XLFO 2; the load
    // below names the same version and instance.
    ASSERT_TRUE(presets.saveComponentPreset(path, 1, LorimaneProductPlugin::XLFOKind, 1));
    scramble(plugin, 0.6f);
    std::vector<float> before = values(plugin);
    ASSERT_TRUE(presets.loadComponentPreset(path, 1, LorimaneProductPlugin::XLFOKind, 1));
    EXPECT_TRUE(xlfo2.matches(section));
    std::vector<float> after = values(plugin);
    // Parameters outside xlfo2, matched by global index, must keep their values from the second
    // scramble.
    for (int i = 0; i < plugin.getParameterCount(); ++i) {
        bool inSection = false;
        for (AbstractPluginParameter* p : xlfo2.parameters()) inSection |= p->index() == i;
        if (!inSection) {
            EXPECT_EQ(after[std::size_t(i)], before[std::size_t(i)]) << i;
        }
    }
    // The component version is exact.
    EXPECT_FALSE(presets.loadComponentPreset(path, 2, LorimaneProductPlugin::XLFOKind, 1));
}

TEST_F(LorimanePresets, TheProductsLastInstanceReleasesThePersistenceObjectsTheBareEngineNeverMakes) {
    {
        LorimanePlugin engine;
        EXPECT_EQ(PersistenceGlobals::instance(), nullptr);
    }
    {
        LorimaneProductPlugin first;
        ASSERT_NE(PersistenceGlobals::instance(), nullptr);
        {
            LorimaneProductPlugin second;
        }
        EXPECT_NE(PersistenceGlobals::instance(), nullptr);
    }
    // Only when the last product instance is destroyed does the pointer return to null and the
    // instance count to 0.
    EXPECT_EQ(PersistenceGlobals::instance(), nullptr);
    EXPECT_EQ(GenericPlugin::instanceCount(), 0);
}

TEST_F(LorimanePresets, TheDefaultPresetLoadsAtConstructionIncludingKeptParameters) {
    std::vector<float> stored;
    {
        LorimaneProductPlugin plugin;
        scramble(plugin, 0.45f);
        // Dry Enabled is a kept parameter, yet the load at construction still sets it to this 0.
        plugin.dryEnabled.setValue(0.0f, 0);
        stored = values(plugin);
        std::string folder = defaultPresetFolder(productVersion());
        // The folder string is joined directly to the file name below.
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(plugin.savePreset({"Default Setting", folder + "Default Setting.bxp"}));
    }
    LorimaneProductPlugin plugin;
    // Delay Freeze never comes from a preset, so the new instance holds its default there.
    stored[std::size_t(plugin.delayFreeze.index())] = plugin.delayFreeze.defaultValue();
    EXPECT_EQ(values(plugin), stored);
    EXPECT_EQ(plugin.dryEnabled.value(), 0.0f);
    EXPECT_EQ(plugin.presetState().record().name, "Default Setting");
}

TEST_F(LorimanePresets, AProgramChangeLoadsItsPresetOnTheOwnerThread) {
    std::string folder = defaultPresetFolder(productVersion());
    {
        LorimaneProductPlugin plugin;
        std::filesystem::create_directories(folder);
        // A and B differ only in Wet Level, so the level shows which one loaded.
        plugin.wetLevel.setValue(0.25f, 0);
        ASSERT_TRUE(plugin.savePreset({"A", folder + "A.bxp"}));
        plugin.wetLevel.setValue(0.5f, 0);
        ASSERT_TRUE(plugin.savePreset({"B", folder + "B.bxp"}));
    }
    LorimaneProductPlugin plugin;
    plugin.sharedSettings()->enableMidiProgramChanges = true;
    auto& receiver = static_cast<DefaultEventReceiver&>(plugin.eventReceiver()).channelReceiver();
    EXPECT_FALSE(plugin.deliverProgramChange());
    // Program 1 on channel 0 selects B, the second of the two presets saved above; here it is only
    // queued.
    receiver.programChange(0, 1);
    EXPECT_NE(plugin.wetLevel.value(), 0.5f);  // nothing loads on the calling (audio) thread
    // Delivery on the owner side performs the queued load and reports whether one happened.
    ASSERT_TRUE(plugin.deliverProgramChange());
    EXPECT_FLOAT_EQ(plugin.wetLevel.value(), 0.5f);
    EXPECT_EQ(plugin.presetState().record().name, "B");
    receiver.programChange(0, 7);  // no preset has that number
    EXPECT_FALSE(plugin.deliverProgramChange());
}

TEST_F(LorimanePresets, TheEditorPreferencesReadBackClampedAndAreStored) {
    // These values are written under the product's settings key before any instance exists, so the
    // first constructor reads them.
    RegistryWriter writer(productKey(productVersion()));
    writer.intValue(LorimaneSettings::kExpandedSectionKey, 3, 0);
    // 7 is out of range and reads back clamped to 1.
    writer.intValue(LorimaneSettings::kInterfaceLayoutKey, 7, 0);
    writer.intValue(LorimaneSettings::kShowModulationKey, 1, 0);
    {
        LorimaneProductPlugin plugin;
        auto& settings = static_cast<LorimaneSettings&>(plugin.settings());
        EXPECT_EQ(settings.expandedSection.get(), 3);
        EXPECT_EQ(settings.interfaceLayout.get(), 1);
        EXPECT_TRUE(settings.showModulation.get());
        EXPECT_EQ(plugin.getEditorWidth(), 926);
        // Destroying this instance stores the changes, and the next instance reads them back.
        settings.showModulation = false;
        settings.expandedSection = -1;
    }
    LorimaneProductPlugin plugin;
    auto& settings = static_cast<LorimaneSettings&>(plugin.settings());
    EXPECT_FALSE(settings.showModulation.get());
    EXPECT_EQ(settings.expandedSection.get(), -1);
    EXPECT_EQ(settings.interfaceLayout.get(), 1);
}
