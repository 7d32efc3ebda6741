/*
 * Reads and writes the plug-in's state through PluginPresets. values() serializes every parameter
 * at the current preset version, restoreValues() loads preset bytes, and restorePresetName() then
 * records the name and modified flag and tells the plug-in the restore is done.
 */
#include "host/common/PluginStateChunk.h"

#include "persistence/PluginPresets.h"
#include "persistence/PluginPresetsOwner.h"

PluginStateChunk::PluginStateChunk(GenericPlugin& plugin) : plugin_(plugin) {}

PluginStateChunk::~PluginStateChunk() = default;

PluginPresets& PluginStateChunk::presets() {
    // A plug-in that owns its presets serves them; otherwise the chunk builds its own on first use
    // and collects every parameter once.
    if (auto* owner = dynamic_cast<PluginPresetsOwner*>(&plugin_)) return owner->presets();
    // A plug-in without preset files of its own: its current version, every parameter.
    if (!ownPresets_) {
        ownPresets_ = std::make_unique<PluginPresets>(plugin_, plugin_.getChunkTag());
        ownPresets_->collectAllParameters();
    }
    return *ownPresets_;
}

std::string PluginStateChunk::values() {
    return presets().allParameters().serialize(PluginPresets::kPresetVersion);
}

std::string PluginStateChunk::presetName() const {
    return plugin_.presetState().record().name;
}

bool PluginStateChunk::presetModified() const {
    return plugin_.presetState().modified();
}

bool PluginStateChunk::restoreValues(const std::string& bytes) {
    if (!presets().loadPresetData(bytes, false)) return false;
    // The marker is pushed only after the values have loaded; refused bytes change nothing.
    plugin_.pushResetMarker();
    return true;
}

void PluginStateChunk::restorePresetName(const std::string& name, bool modified) {
    GenericPlugin::PresetRecord found;
    // A name not found among the preset files keeps an empty path.
    std::string path = plugin_.findPreset(name, found) ? found.path : std::string();
    plugin_.writePresetState(name, path, modified);
    plugin_.presetRestored();
}
