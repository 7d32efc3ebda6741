/*
 * Packs the chunk's state into a tagged, versioned byte container and reads it back. encode writes
 * the tag, the version, two length-prefixed parts and the modified byte. decode checks them in the
 * same order through getWord and getPart, which advance pos only on success, and fills the
 * caller's state only after every check has passed. capture and restore move a State to and from a
 * PluginStateChunk.
 */
#include "host/common/PluginStateRecord.h"

#include "host/common/PluginStateChunk.h"

namespace {
void putWord(std::string& out, uint32_t v) {
    // Little-endian: 0x0102 is written as 02 01 00 00.
    for (int k = 0; k < 4; ++k) out += static_cast<char>((v >> (8 * k)) & 0xFF);
}

bool getWord(const std::string& in, std::size_t& pos, uint32_t& v) {
    // pos never passes the end, so the subtraction cannot wrap.
    if (in.size() - pos < 4) return false;
    v = 0;
    for (int k = 0; k < 4; ++k) v |= uint32_t(static_cast<unsigned char>(in[pos + k])) << (8 * k);
    pos += 4;
    return true;
}

bool getPart(const std::string& in, std::size_t& pos, std::string& part) {
    uint32_t size;
    // The size limit is checked before the remaining length, so a damaged size is refused without
    // allocating.
    if (!getWord(in, pos, size) || size > PluginStateRecord::kMaxPart || in.size() - pos < size) return false;
    part.assign(in, pos, size);
    pos += size;
    return true;
}
}  // namespace

std::string PluginStateRecord::encode(const char* tag, const State& state) {
    // tag must hold at least four characters, and exactly four are copied.
    std::string out(tag, 4);
    putWord(out, kVersion);
    putWord(out, static_cast<uint32_t>(state.values.size()));
    out += state.values;
    putWord(out, static_cast<uint32_t>(state.presetName.size()));
    out += state.presetName;
    out += static_cast<char>(state.modified ? 1 : 0);
    return out;
}

bool PluginStateRecord::decode(const char* tag, const std::string& bytes, State& state, Trailing trailing) {
    if (bytes.size() < 4 || bytes.compare(0, 4, tag, 4) != 0) return false;
    std::size_t pos = 4;
    uint32_t version;
    if (!getWord(bytes, pos, version) || version == 0 || version > kVersion) return false;
    State read;
    // Reaching the end here means the modified byte is missing. Empty values and an empty name
    // make the smallest record: 4+4+4+4+1 = 17 bytes.
    if (!getPart(bytes, pos, read.values) || !getPart(bytes, pos, read.presetName) || pos == bytes.size())
        return false;
    // Refuse requires exactly the modified byte to remain; Ignore lets later bytes pass unread.
    if (trailing == Trailing::Refuse && bytes.size() - pos != 1) return false;
    unsigned char modified = static_cast<unsigned char>(bytes[pos]);
    if (modified > 1) return false;
    read.modified = modified == 1;
    state = std::move(read);
    return true;
}

PluginStateRecord::State PluginStateRecord::capture(PluginStateChunk& chunk) {
    return {chunk.values(), chunk.presetName(), chunk.presetModified()};
}

bool PluginStateRecord::restore(PluginStateChunk& chunk, const State& state) {
    // The name is restored only after the values have been accepted.
    if (!chunk.restoreValues(state.values)) return false;
    chunk.restorePresetName(state.presetName, state.modified);
    return true;
}
