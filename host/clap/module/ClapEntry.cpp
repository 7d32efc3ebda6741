// The CLAP module: the entry structure hosts look up by name, over the adapter and the product's
// plug-in. Nothing throws across it; each call gives the host its floating-point register back as
// it found it.
#include <cstring>

#include "framework/ControlWordGuard.h"
#include "host/clap/ClapFactory.h"
#include "host/clap/ClapPlugin.h"
#include "host/clap/ClapPresetDiscovery.h"
#include "product/ProductPlugin.h"

namespace {

bool moduleInit(const char*) {
    ControlWordGuard controlWord;
    ClapPlugin::setPluginFactory(&makeProductPlugin);
    return true;
}

void moduleDeinit() {}

const void* moduleFactory(const char* id) {
    ControlWordGuard controlWord;
    // Hosts that skip init still get a working factory.
    ClapPlugin::setPluginFactory(&makeProductPlugin);
    if (!id) return nullptr;
    if (!std::strcmp(id, clap::kPluginFactoryId)) return ClapFactory::factory();
    if (!std::strcmp(id, clap::kPresetDiscoveryFactoryId) || !std::strcmp(id, clap::kPresetDiscoveryFactoryIdCompat))
        return ClapPresetDiscovery::factory();
    return nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const clap::PluginEntry clap_entry{clap::kVersion, moduleInit,
                                                                                     moduleDeinit, moduleFactory};
