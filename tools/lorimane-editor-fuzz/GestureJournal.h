#pragma once

#include <string>
#include <vector>

// A fuzzer's script cut into gestures. Each gesture starts with a comment "# gesture N" and holds
// its answers (menu, box, file and folder lines) before its commands; lines before the first
// gesture are the header. Pure text work. [any]
struct GestureJournal {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> gestures;

    // Reads a journal as the fuzzer writes it (the answers a gesture took follow its commands) or a
    // script made from one; either way the answers end up before the commands of their gesture,
    // in the order they were taken.
    static GestureJournal read(const std::string& text);
    // The script: the header, then every gesture.
    std::string script() const;
    // The script of the header and the chosen gestures only.
    std::string script(const std::vector<size_t>& chosen) const;
};
