#pragma once

#include <memory>
#include <string>

#include "framework/GenericPlugin.h"

class PluginPresets;

// The plug-in's saved state as every host format stores it: every parameter's value as the preset
// files hold them (current version), the name of the preset they came from and whether they were
// changed since. The values are read back as a preset file is read (older versions converted the
// same way); values that cannot be read are refused and change nothing.
//
// [ui] All operations: the host's main thread (or its state thread), never the audio thread. A
// restore may run while the audio thread processes: the values reach it as one batch.
class PluginStateChunk {
public:
    explicit PluginStateChunk(GenericPlugin& plugin);
    ~PluginStateChunk();
    PluginStateChunk(const PluginStateChunk&) = delete;
    PluginStateChunk& operator=(const PluginStateChunk&) = delete;

    // The values as current-version preset bytes.
    std::string values();
    std::string presetName() const;
    bool presetModified() const;

    // False, changing nothing, when the bytes cannot be read as preset values.
    bool restoreValues(const std::string& bytes);
    // After restoreValues: the name of the preset the values came from (found among the preset
    // files when it is one of them) and whether they were changed since it was loaded.
    void restorePresetName(const std::string& name, bool modified);

    // The preset files of the plug-in, or the chunk's own for a plug-in without them.
    PluginPresets& presets();

private:
    GenericPlugin& plugin_;
    std::unique_ptr<PluginPresets> ownPresets_;
};
