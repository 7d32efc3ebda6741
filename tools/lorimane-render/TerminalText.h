#pragma once

#include <string>

// Text made safe to print on a terminal: control characters and bytes that are not UTF-8 become
// \xNN, so a message that quotes a file's bytes or a user's name can never move the cursor, change
// the title or clear the screen. [any]
std::string terminalText(const std::string& text);
