// The preset-discovery factory as a host's preset browser uses it: the provider declares the preset
// folder and file type, the host crawls the folder and asks for each file's metadata (name, plug-in,
// category), and a preset it found loads into an instance through the preset-load extension.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ClapTestHost.h"
#include "host/clap/ClapPresetDiscovery.h"
#include "host/common/PluginStateRecord.h"

using namespace claptest;
namespace fs = std::filesystem;

namespace {

// Drives the module's preset-discovery factory as a host's browser would. Indexer records what the
// provider declares through its callbacks and, for each file, the name, plug-in id and features it
// reports. The test crawls the one declared folder itself and asks for every file's metadata. A
// file it found is then loaded into a real instance through the preset-load extension, and the
// saved state is decoded to check the preset's name. A limited output list shows how the remaining
// parameter reports spread over two flushes.
Module& module() {
    static Module m(LORIMANE_CLAP_FILE);
    return m;
}

// What the provider declared, and what it told of each preset.
struct Indexer {
    Indexer() {
        indexer.clapVersion = clap::kVersion;
        indexer.name = "Lorimane test indexer";
        // The captureless callbacks find this object through indexerData, so an Indexer that was
        // moved would leave the provider writing to the old address.
        indexer.indexerData = this;
        indexer.declareFiletype = [](const clap::PresetIndexer* i, const clap::PresetFiletype* t) {
            static_cast<Indexer*>(i->indexerData)->extensions.push_back(t->fileExtension);
            return true;
        };
        indexer.declareLocation = [](const clap::PresetIndexer* i, const clap::PresetLocation* l) {
            // A null location becomes an empty path instead of being passed to the string
            // constructor.
            static_cast<Indexer*>(i->indexerData)->locations.push_back({l->flags, l->kind, l->location ? l->location : ""});
            return true;
        };
        // Soundpacks are accepted and ignored, and the indexer offers no extensions.
        indexer.declareSoundpack = [](const clap::PresetIndexer*, const void*) { return true; };
        indexer.getExtension = [](const clap::PresetIndexer*, const char*) -> const void* { return nullptr; };
    }

    struct Location {
        uint32_t flags, kind;
        std::string path;
    };
    struct Preset {
        std::string name, plugin;
        std::vector<std::string> features;
    };

    // Asks for the metadata of one file; false when the provider refused it.
    bool metadata(const clap::PresetProvider* provider, const std::string& file) {
        clap::PresetMetadataReceiver r{};
        r.receiverData = this;
        r.onError = [](const clap::PresetMetadataReceiver* r, int32_t, const char*) {
            ++static_cast<Indexer*>(r->receiverData)->errors;
        };
        r.beginPreset = [](const clap::PresetMetadataReceiver* r, const char* name, const char*) {
            // Each beginPreset opens a record, and later callbacks write to the last one, so they
            // depend on beginPreset coming first.
            static_cast<Indexer*>(r->receiverData)->presets.push_back({name, "", {}});
            return true;
        };
        r.addPluginId = [](const clap::PresetMetadataReceiver* r, const clap::UniversalPluginId* id) {
            // The plug-in is stored as abi:id, so one string comparison checks both parts.
            static_cast<Indexer*>(r->receiverData)->presets.back().plugin = std::string(id->abi) + ":" + id->id;
        };
        r.setSoundpackId = [](const clap::PresetMetadataReceiver*, const char*) {};
        r.setFlags = [](const clap::PresetMetadataReceiver*, uint32_t) {};
        // Both fields share a signature, so one no-op lambda serves them both.
        r.addCreator = r.setDescription = [](const clap::PresetMetadataReceiver*, const char*) {};
        r.setTimestamps = [](const clap::PresetMetadataReceiver*, clap::Timestamp, clap::Timestamp) {};
        r.addFeature = [](const clap::PresetMetadataReceiver* r, const char* feature) {
            static_cast<Indexer*>(r->receiverData)->presets.back().features.push_back(feature);
        };
        r.addExtraInfo = [](const clap::PresetMetadataReceiver*, const char*, const char*) {};
        // Only file locations are asked for; the result is the provider's answer, separate from
        // the errors counted.
        return provider->getMetadata(provider, clap::kPresetLocationFile, file.c_str(), &r);
    }

    clap::PresetIndexer indexer{};
    std::vector<std::string> extensions;
    std::vector<Location> locations;
    std::vector<Preset> presets;
    int errors = 0;
};

}  // namespace

TEST(ClapPresetDiscovery, TheCategoryIsTheFolderBelowThePresetFolder) {
    struct Case {
        const char *folder, *file, *category;
    } cases[] = {
        {"/p/Presets/", "/p/Presets/Ambient/Wide Space.bxp", "Ambient"},
        {"/p/Presets", "/p/Presets/Ambient/Wide Space.bxp", "Ambient"},
        {"/p/Presets", "/p/Presets/Rhythmic/Dotted/Eighths.bxp", "Rhythmic/Dotted"},
        {"/p/Presets", "/p/Presets/Plain.bxp", ""},
        {"/p/Presets", "/elsewhere/Ambient/Wide Space.bxp", ""},
    };
    // The category is the path between the folder and the file's directory. A trailing slash on
    // the folder changes nothing, and a file at the top or outside the folder has no category.
    for (const Case& k : cases) EXPECT_EQ(ClapPresetDiscovery::categoryOf(k.folder, k.file), k.category) << k.file;
}

