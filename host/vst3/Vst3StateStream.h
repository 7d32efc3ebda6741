#pragma once

#include <cstdint>
#include <string>

#include "host/common/PluginStateRecord.h"
#include "host/vst3/sdk/Vst3Base.h"

// The plug-in's state as a VST3 host stores it: the container every format that stores an opaque
// block uses (PluginStateRecord), tagged "LMV3". A host may hand setState a stream that goes on after
// our bytes: what follows the container is ignored.
// [ui] All operations.
class Vst3StateStream {
public:
    static constexpr char kMagic[5] = "LMV3";
    using State = PluginStateRecord::State;

    static std::string encode(const State& state) { return PluginStateRecord::encode(kMagic, state); }
    // False, leaving the state as it was, for bytes that are not a state we can read.
    static bool decode(const std::string& bytes, State& state) {
        return PluginStateRecord::decode(kMagic, bytes, state, PluginStateRecord::Trailing::Ignore);
    }

    // The host's stream, read from where it stands to its end, and written at where it stands.
    static bool readAll(vst3::IBStream& stream, std::string& bytes);
    static bool writeAll(vst3::IBStream& stream, const std::string& bytes);
};
