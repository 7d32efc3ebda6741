/*
 * Drives the editor with random but reproducible gestures: each step builds one or more script
 * lines from the controls visible at that moment, writes them to a journal, and runs them through
 * the script parser and runner, stopping with an error at the first line either refuses. All
 * randomness comes from one engine seeded in the constructor, so the same seed against the same
 * editor state gives the same lines. From construction to destruction the fuzzer is the windows'
 * answerer, so it also answers menus, message boxes and file choosers, recording each answer in
 * the journal among the gesture lines. Targets are collected again for every gesture, so controls
 * that the previous gesture added or removed are seen.
 */
#include "tools/lorimane-editor-fuzz/GestureFuzzer.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "framework/AbstractPluginParameter.h"
#include "framework/GenericPlugin.h"
#include "gui/Control.h"
#include "gui/RootControl.h"
#include "gui/native/WindowInterface.h"
#include "tools/lorimane-editor/EditorSession.h"
#include "tools/lorimane-editor/ScriptParser.h"
#include "tools/lorimane-editor/ScriptRunner.h"
#include "tools/lorimane-render/RenderCommand.h"

namespace {

// Texts typed into edit fields: numbers in and out of range, units, words, nothing useful.
const char* const kTyped[] = {
    "0",      "1",    "-1",       "12.5",   "250",   "250 ms", "1/8",
    "3/16 d", "1e9",  "-1e9",     "0.0001", "100%",  "-inf",   "nan",
    "abc",    "Left", "Mid",      "On",     "Off",   "+",      "99999999999999999999",
    "..",     "1,5",  "\xC3\xBC", "#",      "x y z", "-0",     "C#3",
    "1:1"};
// Key names for "key" lines; a modifier suffix from kModifiers may follow, joined by a leading
// space.
const char* const kKeys[] = {"Enter", "Escape", "Tab", "Backspace", "Delete", "Left", "Right", "Up",
                             "Down",  "Home",   "End", "A",         "Z",      "0",    "5",     "9"};
const char* const kModifiers[] = {"shift",    "ctrl",       "alt",       "host", "shift+ctrl",
                                  "ctrl+alt", "host+shift", "alt+shift", "win"};

// Buttons, drag handles and section switches: the controls that add, remove, rebuild and switch.
bool favoured(const gui::Control& control) {
    // A hint starting with "Drag" is enough; otherwise it must start with "The " and name one of
    // the phrases in its first 48 characters, so a phrase further into a long hint does not count.
    const std::string& hint = control.hint.get();
    if (hint.rfind("Drag", 0) == 0) return true;
    if (hint.rfind("The ", 0) != 0) return false;
    const std::string head = hint.substr(0, std::min<size_t>(hint.size(), 48));
    return head.find(" button") != std::string::npos || head.find(" switch") != std::string::npos ||
           head.find("Channel Mode") != std::string::npos || head.find("source bar") != std::string::npos;
}

// Walks the tree depth first and narrows the clip at each level, so a child sticking out of its
// parent keeps only its part inside the parent's visible rect.
void collect(const gui::Control& control, const gui::Rect& clip, bool isRoot,
             std::vector<GestureFuzzer::Target>& into) {
    // An invisible control drops its whole subtree, visible children included.
    if (!control.visible.get()) return;
    const gui::Point origin = control.toRoot({0, 0});
    const gui::Rect rect = control.localRect().movedBy(origin.x, origin.y).intersection(clip);
    if (rect.isEmpty()) return;
    // The root itself is never a target, and non-interactive controls are skipped but still
    // searched for interactive children.
    if (!isRoot && control.interactive.get()) into.push_back({&control, rect, favoured(control)});
    for (const gui::Control* child : control.children()) collect(*child, rect, false, into);
}

}  // namespace

GestureFuzzer::GestureFuzzer(EditorSession& session, ScriptRunner& runner, uint64_t seed,
                             std::ostream& journal)
    : session_(session), runner_(runner), journal_(journal), random_(seed) {
    // Menus, boxes and file choosers raised while the runner runs a line now come to answerMenu,
    // answerBox and answerFile.
    session_.windows().setAnswerer(this);
}

GestureFuzzer::~GestureFuzzer() {
    // Unregisters so the windows never call back into a destroyed fuzzer.
    session_.windows().setAnswerer(nullptr);
}

int GestureFuzzer::uniform(int low, int high) {
    // Both ends are inclusive: uniform(0, 99) has 100 outcomes, so chance(30) is true for the 30
    // rolls 0 to 29.
    return std::uniform_int_distribution<int>(low, high)(random_);
}

bool GestureFuzzer::chance(int percent) {
    return uniform(0, 99) < percent;
}

void GestureFuzzer::write(const std::string& line) {
    // Flushing every line keeps the journal complete up to the last gesture if the editor crashes.
    journal_ << line << '\n';
    journal_.flush();
}

