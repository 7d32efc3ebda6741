#include "tools/lorimane-render/TerminalText.h"

#include <cstdio>

namespace {

// The length of the UTF-8 sequence of a printable character starting at `at`; 0 when there is none.
size_t printableLength(const std::string& text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    if (lead >= 0x20 && lead < 0x7F) return 1;
    size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    // The C1 controls (U+0080 to U+009F) act on terminals too.
    if (lead == 0xC2 && byte(at + 1) < 0xA0) return 0;
    return length;
}

}  // namespace

std::string terminalText(const std::string& text) {
    std::string safe;
    for (size_t at = 0; at < text.size();) {
        if (size_t length = printableLength(text, at)) {
            safe.append(text, at, length);
            at += length;
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[at]));
        safe += escaped;
        ++at;
    }
    return safe;
}
