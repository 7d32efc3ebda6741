/*
 * Splits a journal's text into a header and gestures, starting a gesture at each "# gesture "
 * comment line and moving its answer lines ahead of its commands. It joins the parts back into
 * script text, either all of it or only the chosen gestures.
 */
#include "tools/lorimane-editor-fuzz/GestureJournal.h"

#include <sstream>

namespace {

// A line counts as an answer only when it starts with one of the four words and its space, so a
// line "menus ..." stays a command.
bool isAnswer(const std::string& line) {
    for (const char* word : {"menu ", "box ", "file ", "folder "})
        if (line.rfind(word, 0) == 0) return true;
    return false;
}

void append(std::string& out, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) out += line + '\n';
}

}  // namespace

GestureJournal GestureJournal::read(const std::string& text) {
    GestureJournal journal;
    std::istringstream in(text);
    std::vector<std::string> answers, commands;
    bool inGesture = false;
    // Appends the held answers, then the held commands, after the gesture's comment line; for
    // example "click", "menu File/Open" become "# gesture 3", "menu File/Open", "click". Before
    // the first gesture nothing is held.
    auto finish = [&] {
        if (!inGesture) return;
        std::vector<std::string>& gesture = journal.gestures.back();
        gesture.insert(gesture.end(), answers.begin(), answers.end());
        gesture.insert(gesture.end(), commands.begin(), commands.end());
        answers.clear();
        commands.clear();
    };
    for (std::string line; std::getline(in, line);) {
        // Drops a trailing carriage return so that lines ending in CRLF still match the prefixes.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("# gesture ", 0) == 0) {
            finish();
            journal.gestures.push_back({line});
            inGesture = true;
        } else if (!inGesture) {
            journal.header.push_back(line);
        } else if (isAnswer(line)) {
            answers.push_back(line);
        } else {
            commands.push_back(line);
        }
    }
    finish();
    return journal;
}

std::string GestureJournal::script() const {
    std::string out;
    append(out, header);
    for (const auto& gesture : gestures) append(out, gesture);
    return out;
}

std::string GestureJournal::script(const std::vector<size_t>& chosen) const {
    std::string out;
    append(out, header);
    for (size_t i : chosen)
        if (i < gestures.size()) append(out, gestures[i]);
    return out;
}