TEST(ClapPresetDiscovery, ListsTheFactoryPresetsWithTheirCategoriesAndLoadsThem) {
    ASSERT_TRUE(module().entry()) << module().error();
    auto* factory = static_cast<const clap::PresetDiscoveryFactory*>(
        module().entry()->getFactory(clap::kPresetDiscoveryFactoryId));
    ASSERT_TRUE(factory);
    // The compatibility id must return the very same factory pointer.
    EXPECT_EQ(module().entry()->getFactory(clap::kPresetDiscoveryFactoryIdCompat), factory);
    ASSERT_EQ(factory->count(factory), 1u);
    const clap::PresetProviderDescriptor* d = factory->getDescriptor(factory, 0);
    ASSERT_TRUE(d);
    EXPECT_EQ(factory->getDescriptor(factory, 1), nullptr);

    Indexer indexer;
    EXPECT_EQ(factory->create(factory, &indexer.indexer, "com.brixholde.other"), nullptr);
    const clap::PresetProvider* provider = factory->create(factory, &indexer.indexer, d->id);
    ASSERT_TRUE(provider);
    ASSERT_TRUE(provider->init(provider));
    EXPECT_EQ(indexer.extensions, std::vector<std::string>{"bxp"});
    ASSERT_EQ(indexer.locations.size(), 1u);
    const Indexer::Location location = indexer.locations[0];
    EXPECT_EQ(location.kind, uint32_t{clap::kPresetLocationFile});
    EXPECT_TRUE(location.flags & clap::kPresetIsFactoryContent);
    // The declared location must exist on disk for the crawl below to find files.
    ASSERT_TRUE(fs::is_directory(location.path)) << location.path;

    // The host crawls the location for files of the type declared.
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(location.path))
        if (entry.is_regular_file() && entry.path().extension() == ".bxp") files.push_back(entry.path().string());
    ASSERT_GT(files.size(), 10u);
    for (const std::string& file : files) EXPECT_TRUE(indexer.metadata(provider, file)) << file;
    // One beginPreset per file in crawl order, so presets[i] belongs to files[i].
    ASSERT_EQ(indexer.presets.size(), files.size());
    std::set<std::string> categories;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const Indexer::Preset& preset = indexer.presets[i];
        EXPECT_EQ(preset.name, fs::path(files[i]).stem().string());
        EXPECT_EQ(preset.plugin, "clap:com.brixholde.lorimane");
        for (const std::string& feature : preset.features) categories.insert(feature);
    }
    EXPECT_GT(categories.size(), 1u) << "the factory presets come in categories";
    // A file that is no preset of the plug-in is refused.
    EXPECT_FALSE(indexer.metadata(provider, location.path + "/no such preset.bxp"));
    EXPECT_GT(indexer.errors, 0);
    provider->destroy(provider);

    // A preset the host found loads into an instance, which reports the new values.
    Host host;
    const clap::PluginFactory* plugins = module().factory();
    Instance instance;
    instance.plugin = plugins->createPlugin(plugins, host.host(), "com.brixholde.lorimane");
    const clap::Plugin* p = instance.plugin;
    ASSERT_TRUE(p && p->init(p));
    auto* load = static_cast<const clap::PluginPresetLoad*>(p->getExtension(p, clap::kExtPresetLoad));
    auto* params = static_cast<const clap::PluginParams*>(p->getExtension(p, clap::kExtParams));
    auto* state = static_cast<const clap::PluginState*>(p->getExtension(p, clap::kExtState));
    ASSERT_TRUE(load && params && state);
    const std::string chosen = files[files.size() / 2];
    ASSERT_TRUE(load->fromLocation(p, clap::kPresetLocationFile, chosen.c_str(), nullptr));
    EXPECT_EQ(host.presetsLoaded, 1);
    Stream saved;
    ASSERT_TRUE(state->save(p, &saved.out));
    PluginStateRecord::State loaded;
    // The saved state is decoded with the same tag that heads it, to read the preset name and the
    // modified flag.
    ASSERT_TRUE(PluginStateRecord::decode("LMCL", saved.data, loaded));
    EXPECT_EQ(loaded.presetName, fs::path(chosen).stem().string());
    // A preset that has just been loaded is not marked modified.
    EXPECT_FALSE(loaded.modified);
    // A host's list that fills up gets the rest of the reports in the next call, none twice.
    OutputEvents out, rest;
    InputEvents none;
    // The list accepts 5 events and refuses the rest, as a full host list would.
    out.limit = 5;
    params->flush(p, none.list(), out.list());
    ASSERT_EQ(out.count, 5u);
    // With no new input, the second flush carries on where the first stopped; the set below
    // catches any id reported twice.
    params->flush(p, none.list(), rest.list());
    EXPECT_GT(rest.count, 0u);
    std::set<clap::Id> ids;
    for (const OutputEvents* list : {&out, &rest})
        for (std::size_t i = 0; i < list->count; ++i) EXPECT_TRUE(ids.insert(list->records[i].id).second);

    // A missing file fails, and the host's error callback runs once.
    EXPECT_FALSE(load->fromLocation(p, clap::kPresetLocationFile, (chosen + ".missing").c_str(), nullptr));
    EXPECT_EQ(host.presetErrors, 1);
    // A plug-in-kind location is refused even when a load key is given.
    EXPECT_FALSE(load->fromLocation(p, clap::kPresetLocationPlugin, nullptr, "0"));
}
