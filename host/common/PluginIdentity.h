#pragma once

#include <memory>
#include <string>

#include "framework/GenericPlugin.h"

// The product's name, vendor and version as host formats list them ("Lorimane 2", the maker,
// "2.2.3"), read from the version record of an instance made for the purpose: the record exists
// while an instance does.
struct PluginIdentity {
    std::string name, vendor, version;

    // [ui] make: the plug-in factory; without one, or when making an instance fails, the defaults.
    static PluginIdentity read(std::unique_ptr<GenericPlugin> (*make)());
};