std::vector<GestureFuzzer::Target> GestureFuzzer::visibleTargets() const {
    std::vector<Target> targets;
    const gui::Control* root = session_.ui().getRootControl();
    // Without a root the list stays empty and makeGesture falls back to a wait.
    if (root) collect(*root, root->localRect(), true, targets);
    return targets;
}

// The targets must not be empty, since uniform(0, -1) has no valid range; preferring favoured
// targets falls back to the whole list when none is favoured.
const GestureFuzzer::Target& GestureFuzzer::pick(const std::vector<Target>& targets, bool preferFavoured) {
    if (preferFavoured) {
        std::vector<const Target*> some;
        for (const Target& t : targets)
            if (t.favoured) some.push_back(&t);
        if (!some.empty()) return *some[static_cast<size_t>(uniform(0, static_cast<int>(some.size()) - 1))];
    }
    return targets[static_cast<size_t>(uniform(0, static_cast<int>(targets.size()) - 1))];
}

std::string GestureFuzzer::pointIn(const gui::Rect& r) {
    int x, y;
    // 30% of points hit the centre; others are uniform with right and bottom exclusive, so left
    // 10, right 20 gives x from 10 to 19 and centre 15.
    if (chance(30)) {
        x = (r.left + r.right) / 2;
        y = (r.top + r.bottom) / 2;
    } else {
        x = uniform(r.left, r.right - 1);
        y = uniform(r.top, r.bottom - 1);
    }
    return std::to_string(x) + " " + std::to_string(y);
}

std::string GestureFuzzer::modifiers(int percent) {
    if (!chance(percent)) return {};
    return std::string(" ") + kModifiers[uniform(0, static_cast<int>(std::size(kModifiers)) - 1)];
}

// A parameter set as a host sets it, to a text the parameter itself wrote; the channel mode and the
// slot count more often than the rest, as they rebuild parts of the editor.
std::string GestureFuzzer::hostSetting() {
    GenericPlugin& plugin = session_.plugin();
    const int count = plugin.getParameterCount();
    if (count == 0) return {};
    // Up to eight parameters are tried; if none qualifies the caller gets an empty string.
    for (int attempt = 0; attempt < 8; ++attempt) {
        AbstractPluginParameter* p = nullptr;
        if (chance(30)) {
            static const char* const kRebuilding[] = {"Channel Mode", "Num Active Slots"};
            // A rebuilding parameter that findParameter cannot find leaves p null, and a random
            // index is used instead.
            p = findParameter(plugin, kRebuilding[uniform(0, 1)]);
        }
        if (!p) p = plugin.getParameter(uniform(0, count - 1));
        // Skips empty names, names containing '=' (the value is read after the first '='), and
        // names that findParameter resolves to a different parameter.
        if (!p || p->name().empty() || p->name().find('=') != std::string::npos ||
            findParameter(plugin, p->name()) != p)
            continue;
        const float normal =
            chance(20) ? static_cast<float>(uniform(0, 1)) : static_cast<float>(uniform(0, 1000)) / 1000.0f;
        const std::string line = "set " + p->name() + "=" + p->plainToText(p->normalizedToPlain(normal));
        std::optional<ScriptCommand> command;
        std::string error;
        float plain;
        // The line is kept only if the parser accepts it and the parameter reads its own text
        // back.
        if (ScriptParser::parseLine(line, 0, command, error) && command &&
            p->textToPlain(command->text.substr(command->text.find('=') + 1), plain))
            return line;
    }
    return {};
}

std::vector<std::string> GestureFuzzer::editFieldInput() {
    std::vector<std::string> lines;
    if (chance(60))
        lines.push_back(std::string("type ") + kTyped[uniform(0, static_cast<int>(std::size(kTyped)) - 1)]);
    // At least one line is always returned: with no typed text a key press is added.
    if (chance(70) || lines.empty())
        lines.push_back(std::string("key ") + kKeys[uniform(0, static_cast<int>(std::size(kKeys)) - 1)] +
                        modifiers(15));
    return lines;
}

