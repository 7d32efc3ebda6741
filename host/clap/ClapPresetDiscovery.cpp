/*
 * Implements the preset-discovery factory. Its create call allocates one Provider per indexer. The
 * host then calls init, which makes a short-lived plug-in instance to learn the preset folder and
 * file extension and declares both to the indexer, and afterwards calls getMetadata once for each
 * file it finds there. The Provider owns the folder and extension strings, because the indexer and
 * the later metadata calls are given pointers into them. Each entry point holds a ControlWordGuard
 * for its whole body.
 */
#include "host/clap/ClapPresetDiscovery.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "framework/ControlWordGuard.h"
#include "host/clap/ClapFactory.h"
#include "host/clap/ClapPlugin.h"
#include "host/common/PluginIdentity.h"
#include "persistence/PresetManager.h"

namespace fs = std::filesystem;

namespace {

// One provider the host made: what it declared, kept for the metadata calls.
struct Provider {
    clap::PresetProvider provider{};
    const clap::PresetIndexer* indexer = nullptr;
    std::string folder;     // the preset folder, as the plug-in finds it
    std::string extension;  // of preset files, without the dot
};

Provider* providerOf(const clap::PresetProvider* p) {
    return static_cast<Provider*>(p->providerData);
}

// Built once, on first use, from the plug-in's identity. The statics keep the name and vendor
// strings alive, so the descriptor's pointers stay valid, and every provider shares this one
// descriptor. A plug-in named Synth gets a provider named "Synth presets".
const clap::PresetProviderDescriptor* descriptor() {
    static const PluginIdentity identity = PluginIdentity::read(ClapPlugin::pluginFactory());
    static const std::string name = identity.name + " presets";
    static const clap::PresetProviderDescriptor made{clap::kVersion, ClapPresetDiscovery::kProviderId, name.c_str(),
                                                     identity.vendor.c_str()};
    return &made;
}

bool init(const clap::PresetProvider* p) {
    ControlWordGuard controlWord;
    Provider& self = *providerOf(p);
    try {
        // An instance finds the preset folder, and the first one installs the factory presets there.
        auto plugin = ClapPlugin::pluginFactory() ? ClapPlugin::pluginFactory()() : nullptr;
        // The instance lives only until the end of the try block. A null factory, a null folder or
        // an empty path ends init with false before anything is declared, and the catch does the
        // same for any exception.
        auto* presets = plugin ? static_cast<PresetManager*>(plugin->getPresetFolder(-1)) : nullptr;
        if (!presets || presets->path().empty()) return false;
        self.folder = fs::path(presets->path()).lexically_normal().generic_string();
        self.extension = plugin->getPresetExtension();
        // Stored without the dot, as PresetFiletype expects, so ".pre" becomes "pre".
        if (!self.extension.empty() && self.extension[0] == '.') self.extension.erase(0, 1);
    } catch (...) {
        return false;
    }
    const std::string typeName = descriptor()->name;
    const clap::PresetFiletype filetype{typeName.c_str(), "The plug-in's preset files", self.extension.c_str()};
    const clap::PresetLocation location{clap::kPresetIsFactoryContent, typeName.c_str(), clap::kPresetLocationFile,
                                        self.folder.c_str()};
    const clap::PresetIndexer* indexer = self.indexer;
    // Both callbacks are checked before use. Because && stops at the first false, the location is
    // declared only after the filetype was accepted.
    return indexer->declareFiletype && indexer->declareLocation && indexer->declareFiletype(indexer, &filetype) &&
           indexer->declareLocation(indexer, &location);
}

bool getMetadata(const clap::PresetProvider* p, uint32_t kind, const char* location,
                 const clap::PresetMetadataReceiver* receiver) {
    ControlWordGuard controlWord;
    const Provider& self = *providerOf(p);
    // Only file locations are handled. A plug-in-kind location, a null path, or a receiver without
    // beginPreset is refused with false.
    if (!receiver || !receiver->beginPreset || kind != clap::kPresetLocationFile || !location) return false;
    std::error_code error;
    const fs::path file(location);
    if (!fs::is_regular_file(file, error) || file.extension() != "." + self.extension) {
        if (receiver->onError) receiver->onError(receiver, error.value(), "not a preset file of the plug-in");
        return false;
    }
    // One preset per file; no load key is needed.
    if (!receiver->beginPreset(receiver, file.stem().string().c_str(), nullptr)) return true;
    // Reached only when the host took the preset. Adding the plug-in id and the feature are both
    // optional receiver calls, each skipped when the host left it null.
    const clap::UniversalPluginId plugin{"clap", ClapFactory::kPluginId};
    if (receiver->addPluginId) receiver->addPluginId(receiver, &plugin);
    const std::string category = ClapPresetDiscovery::categoryOf(self.folder, file.generic_string());
    if (!category.empty() && receiver->addFeature) receiver->addFeature(receiver, category.c_str());
    return true;
}

}  // namespace

// With folder /p/presets: /p/presets/Bass/Deep.pre gives Bass; /p/presets/Deep.pre gives "." and
// so an empty string; /p/other/Deep.pre gives ../other and so an empty string. Paths that cannot
// be related lexically, such as a relative path against an absolute one, give an empty path and so
// an empty string as well.
std::string ClapPresetDiscovery::categoryOf(const std::string& folder, const std::string& file) {
    const fs::path relative = fs::path(file).lexically_normal().parent_path().lexically_relative(
        fs::path(folder).lexically_normal() / "");
    const std::string text = relative.generic_string();
    return text.empty() || text == "." || text.rfind("..", 0) == 0 ? std::string() : text;
}

const clap::PresetDiscoveryFactory* ClapPresetDiscovery::factory() {
    static const clap::PresetDiscoveryFactory made{
        [](const clap::PresetDiscoveryFactory*) { return 1u; },
        [](const clap::PresetDiscoveryFactory*, uint32_t index) -> const clap::PresetProviderDescriptor* {
            ControlWordGuard controlWord;
            return index == 0 ? descriptor() : nullptr;
        },
        [](const clap::PresetDiscoveryFactory*, const clap::PresetIndexer* indexer,
           const char* id) -> const clap::PresetProvider* {
            ControlWordGuard controlWord;
            // Any other provider id or a null indexer gets null, and so does a failed allocation,
            // because nothrow keeps an exception from reaching the host.
            if (!indexer || !id || std::strcmp(id, kProviderId) != 0) return nullptr;
            auto* self = new (std::nothrow) Provider;
            if (!self) return nullptr;
            self->indexer = indexer;
            self->provider.descriptor = descriptor();
            self->provider.providerData = self;
            self->provider.init = init;
            // Deletes the whole Provider, which also frees the folder and extension strings that
            // init filled.
            self->provider.destroy = [](const clap::PresetProvider* p) { delete providerOf(p); };
            self->provider.getMetadata = getMetadata;
            self->provider.getExtension = [](const clap::PresetProvider*, const char*) -> const void* { return nullptr; };
            return &self->provider;
        }};
    return &made;
}
