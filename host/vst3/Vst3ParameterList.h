#pragma once

#include <string>
#include <vector>

#include "framework/GenericPlugin.h"
#include "host/vst3/sdk/Vst3Controller.h"

// The parameters a VST3 host sees: every plug-in parameter in the order hosts offer them for
// automation (HostParameterOrder, as every format gives them), the host's bypass switch, the program list's selector, and one
// hidden parameter per MIDI controller of each channel, through which hosts pass controllers to the
// plug-in's MIDI input (IMidiMapping). Every identifier derives from a symbol (ParameterSymbols),
// so it stays the same across versions and is never reused for another parameter.
//
// Built at set-up from the plug-in as constructed; afterwards read-only and [any], lookups included
// ([audio]: no allocation, a binary search).
class Vst3ParameterList {
public:
    enum class Kind { Plugin, Bypass, Program, MidiController };

    static constexpr int kMidiChannels = 16;
    static constexpr int kMidiControllers = 130;  // 128 controllers, channel pressure, pitch bend

    struct Entry {
        vst3::ParamID id;
        Kind kind;
        // Plugin: the plug-in parameter's index. MidiController: channel * kMidiControllers + controller.
        int index;
        // A plug-in parameter's default, normalised: its value in the plug-in as constructed, which
        // has loaded its default preset.
        double defaultNormalized;
    };

    Vst3ParameterList(GenericPlugin& plugin, int programCount);

    int count() const { return static_cast<int>(entries_.size()); }
    const Entry& entry(int i) const { return entries_[static_cast<std::size_t>(i)]; }
    // Null for an identifier we never gave out.
    const Entry* find(vst3::ParamID id) const;
    // The entry of a plug-in parameter (by its index), of a MIDI controller.
    const Entry& pluginEntry(int index) const { return entries_[pluginEntries_[static_cast<std::size_t>(index)]]; }
    const Entry* midiController(int channel, int controller) const;
    const Entry& bypass() const { return entries_[bypass_]; }
    const Entry& program() const { return entries_[program_]; }
    int programCount() const { return programCount_; }

    // Host values (normalised, 0 to 1) against plug-in values. An indexed parameter spreads its
    // choices evenly, as hosts draw a parameter with steps. [any]
    static double toNormalized(const AbstractPluginParameter& p, float plain);
    static float toPlain(const AbstractPluginParameter& p, double normalized);
    static int steps(const AbstractPluginParameter& p);
    // A selector's choice from a host value, for a selector of the given number of steps.
    static int choice(double normalized, int steps);

    // The description hosts list. [ui]
    void describe(GenericPlugin& plugin, int index, vst3::ParameterInfo& info) const;

private:
    std::vector<Entry> entries_;       // host order
    std::vector<std::size_t> byId_;    // entry positions sorted by identifier
    std::vector<std::size_t> pluginEntries_;
    std::size_t bypass_ = 0, program_ = 0, firstMidi_ = 0;
    int programCount_ = 0;
};
