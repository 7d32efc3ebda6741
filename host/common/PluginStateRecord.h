#pragma once

#include <cstdint>
#include <string>

class PluginStateChunk;

// The plug-in's saved state as one byte string, for host formats that store an opaque block: the
// chunk every format keeps (PluginStateChunk: the preset values, the preset's name, whether it was
// modified) in a small container:
//
//   tag (4 bytes)  uint32 container version  uint32 size  values (preset bytes)
//                  uint32 size  preset name (UTF-8)  uint8 modified
//
// integers little-endian; the tag names the format that wrote it. Bytes with another tag, a newer
// container version, a short or inconsistent container are refused and change nothing.
// [ui] All operations (the host's main thread or its state thread), never the audio thread.
class PluginStateRecord {
public:
    static constexpr uint32_t kVersion = 1;
    // No state of ours comes near this: a larger size is a damaged block, not a reason to allocate.
    static constexpr uint32_t kMaxPart = 64u << 20;

    struct State {
        std::string values;
        std::string presetName;
        bool modified = false;
    };

    // tag: four characters.
    static std::string encode(const char* tag, const State& state);
    // False, leaving the state as it was, for bytes that are not a state we can read. Bytes after
    // the container are refused unless the format's host may hand more than was written.
    enum class Trailing { Refuse, Ignore };
    static bool decode(const char* tag, const std::string& bytes, State& state,
                       Trailing trailing = Trailing::Refuse);

    // The chunk's current state; and a state put back into it, false (changing nothing) when its
    // values cannot be read.
    static State capture(PluginStateChunk& chunk);
    static bool restore(PluginStateChunk& chunk, const State& state);
};
