/*
 * Converts text between UTF-8 strings and the fixed, zero-terminated arrays of the VST3 interface.
 * nextCodePoint decodes one character at a time, and toUtf16 re-encodes it as one or two UTF-16
 * units. toBytes copies UTF-8 as it is but cuts it back to a character boundary, and fromUtf16
 * reads incoming units up to their terminator.
 */
#include "host/vst3/Vst3Strings.h"

#include <algorithm>
#include <cstdint>

#include "streams/PathFunctions.h"

namespace vst3text {

namespace {
// The next code point of UTF-8 text at i, moving i past it; invalid bytes read as U+FFFD.
char32_t nextCodePoint(const std::string& text, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i++);
    if (lead < 0x80) return lead;
    // The lead byte gives the number of continuation bytes. For "é" (C3 A9), C3 gives extra = 1,
    // then c = C3 & 0x1F = 0x03 and (0x03 << 6) | 0x29 = 0xE9.
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    // A stray continuation byte as lead, or a sequence cut off by the end of the text, yields
    // U+FFFD. In the cut-off case i has already moved past the lead byte.
    if (extra < 0 || i + extra > text.size()) return 0xFFFD;
    char32_t c = lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if ((byte(i) & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (byte(i++) & 0x3F);
    }
    return c > 0x10FFFF ? 0xFFFD : c;
}
}  // namespace

void toUtf16(const std::string& text, vst3::char16* out, std::size_t capacity) {
    if (capacity == 0) return;
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = nextCodePoint(text, i);
        std::size_t units = c >= 0x10000 ? 2 : 1;
        // The check uses >= so that one slot always stays free for the terminator. With capacity 4
        // and two units written, a character needing two more units stops the copy, and out[2]
        // becomes 0.
        if (n + units >= capacity) break;
        if (units == 2) {
            // A code point above U+FFFF becomes a surrogate pair. U+1F600 minus 0x10000 is 0xF600,
            // which gives 0xD800 + 0x3D = D83D and 0xDC00 + 0x200 = DE00.
            c -= 0x10000;
            out[n++] = static_cast<vst3::char16>(0xD800 + (c >> 10));
            out[n++] = static_cast<vst3::char16>(0xDC00 + (c & 0x3FF));
        } else {
            out[n++] = static_cast<vst3::char16>(c);
        }
    }
    out[n] = 0;
}

void toBytes(const std::string& text, char* out, std::size_t capacity) {
    if (capacity == 0) return;
    // The copy is cut back past continuation bytes so it never ends inside a character. For "abcé"
    // (5 bytes) with capacity 5, n starts at 4, which is the A9 continuation byte, and falls back
    // to 3, so the result is "abc".
    std::size_t n = std::min(text.size(), capacity - 1);
    // Never end inside a multi-byte character.
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    text.copy(out, n);
    out[n] = 0;
}

std::string fromUtf16(const vst3::char16* text, std::size_t capacity) {
    if (!text) return {};
    // The copy stops at the first zero unit within capacity, or at capacity when there is none. A
    // null pointer gives an empty string.
    return wideToUtf8(std::u16string(text, std::find(text, text + capacity, vst3::char16(0))));
}

}  // namespace vst3text
