// The VST3 module: the factory and the Linux module's start and end calls, over the adapter and the
// product's plug-in. Nothing throws across them; each gives the host its floating-point register
// back as it found it.
#include "framework/ControlWordGuard.h"
#include "host/vst3/Vst3Factory.h"
#include "host/vst3/Vst3Plugin.h"
#include "product/ProductPlugin.h"

#define LORIMANE_EXPORT extern "C" __attribute__((visibility("default")))

LORIMANE_EXPORT bool ModuleEntry(void*) {
    ControlWordGuard controlWord;
    Vst3Plugin::setPluginFactory(&makeProductPlugin);
    return true;
}

LORIMANE_EXPORT bool ModuleExit() {
    return true;
}

LORIMANE_EXPORT vst3::IPluginFactory* GetPluginFactory() {
    ControlWordGuard controlWord;
    // Hosts that skip ModuleEntry still get a working factory.
    Vst3Plugin::setPluginFactory(&makeProductPlugin);
    Vst3Factory& factory = Vst3Factory::instance();
    factory.addRef();
    return &factory;
}
