#pragma once

class PluginPresets;

// A plug-in whose full presets one PluginPresets reads and writes. Host adapters find it through
// this interface, so that a host's saved state takes the preset files' path: the same versions
// accepted, the same conversions of older ones.
class PluginPresetsOwner {
public:
    virtual PluginPresets& presets() = 0;

protected:
    ~PluginPresetsOwner() = default;
};
