/*
 * Moves the plug-in's state bytes between a string and the host's VST3 byte stream. readAll
 * collects everything from the stream's current position to its end, and writeAll pushes a whole
 * string out in bounded chunks.
 */
#include "host/vst3/Vst3StateStream.h"

#include <algorithm>

bool Vst3StateStream::readAll(vst3::IBStream& stream, std::string& bytes) {
    bytes.clear();
    char buffer[16384];
    for (;;) {
        int32_t got = 0;
        bool ok = stream.read(buffer, sizeof buffer, &got) == vst3::kResultOk;
        // Some hosts answer the read at the end with a failure: what was read until then counts.
        if (!ok) return !bytes.empty();
        if (got <= 0) return true;
        // The total is capped at twice PluginStateRecord::kMaxPart. A stream that never reports an
        // end makes the read fail instead of growing the string without bound.
        if (bytes.size() + static_cast<std::size_t>(got) > 2 * std::size_t(PluginStateRecord::kMaxPart)) return false;
        bytes.append(buffer, static_cast<std::size_t>(got));
        // A short read is taken as the end of the stream, so no further read call is made after
        // it.
        if (got < static_cast<int32_t>(sizeof buffer)) return true;
    }
}

bool Vst3StateStream::writeAll(vst3::IBStream& stream, const std::string& bytes) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        // Each write is at most 1 << 20 = 1,048,576 bytes, so the count always fits the int32_t
        // the interface takes. A partial write moves pos on by what was written. A write of zero
        // bytes fails the call, so the loop cannot spin forever.
        int32_t chunk = static_cast<int32_t>(std::min<std::size_t>(bytes.size() - pos, 1 << 20)), written = 0;
        if (stream.write(const_cast<char*>(bytes.data() + pos), chunk, &written) != vst3::kResultOk || written <= 0)
            return false;
        pos += static_cast<std::size_t>(written);
    }
    return true;
}
