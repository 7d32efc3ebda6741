#pragma once

#include <cstdint>
#include <iosfwd>
#include <random>
#include <string>
#include <vector>

#include "gui/Rect.h"
#include "tools/lorimane-editor/ScriptedWindowSystem.h"

class EditorSession;
class ScriptRunner;

namespace gui {
class Control;
}

// Drives the editor of a session with random gestures, each written as lines of the editor's script
// language and run through the script runner, so the journal it writes replays the session in the
// editor program. Gestures aim at the controls that are visible at the moment (clicks, double
// clicks, drags between controls, wheels, hovers, with and without modifier keys), type into open
// edit fields, answer menus with random enabled items and message boxes at random, and interleave
// host-side parameter changes, MIDI and waits. [ui]
class GestureFuzzer : private ScriptedWindowSystem::Answerer {
public:
    // journal gets every line as it is run, flushed, so that what ran survives a crash: a comment
    // "# gesture N" starts each gesture, its command lines follow, then the answers it took (menu,
    // box, file, folder lines), which GestureJournal::script moves before the gesture's commands.
    GestureFuzzer(EditorSession& session, ScriptRunner& runner, uint64_t seed, std::ostream& journal);
    ~GestureFuzzer() override;
    GestureFuzzer(const GestureFuzzer&) = delete;
    GestureFuzzer& operator=(const GestureFuzzer&) = delete;

    // Makes and runs one gesture. False with a message when the runner refused a line the fuzzer
    // made (a fault of the fuzzer, not of the editor).
    bool step(std::string& error);
    int gestures() const { return gestures_; }

    // A control a gesture may aim at: its rectangle in editor pixels, clipped to its ancestors.
    struct Target {
        const gui::Control* control;
        gui::Rect rect;
        bool favoured;  // a button, a drag handle or a section switch: worth more gestures
    };
    // The visible, interactive controls under the editor's root.
    std::vector<Target> visibleTargets() const;

private:
    std::string answerMenu(const std::vector<std::string>& paths) override;
    bool answerBox(const std::string& caption, const std::string& text) override;
    std::optional<std::string> answerFile(bool folder) override;

    std::vector<std::string> makeGesture();
    std::string pointIn(const gui::Rect& rect);
    std::string modifiers(int percent);
    std::string hostSetting();
    std::vector<std::string> editFieldInput();
    const Target& pick(const std::vector<Target>& targets, bool preferFavoured);
    int uniform(int low, int high);  // inclusive
    bool chance(int percent);
    void write(const std::string& line);

    EditorSession& session_;
    ScriptRunner& runner_;
    std::ostream& journal_;
    std::mt19937_64 random_;
    int gestures_ = 0;
};