std::vector<std::string> GestureFuzzer::makeGesture() {
    const bool fieldOpen = session_.windows().editField() != nullptr;
    // With an edit field open, 65% of gestures go to the field before any target is looked at.
    if (fieldOpen && chance(65)) return editFieldInput();

    const std::vector<Target> targets = visibleTargets();
    if (targets.empty()) return {"wait " + std::to_string(uniform(1, 100))};
    // Bands of the roll: click 28%, double-click 6%, drag 16%, press sequence 4%, wheel 10%, hover
    // 4%, wait 4%, field input 3%, host setting 10%, MIDI 7%, favoured click 8%.
    const int roll = uniform(0, 99);
    const bool preferFavoured = chance(35);
    auto at = [&] { return pointIn(pick(targets, preferFavoured).rect); };
    if (roll < 28) return {"click " + at() + modifiers(20)};
    if (roll < 34) return {"double-click " + at() + modifiers(15)};
    if (roll < 50) {
        // Onto another control (a source onto a knob, a slot onto a slot) or just away.
        const std::string from = at();
        std::string to;
        if (chance(50)) {
            to = pointIn(pick(targets, false).rect);
        } else {
            // The "x y" text is read back; stoi stops at the space.
            const int x = std::stoi(from), y = std::stoi(from.substr(from.find(' ') + 1));
            // The offset may leave the window, giving coordinates outside it or negative ones.
            to = std::to_string(x + uniform(-160, 160)) + " " + std::to_string(y + uniform(-160, 160));
        }
        return {"drag " + from + " " + to + " " + std::to_string(uniform(1, 10)) + " " +
                std::to_string(uniform(0, 25)) + modifiers(20)};
    }
    if (roll < 54) {
        // Press, wander, maybe wait for a drag to start, release somewhere else.
        std::vector<std::string> lines{"press " + at() + modifiers(10)};
        for (int i = uniform(0, 3); i > 0; --i) lines.push_back("move " + pointIn(pick(targets, false).rect));
        if (chance(50)) lines.push_back("wait " + std::to_string(uniform(1, 500)));
        lines.push_back("release " + pointIn(pick(targets, false).rect) + modifiers(10));
        return lines;
    }
    if (roll < 64) {
        int notches = uniform(-4, 4);
        // Zero is mapped to 1, so one notch up comes twice as often as any other count.
        if (notches == 0) notches = 1;
        return {(chance(80) ? "wheel " : "hwheel ") + at() + " " + std::to_string(notches) + " " +
                std::to_string(uniform(0, 30)) + modifiers(25)};
    }
    if (roll < 68) return {"move " + at(), "wait " + std::to_string(uniform(300, 800))};
    if (roll < 72) return {"wait " + std::to_string(chance(80) ? uniform(0, 100) : uniform(100, 1000))};
    if (roll < 75) return editFieldInput();
    if (roll < 85) {
        const std::string line = hostSetting();
        if (!line.empty()) return {line};
        // A short wait stands in when no parameter gave a usable line.
        return {"wait 10"};
    }
    if (roll < 92) {
        const int kind = uniform(0, 9);
        if (kind < 5)
            return {"midi cc " + std::to_string(uniform(0, 127)) + " " + std::to_string(uniform(0, 127))};
        if (kind < 8)
            return {"midi note " + std::to_string(uniform(24, 96)) + " " + std::to_string(uniform(0, 127))};
        return {"midi program " + std::to_string(uniform(0, 24)), "wait " + std::to_string(uniform(10, 60))};
    }
    // The switches that rebuild the editor: layout, modulation, A/B, undo, redo, presets.
    std::vector<const Target*> favourites;
    for (const Target& t : targets)
        if (t.favoured) favourites.push_back(&t);
    // Without favoured targets this becomes an ordinary click on any target.
    if (favourites.empty()) return {"click " + at()};
    return {
        "click " +
        pointIn(favourites[static_cast<size_t>(uniform(0, static_cast<int>(favourites.size()) - 1))]->rect)};
}

bool GestureFuzzer::step(std::string& error) {
    ++gestures_;
    write("# gesture " + std::to_string(gestures_));
    for (const std::string& line : makeGesture()) {
        write(line);
        std::optional<ScriptCommand> command;
        // The first refused line ends the step; earlier lines of the gesture have already run.
        if (!ScriptParser::parseLine(line, gestures_, command, error)) {
            error = "the fuzzer made a line the parser refuses: '" + line + "': " + error;
            return false;
        }
        // A line that parses without producing a command is journalled but not run.
        if (command && !runner_.run(*command, error)) {
            error = "the runner refused '" + line + "': " + error;
            return false;
        }
    }
    return true;
}

std::string GestureFuzzer::answerMenu(const std::vector<std::string>& paths) {
    std::string answer;
    // 85% of menus get a random path; the rest, and every menu without paths, are cancelled with
    // an empty answer.
    if (!paths.empty() && chance(85))
        answer = paths[static_cast<size_t>(uniform(0, static_cast<int>(paths.size()) - 1))];
    write("menu " + (answer.empty() ? std::string("cancel") : answer));
    return answer;
}

bool GestureFuzzer::answerBox(const std::string&, const std::string&) {
    // Confirms or cancels with even odds, whatever the box says.
    const bool ok = chance(50);
    write(ok ? "box ok" : "box cancel");
    return ok;
}

std::optional<std::string> GestureFuzzer::answerFile(bool folder) {
    // Paths would tie a script to one machine's files; the fuzzer cancels choosers.
    write(folder ? "folder cancel" : "file cancel");
    return std::nullopt;
}
