#pragma once

// The preset-discovery factory hosts index a plug-in's presets through, and the extension that
// loads a preset the host found. Our own declarations; member order, types and strings are those of
// the interface.

#include "host/clap/sdk/ClapCore.h"

namespace clap {

inline constexpr char kPresetDiscoveryFactoryId[] = "clap.preset-discovery-factory/2";
// The name hosts of the interface's draft asked for; the structures are the same.
inline constexpr char kPresetDiscoveryFactoryIdCompat[] = "clap.preset-discovery-factory/draft-2";

enum PresetLocationKind : uint32_t { kPresetLocationFile = 0, kPresetLocationPlugin = 1 };

enum PresetFlags : uint32_t {
    kPresetIsFactoryContent = 1u << 0,
    kPresetIsUserContent = 1u << 1,
    kPresetIsDemoContent = 1u << 2,
    kPresetIsFavorite = 1u << 3,
};

using Timestamp = uint64_t;  // seconds since 1970; 0: unknown

// A plug-in of any format: abi "clap" and the plug-in's id.
struct UniversalPluginId {
    const char* abi;
    const char* id;
};

struct PresetMetadataReceiver {
    void* receiverData;
    void (*onError)(const PresetMetadataReceiver* receiver, int32_t osError, const char* message);
    // False: the host wants no more presets from this location.
    bool (*beginPreset)(const PresetMetadataReceiver* receiver, const char* name, const char* loadKey);
    void (*addPluginId)(const PresetMetadataReceiver* receiver, const UniversalPluginId* pluginId);
    void (*setSoundpackId)(const PresetMetadataReceiver* receiver, const char* soundpackId);
    void (*setFlags)(const PresetMetadataReceiver* receiver, uint32_t flags);
    void (*addCreator)(const PresetMetadataReceiver* receiver, const char* creator);
    void (*setDescription)(const PresetMetadataReceiver* receiver, const char* description);
    void (*setTimestamps)(const PresetMetadataReceiver* receiver, Timestamp creation, Timestamp modification);
    void (*addFeature)(const PresetMetadataReceiver* receiver, const char* feature);
    void (*addExtraInfo)(const PresetMetadataReceiver* receiver, const char* key, const char* value);
};

struct PresetFiletype {
    const char* name;
    const char* description;
    const char* fileExtension;  // without the dot
};

struct PresetLocation {
    uint32_t flags;
    const char* name;
    uint32_t kind;
    const char* location;  // a file or folder for kPresetLocationFile; null for kPresetLocationPlugin
};

struct PresetProviderDescriptor {
    Version clapVersion;
    const char* id;
    const char* name;
    const char* vendor;
};

struct PresetProvider {
    const PresetProviderDescriptor* descriptor;
    void* providerData;
    bool (*init)(const PresetProvider* provider);
    void (*destroy)(const PresetProvider* provider);
    bool (*getMetadata)(const PresetProvider* provider, uint32_t locationKind, const char* location,
                        const PresetMetadataReceiver* receiver);
    const void* (*getExtension)(const PresetProvider* provider, const char* id);
};

struct PresetIndexer {
    Version clapVersion;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    void* indexerData;
    bool (*declareFiletype)(const PresetIndexer* indexer, const PresetFiletype* filetype);
    bool (*declareLocation)(const PresetIndexer* indexer, const PresetLocation* location);
    bool (*declareSoundpack)(const PresetIndexer* indexer, const void* soundpack);
    const void* (*getExtension)(const PresetIndexer* indexer, const char* id);
};

struct PresetDiscoveryFactory {
    uint32_t (*count)(const PresetDiscoveryFactory* factory);
    const PresetProviderDescriptor* (*getDescriptor)(const PresetDiscoveryFactory* factory, uint32_t index);
    const PresetProvider* (*create)(const PresetDiscoveryFactory* factory, const PresetIndexer* indexer,
                                    const char* providerId);
};

// --- loading a preset the host found ---------------------------------------------------------------

inline constexpr char kExtPresetLoad[] = "clap.preset-load/2";
inline constexpr char kExtPresetLoadCompat[] = "clap.preset-load.draft/2";

struct PluginPresetLoad {
    bool (*fromLocation)(const Plugin* plugin, uint32_t locationKind, const char* location, const char* loadKey);
};

struct HostPresetLoad {
    void (*onError)(const Host* host, uint32_t locationKind, const char* location, const char* loadKey,
                    int32_t osError, const char* message);
    void (*loaded)(const Host* host, uint32_t locationKind, const char* location, const char* loadKey);
};

}  // namespace clap
