/*
 * Routes one instance's preset work. Full presets go through all_, loaded by a CustomPresetLoader
 * for the current version with an OlderPresetLoader as fallback. Component presets go through
 * collections indexed first by kind, then by instance. Folder managers come from
 * PersistenceGlobals; without it, kinds are numbered locally and lookups and rescans are skipped.
 * collectAllParameters must run once every parameter exists, because all_ takes the owner's list
 * as it is at that moment.
 */
#include "persistence/PluginPresets.h"

#include <fstream>
#include <sstream>

#include "persistence/CollectionPresetLoader.h"
#include "persistence/CustomPresetLoader.h"
#include "persistence/OlderPresetLoader.h"
#include "persistence/PersistenceGlobals.h"

PluginPresets::PluginPresets(GenericPlugin& plugin, std::string tag)
    : plugin_(plugin), tag_(std::move(tag)), all_(plugin, tag_) {}

void PluginPresets::collectAllParameters() {
    // Cleared first, so a second call rebuilds the list instead of appending duplicates.
    all_.clear();
    all_.addAll();
}

int PluginPresets::registerComponentKind(const std::string& folderName, const std::string& extension) {
    PersistenceGlobals* globals = PersistenceGlobals::instance();
    // Without the process-wide globals, each call answers a fresh local number, the current count
    // of kinds.
    int kind = globals ? globals->registerComponentKind(folderName, extension)
                       : static_cast<int>(components_.size());
    // The outer list grows so that the kind has an empty instance list even before any collection
    // is added to it.
    if (static_cast<int>(components_.size()) <= kind) components_.resize(static_cast<std::size_t>(kind) + 1);
    return kind;
}

int PluginPresets::addComponentCollection(int kind, int firstParameter, int count) {
    if (kind < 0) return -1;
    if (static_cast<int>(components_.size()) <= kind) components_.resize(static_cast<std::size_t>(kind) + 1);
    // Each component collection writes the plug-in's own preset tag.
    auto collection = std::make_unique<ParameterCollection>(plugin_, tag_);
    collection->addRange(firstParameter, count);
    auto& list = components_[static_cast<std::size_t>(kind)];
    list.push_back(std::move(collection));
    // The new collection's place within its kind: the third collection added to a kind answers 2.
    return static_cast<int>(list.size()) - 1;
}

int PluginPresets::addComponentCollection(int kind, const std::vector<AbstractPluginParameter*>& parameters) {
    if (kind < 0) return -1;
    if (static_cast<int>(components_.size()) <= kind) components_.resize(static_cast<std::size_t>(kind) + 1);
    auto collection = std::make_unique<ParameterCollection>(plugin_, tag_);
    for (AbstractPluginParameter* p : parameters) collection->add(p);
    auto& list = components_[static_cast<std::size_t>(kind)];
    list.push_back(std::move(collection));
    return static_cast<int>(list.size()) - 1;
}

int PluginPresets::componentInstanceCount(int kind) const {
    if (kind < 0 || kind >= static_cast<int>(components_.size())) return 0;
    return static_cast<int>(components_[static_cast<std::size_t>(kind)].size());
}

ParameterCollection* PluginPresets::componentCollection(int kind, int instance) {
    if (kind < 0 || kind >= static_cast<int>(components_.size())) return nullptr;
    auto& list = components_[static_cast<std::size_t>(kind)];
    if (instance < 0 || instance >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(instance)].get();
}

bool PluginPresets::loadPresetFile(const GenericPlugin::PresetRecord& preset) {
    std::ifstream file(preset.path, std::ios::binary | std::ios::ate);
    // Opened at the end, so tellg gives the file size. A failed size query or a file above
    // kMaxFileBytes is refused before anything is allocated.
    if (!file || file.tellg() < 0 || static_cast<std::size_t>(file.tellg()) > PresetLoader::kMaxFileBytes)
        return false;
    std::string bytes(static_cast<std::size_t>(file.tellg()), '\0');
    file.seekg(0);
    if (!file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
    return loadPresetData(bytes, true);
}

bool PluginPresets::loadPresetData(const std::string& bytes, bool keepFreeze) {
    AbstractPluginParameter* freeze = keepFreeze ? freeze_ : nullptr;
    // The switch's value is taken before either loader runs, so it can be put back whatever they
    // do.
    float frozen = freeze ? freeze->value() : 0.0f;
    // Each loader checks the whole of the bytes before it changes anything, so a refusal by both
    // leaves the plug-in as it was.
    auto read = [&](PresetLoader& loader) {
        // Each attempt reads from a fresh stream over the same bytes, so the older loader starts
        // at the beginning however far the current one read.
        std::istringstream stream(bytes);
        BinaryDataReader reader(stream);
        return loader.load(reader, -1);
    };
    CustomPresetLoader current(plugin_, tag_, kPresetVersion);
    bool loaded = read(current);
    // The older layouts are tried only after the current version refused, and only when formats
    // were given.
    if (!loaded && older_) {
        OlderPresetLoader previous(plugin_, tag_, *older_);
        loaded = read(previous);
    }
    // The value is set only when it differs, which avoids a needless write; this also runs after a
    // refusal.
    if (freeze && freeze->value() != frozen) freeze->setValue(frozen, 0);
    return loaded;
}

bool PluginPresets::savePresetFile(const GenericPlugin::PresetRecord& preset) {
    bool saved = all_.saveToFile(preset.path, kPresetVersion);
    // The main folder is reset to its own path whether or not the save succeeded, so its listing
    // picks up a new or replaced file.
    if (PersistenceGlobals* globals = PersistenceGlobals::instance()) {
        PresetManager& main = globals->mainPresets();
        main.setFolder(main.path());
    }
    return saved;
}

bool PluginPresets::findPreset(const std::string& name, GenericPlugin::PresetRecord& preset) {
    PersistenceGlobals* globals = PersistenceGlobals::instance();
    std::optional<GenericPlugin::PresetRecord> found =
        globals ? globals->mainPresets().recordByName(name) : std::nullopt;
    // On false, preset is left as it was; without the globals, no name is ever found.
    if (!found) return false;
    preset = std::move(*found);
    return true;
}

bool PluginPresets::loadComponentPreset(const std::string& path, int version, int kind, int instance) {
    ParameterCollection* collection = componentCollection(kind, instance);
    if (!collection) return false;
    CollectionPresetLoader loader(*collection, tag_);
    return loader.loadFile(path, version);
}

bool PluginPresets::saveComponentPreset(const std::string& path, int version, int kind, int instance) {
    ParameterCollection* collection = componentCollection(kind, instance);
    // The kind's folder is rescanned even when the collection is missing or the write failed.
    bool saved = collection && collection->saveToFile(path, version);
    if (PersistenceGlobals* globals = PersistenceGlobals::instance())
        if (PresetManager* manager = globals->componentPresets(kind))
            manager->scan(manager->path(), PresetFolder::kScanBudgetMs);
    return saved;
}

bool PluginPresets::loadDefaultComponentPreset(int kind, int instance) {
    PersistenceGlobals* globals = PersistenceGlobals::instance();
    PresetManager* manager = globals ? globals->componentPresets(kind) : nullptr;
    if (!manager) return false;
    // Scanning first lets a "Default" file added since the last scan be found. It is then loaded
    // with kComponentVersion.
    manager->scan(manager->path(), PresetFolder::kScanBudgetMs);
    PresetEntry* entry = manager->findByName("Default");
    return entry && loadComponentPreset(entry->path, kComponentVersion, kind, instance);
}
