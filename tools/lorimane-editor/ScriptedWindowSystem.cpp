/*
 * Passes each menu, box and chooser call to the inner system once letUserAnswer has been called;
 * otherwise it prints what is shown to out_ and answers from the queues that answerMenu,
 * answerBox, answerFile and answerFolder fill. When a queue is empty and an Answerer is set, the
 * Answerer is asked first and its answer is pushed onto that same queue, so scripted and generated
 * answers take one path. Menu answers are item paths that findItem resolves against the entries
 * shown. The first path that resolves to no item records a failure, which takeFailure hands out
 * once.
 */
#include "tools/lorimane-editor/ScriptedWindowSystem.h"

#include <ostream>
#include <sstream>
#include <utility>

using namespace gui::native;

namespace {

// The item's text as the user reads it: menus double "&" so that none is taken as a mnemonic.
std::string shownText(const std::string& text) {
    // Collapses each "&&" to a single "&": for "Save && Quit" the '&' at i is appended and the
    // next one skipped, giving "Save & Quit"; a lone "&" is kept.
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        shown += text[i];
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&') ++i;
    }
    return shown;
}

// The number of the enabled item at the path ("Options>Enable MIDI"), 0 when there is none.
int findItem(const std::vector<MenuEntry>& entries, const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream in(path);
    // Splits on '>' without trimming, so "A>B" gives {"A", "B"}; an empty path gives no parts.
    for (std::string part; std::getline(in, part, '>');) parts.push_back(part);
    // Entries form a flat list in which a submenu's children follow it with greater depth, so
    // [begin, end) narrows to one submenu's children at each level.
    size_t begin = 0, end = entries.size();  // the entries of the submenu walked so far
    for (size_t depth = 0; depth < parts.size(); ++depth) {
        bool found = false;
        for (size_t i = begin; i < end && !found; ++i) {
            const MenuEntry& e = entries[i];
            // Only entries exactly at this depth match, so deeper entries inside the range are
            // skipped; the first match by shown text wins.
            if (e.depth != static_cast<int>(depth) || e.separator || shownText(e.text) != parts[depth])
                continue;
            const bool last = depth + 1 == parts.size();
            // A path ending on a submenu or on a disabled item finds nothing.
            if (last) return e.submenu || !e.enabled ? 0 : e.number;
            if (!e.submenu) return 0;
            begin = i + 1;
            // end scans on from the first child until an entry at or above the submenu's depth:
            // for Options(0), Enable MIDI(1), Help(0), it stops at Help.
            end = begin;
            while (end < entries.size() && entries[end].depth > e.depth) ++end;
            found = true;
        }
        if (!found) return 0;
    }
    // Reached only when the path had no parts.
    return 0;
}

// The path of every item: its parents' texts and its own, joined by ">".
std::vector<std::string> itemPaths(const std::vector<MenuEntry>& entries) {
    std::vector<std::string> paths(entries.size()), parents;
    for (size_t i = 0; i < entries.size(); ++i) {
        const MenuEntry& e = entries[i];
        // For File(0), Recent(1), a.txt(2), Quit(1), parents shrinks at Quit from [File, Recent,
        // a.txt] to [File], giving "File>Quit"; a negative depth counts as 0.
        parents.resize(static_cast<size_t>(e.depth > 0 ? e.depth : 0));
        std::string path;
        for (const std::string& p : parents) path += p + ">";
        paths[i] = path + shownText(e.text);
        parents.push_back(shownText(e.text));
    }
    return paths;
}

bool nameable(const std::string& text) {
    // A part a script line can write: not empty, no '>' separator, not the word cancel, no
    // whitespace at either end and no newline.
    return !text.empty() && text.find('>') == std::string::npos && text != "cancel" &&
           text.find_first_of(" \t\r\n") != 0 && text.find_last_of(" \t\r\n") != text.size() - 1 &&
           text.find('\n') == std::string::npos;
}

std::string escapeNewlines(const std::string& text) {
    std::string out;
    // Keeps each box on one output line by writing a newline as backslash and n.
    for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

}  // namespace

std::vector<std::string> ScriptedWindowSystem::answerablePaths(const std::vector<MenuEntry>& entries) {
    const std::vector<std::string> paths = itemPaths(entries);
    std::vector<std::string> answerable;
    for (size_t i = 0; i < entries.size(); ++i) {
        const MenuEntry& e = entries[i];
        // Separators, submenus, disabled items and items numbered 0 are skipped, because 0 is what
        // findItem and trackPopupMenu return for no choice.
        if (e.separator || e.submenu || !e.enabled || e.number == 0) continue;
        std::stringstream parts(paths[i]);
        bool ok = true;
        // Every part of the path must be nameable, not only the item's own text.
        for (std::string part; std::getline(parts, part, '>');) ok = ok && nameable(part);
        // Two items of the same text: the path finds the first, so only that one is answerable.
        if (ok && findItem(entries, paths[i]) == e.number) answerable.push_back(paths[i]);
    }
    return answerable;
}

