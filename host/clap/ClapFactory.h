#pragma once

#include "host/clap/sdk/ClapCore.h"

// The module's plug-in factory: one plug-in, the product as an audio effect ("audio-effect",
// "delay", "stereo"), with the name, vendor and version the LV2 and VST3 plug-ins give. Process-wide
// and read-only once made. [main] All calls.
class ClapFactory {
public:
    static constexpr const char* kPluginId = "com.brixholde.lorimane";

    static const clap::PluginFactory* factory();
    static const clap::PluginDescriptor* descriptor();
};
