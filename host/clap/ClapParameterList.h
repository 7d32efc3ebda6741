#pragma once

#include <string>
#include <vector>

#include "framework/GenericPlugin.h"
#include "host/clap/sdk/ClapExtensions.h"

// The parameters a CLAP host sees: every plug-in parameter in the order every format gives them
// (HostParameterOrder), then the host's bypass switch. Identifiers are those the VST3
// plug-in gives the same parameters (ParameterIdSet over the same symbols in the same order), so
// they never change between versions nor depend on the order.
//
// Values as hosts see them: a continuous parameter from 0 to 1 along its own taper (hosts draw and
// automate linearly between the ends), a selector or switch as its plain index, stepped.
//
// Built at set-up from the plug-in as constructed; afterwards read-only and [any], lookups included
// ([audio]: no allocation, a binary search).
class ClapParameterList {
public:
    enum class Kind { Plugin, Bypass };

    struct Entry {
        clap::Id id;
        Kind kind;
        int index;  // Plugin: the plug-in parameter's index
        uint32_t flags;
        double minValue, maxValue;
        // Its value in the plug-in as constructed, which has loaded its default preset.
        double defaultValue;
        std::string module;
    };

    explicit ClapParameterList(GenericPlugin& plugin);

    int count() const { return static_cast<int>(entries_.size()); }
    const Entry& entry(int i) const { return entries_[static_cast<std::size_t>(i)]; }
    // Null for an identifier we never gave out.
    const Entry* find(clap::Id id) const;
    const Entry& pluginEntry(int index) const { return entries_[pluginEntries_[static_cast<std::size_t>(index)]]; }
    const Entry& bypass() const { return entries_[bypass_]; }

    // Host values against plug-in values. [any]
    static double toHost(const AbstractPluginParameter& p, float plain);
    static float toPlain(const AbstractPluginParameter& p, double value);
    // The tree hosts group a parameter in, from its name: "Delays", "Filters", "Modulation/XLFO 1".
    static std::string moduleFor(const std::string& name);

    // The description hosts list; the name is read at the call, as a channel mode may rename the
    // delay parameters. [ui]
    void describe(GenericPlugin& plugin, int index, clap::ParamInfo& info) const;

private:
    std::vector<Entry> entries_;  // host order
    std::vector<std::size_t> byId_;  // entry positions sorted by identifier
    std::vector<std::size_t> pluginEntries_;
    std::size_t bypass_ = 0;
};