std::unique_ptr<Window> ScriptedWindowSystem::createWindow(void* parent, const gui::Rect& bounds,
                                                           WindowEvents& events) {
    // Only the first window's events are kept; windows created later leave events_ unchanged.
    if (!events_) events_ = &events;
    return inner_.createWindow(parent, bounds, events);
}

std::unique_ptr<EditField> ScriptedWindowSystem::createEditField(Window& window, const EditFieldSetup& setup,
                                                                 EditFieldEvents& events) {
    // Until the user answers, edit fields come from fields_, where editField can reach the one
    // shown last.
    if (userAnswers_) return inner_.createEditField(window, setup, events);
    return fields_.createEditField(window, setup, events);
}

HeadlessEditField* ScriptedWindowSystem::editField() const {
    return fields_.editField();
}

int ScriptedWindowSystem::trackPopupMenu(Window& window, const std::vector<MenuEntry>& entries,
                                         gui::Point at) {
    if (userAnswers_) return inner_.trackPopupMenu(window, entries, at);
    for (const MenuEntry& e : entries) {
        // Each entry is indented by two spaces per depth level, and a separator prints as "-".
        out_ << "menu: " << std::string(2 * e.depth, ' ')
             << (e.separator ? std::string("-") : shownText(e.text));
        if (e.checked) out_ << " [checked]";
        if (!e.enabled && !e.separator) out_ << " [disabled]";
        out_ << '\n';
    }
    if (menus_.empty() && answerer_) answerMenu(answerer_->answerMenu(answerablePaths(entries)), 0);
    if (menus_.empty()) {
        out_ << "unanswered\n";
        return 0;
    }
    const MenuAnswer answer = menus_.front();
    menus_.pop_front();
    // An empty path is a cancel: 0 with no failure recorded.
    if (answer.path.empty()) return 0;
    const int number = findItem(entries, answer.path);
    // Only the first failure is kept until takeFailure clears it; later misses still return 0.
    if (number == 0 && failure_.empty()) {
        failure_ = "menu: the menu shown has no enabled item '" + answer.path + "'";
        failureLine_ = answer.line;
    }
    return number;
}

MessageBoxResult ScriptedWindowSystem::messageBox(Window& window, const std::string& text,
                                                  const std::string& caption, MessageBoxStyle style) {
    if (userAnswers_) return inner_.messageBox(window, text, caption, style);
    out_ << "box: " << escapeNewlines(caption) << ": " << escapeNewlines(text) << '\n';
    bool ok = false;
    // An empty queue with no Answerer leaves ok false, so the box returns Cancel unless it is
    // OkOnly.
    if (boxes_.empty() && answerer_) answerBox(answerer_->answerBox(caption, text));
    if (boxes_.empty()) {
        out_ << "unanswered\n";
    } else {
        ok = boxes_.front();
        boxes_.pop_front();
    }
    // A box with only OK can only be closed with it.
    return ok || style == OkOnly ? ResultOk : ResultCancel;
}

bool ScriptedWindowSystem::takeChoice(std::deque<std::optional<std::string>>& answers, std::string& path) {
    if (answers.empty()) {
        out_ << "unanswered\n";
        return false;
    }
    const std::optional<std::string> answer = answers.front();
    answers.pop_front();
    // An empty optional is a cancel: false, with path left as it was.
    if (!answer) return false;
    path = *answer;
    return true;
}

bool ScriptedWindowSystem::chooseFile(Window& window, const FileChooserRequest& request, std::string& path) {
    if (userAnswers_) return inner_.chooseFile(window, request, path);
    if (files_.empty() && answerer_) answerFile(answerer_->answerFile(false));
    return takeChoice(files_, path);
}

bool ScriptedWindowSystem::chooseFolder(Window& window, const FolderChooserRequest& request,
                                        std::string& path) {
    if (userAnswers_) return inner_.chooseFolder(window, request, path);
    if (folders_.empty() && answerer_) answerFolder(answerer_->answerFile(true));
    return takeChoice(folders_, path);
}

bool ScriptedWindowSystem::takeFailure(std::string& message, int& line) {
    if (failure_.empty()) return false;
    // std::exchange empties failure_, so the same failure is reported only once.
    message = std::exchange(failure_, std::string());
    line = failureLine_;
    return true;
}
