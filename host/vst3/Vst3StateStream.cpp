#include "host/vst3/Vst3StateStream.h"

#include <algorithm>

namespace {
void putWord(std::string& out, uint32_t v) {
    for (int k = 0; k < 4; ++k) out += static_cast<char>((v >> (8 * k)) & 0xFF);
}

bool getWord(const std::string& in, std::size_t& pos, uint32_t& v) {
    if (in.size() - pos < 4) return false;
    v = 0;
    for (int k = 0; k < 4; ++k) v |= uint32_t(static_cast<unsigned char>(in[pos + k])) << (8 * k);
    pos += 4;
    return true;
}

bool getPart(const std::string& in, std::size_t& pos, std::string& part) {
    uint32_t size;
    if (!getWord(in, pos, size) || size > Vst3StateStream::kMaxPart || in.size() - pos < size) return false;
    part.assign(in, pos, size);
    pos += size;
    return true;
}
}  // namespace

std::string Vst3StateStream::encode(const State& state) {
    std::string out(kMagic, 4);
    putWord(out, kVersion);
    putWord(out, static_cast<uint32_t>(state.values.size()));
    out += state.values;
    putWord(out, static_cast<uint32_t>(state.presetName.size()));
    out += state.presetName;
    out += static_cast<char>(state.modified ? 1 : 0);
    return out;
}

bool Vst3StateStream::decode(const std::string& bytes, State& state) {
    std::size_t pos = 0;
    uint32_t version;
    if (bytes.size() < 4 || bytes.compare(0, 4, kMagic, 4) != 0) return false;
    pos = 4;
    if (!getWord(bytes, pos, version) || version == 0 || version > kVersion) return false;
    State read;
    if (!getPart(bytes, pos, read.values) || !getPart(bytes, pos, read.presetName) || pos >= bytes.size())
        return false;
    unsigned char modified = static_cast<unsigned char>(bytes[pos]);
    if (modified > 1) return false;
    read.modified = modified == 1;
    state = std::move(read);
    return true;
}

bool Vst3StateStream::readAll(vst3::IBStream& stream, std::string& bytes) {
    bytes.clear();
    char buffer[16384];
    for (;;) {
        int32_t got = 0;
        bool ok = stream.read(buffer, sizeof buffer, &got) == vst3::kResultOk;
        // Some hosts answer the read at the end with a failure: what was read until then counts.
        if (!ok) return !bytes.empty();
        if (got <= 0) return true;
        if (bytes.size() + static_cast<std::size_t>(got) > 2 * std::size_t(kMaxPart)) return false;
        bytes.append(buffer, static_cast<std::size_t>(got));
        if (got < static_cast<int32_t>(sizeof buffer)) return true;
    }
}

bool Vst3StateStream::writeAll(vst3::IBStream& stream, const std::string& bytes) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        int32_t chunk = static_cast<int32_t>(std::min<std::size_t>(bytes.size() - pos, 1 << 20)), written = 0;
        if (stream.write(const_cast<char*>(bytes.data() + pos), chunk, &written) != vst3::kResultOk || written <= 0)
            return false;
        pos += static_cast<std::size_t>(written);
    }
    return true;
}
