/*
 * Builds the module's single CLAP descriptor and factory once, as function-local statics, so the
 * pointers given to the host stay valid for the module's lifetime. The factory counts one plug-in,
 * returns the descriptor only for index 0, and creates a ClapPlugin only for the matching
 * identifier, answering null otherwise.
 */
#include "host/clap/ClapFactory.h"

#include <cstring>

#include "framework/ControlWordGuard.h"
#include "host/clap/ClapPlugin.h"
#include "host/common/PluginIdentity.h"

const clap::PluginDescriptor* ClapFactory::descriptor() {
    static const char* const features[] = {"audio-effect", "delay", "stereo", nullptr};
    // The descriptor points into the identity, which lives as long as the module.
    static const PluginIdentity identity = PluginIdentity::read(ClapPlugin::pluginFactory());
    // The lambda runs once; name, vendor and version point into the static identity's strings.
    static const clap::PluginDescriptor made = [] {
        clap::PluginDescriptor d{};
        d.clapVersion = clap::kVersion;
        d.id = kPluginId;
        d.name = identity.name.c_str();
        d.vendor = identity.vendor.c_str();
        d.url = "";
        d.manualUrl = "";
        d.supportUrl = "";
        d.version = identity.version.c_str();
        d.description = "Stereo delay with filters and a modulation matrix";
        d.features = features;
        return d;
    }();
    return &made;
}

const clap::PluginFactory* ClapFactory::factory() {
    static const clap::PluginFactory made{
        [](const clap::PluginFactory*) { return 1u; },
        [](const clap::PluginFactory*, uint32_t index) -> const clap::PluginDescriptor* {
            ControlWordGuard controlWord;
            return index == 0 ? descriptor() : nullptr;
        },
        [](const clap::PluginFactory*, const clap::Host* host, const char* id) -> const clap::Plugin* {
            ControlWordGuard controlWord;
            // A null or unknown identifier gets no plug-in, and a failed create also gives null.
            if (!id || std::strcmp(id, kPluginId) != 0) return nullptr;
            ClapPlugin* plugin = ClapPlugin::create(host, descriptor());
            return plugin ? plugin->clapPlugin() : nullptr;
        }};
    return &made;
}
