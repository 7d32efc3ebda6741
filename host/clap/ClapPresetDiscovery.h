#pragma once

#include <string>

#include "host/clap/sdk/ClapPresetDiscovery.h"

// The module's preset-discovery factory: one provider, which declares the plug-in's preset folder
// (where the factory presets are installed, a subfolder per category) and the preset file type. For
// each preset file the host finds there it names the preset, the plug-in it is for and its category
// (as a feature hosts sort and search by). The plug-in loads what the host found through the
// preset-load extension (ClapPlugin). [main] All calls, the provider's included.
class ClapPresetDiscovery {
public:
    static constexpr const char* kProviderId = "com.brixholde.lorimane.presets";

    static const clap::PresetDiscoveryFactory* factory();
    // The category of a preset file: its folder relative to the preset folder, empty at the top and
    // for a file outside the folder.
    static std::string categoryOf(const std::string& folder, const std::string& file);
};
