#pragma once

#include <cstdint>
#include <string>

#include "host/vst3/sdk/Vst3Base.h"

// The plug-in's state as a VST3 host stores it: the chunk every format keeps (PluginStateChunk: the
// preset values, the preset's name, whether it was modified) in a small container of its own:
//
//   "LMV3"  uint32 container version  uint32 size  values (preset bytes)
//           uint32 size  preset name (UTF-8)  uint8 modified
//
// integers little-endian. A newer container version, a short or inconsistent one is refused.
// [ui] All operations.
class Vst3StateStream {
public:
    static constexpr char kMagic[5] = "LMV3";
    static constexpr uint32_t kVersion = 1;
    // No state of ours comes near this: a larger size is a damaged stream, not a reason to allocate.
    static constexpr uint32_t kMaxPart = 64u << 20;

    struct State {
        std::string values;
        std::string presetName;
        bool modified = false;
    };

    static std::string encode(const State& state);
    // False, leaving the state as it was, for bytes that are not a state we can read.
    static bool decode(const std::string& bytes, State& state);

    // The host's stream, read from where it stands to its end, and written at where it stands.
    static bool readAll(vst3::IBStream& stream, std::string& bytes);
    static bool writeAll(vst3::IBStream& stream, const std::string& bytes);
};
