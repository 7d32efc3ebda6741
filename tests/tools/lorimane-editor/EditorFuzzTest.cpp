#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "gui/RootControl.h"
#include "gui/native/WindowInterface.h"
#include "persistence/TemporaryHome.h"
#include "tools/lorimane-editor-fuzz/GestureFuzzer.h"
#include "tools/lorimane-editor-fuzz/GestureJournal.h"
#include "tools/lorimane-editor-fuzz/ScriptMinimizer.h"
#include "tools/lorimane-editor-fuzz/ScriptProcess.h"
#include "tools/lorimane-editor/EditorSession.h"
#include "tools/lorimane-editor/ScriptRunner.h"
#include "tools/lorimane-editor/ScriptedWindowSystem.h"

namespace {

using gui::native::MenuEntry;

// The answers a gesture took go before its commands, so that a replay queues them in time; a script
// read again is the same script, and a choice of gestures keeps each gesture whole.
TEST(GestureJournalTest, AnswersGoBeforeTheirGestureAndAChoiceKeepsGesturesWhole) {
    const std::string journal =
        "# header\n"
        "# gesture 1\nclick 1 2\nmenu New XLFO\nbox ok\n"
        "# gesture 2\nwait 10\n"
        "# gesture 3\npress 5 5\nrelease 6 6\nmenu cancel\n";
    const GestureJournal read = GestureJournal::read(journal);
    ASSERT_EQ(read.gestures.size(), 3u);
    const std::string script =
        "# header\n"
        "# gesture 1\nmenu New XLFO\nbox ok\nclick 1 2\n"
        "# gesture 2\nwait 10\n"
        "# gesture 3\nmenu cancel\npress 5 5\nrelease 6 6\n";
    EXPECT_EQ(read.script(), script);
    EXPECT_EQ(GestureJournal::read(script).script(), script);
    EXPECT_EQ(read.script({0, 2}),
              "# header\n# gesture 1\nmenu New XLFO\nbox ok\nclick 1 2\n# gesture 3\nmenu cancel\npress 5 "
              "5\nrelease 6 6\n");
    // A journal cut short by a crash keeps the gesture that was running, answers first.
    EXPECT_EQ(GestureJournal::read("# gesture 1\nclick 3 3\nmenu Wide").script(),
              "# gesture 1\nmenu Wide\nclick 3 3\n");
}

// The minimizer finds the gestures a fault needs, and stops at its budget of replays.
TEST(ScriptMinimizerTest, KeepsOnlyTheGesturesTheFaultNeeds) {
    GestureJournal journal;
    for (int i = 0; i < 40; ++i)
        journal.gestures.push_back({"# gesture " + std::to_string(i + 1), "wait " + std::to_string(i)});
    auto needs = [](std::set<std::string> lines) {
        return [lines](const std::string& script) {
            for (const std::string& line : lines)
                if (script.find(line + "\n") == std::string::npos) return false;
            return true;
        };
    };
    {
        ScriptMinimizer minimizer(journal, needs({"wait 3", "wait 17", "wait 39"}), 500);
        EXPECT_EQ(minimizer.minimize(), (std::vector<size_t>{3, 17, 39}));
    }
    {
        ScriptMinimizer minimizer(journal, needs({"wait 39"}), 500);
        EXPECT_EQ(minimizer.minimize(), (std::vector<size_t>{39}));
        EXPECT_EQ(minimizer.runs(), 1);  // the last gesture alone is tried first
    }
    {
        ScriptMinimizer minimizer(journal, needs({"wait 0", "wait 20"}), 5);
        const std::vector<size_t> kept = minimizer.minimize();
        EXPECT_LE(minimizer.runs(), 5);
        EXPECT_TRUE(std::count(kept.begin(), kept.end(), 0) && std::count(kept.begin(), kept.end(), 20));
    }
}

// Which menu items a fuzzer may answer with: enabled items that are no submenu, each by a path that
// finds that very item.
TEST(ScriptedWindowSystemTest, AnswerablePathsNameEveryEnabledItemAScriptCanReach) {
    std::vector<MenuEntry> entries = {
        {1, 0, "Load", false, false, true, false},          {0, 0, "", true, false, true, false},
        {0, 0, "Tape", false, false, true, true},           {2, 1, "Flutter Echo", false, false, true, false},
        {3, 1, "Off", false, false, false, false},          {4, 0, "A > B", false, false, true, false},
        {5, 0, "Load", false, false, true, false},          {6, 0, " padded", false, false, true, false},
        {7, 0, "Salt && Pepper", false, true, true, false}, {8, 0, "cancel", false, false, true, false},
    };
    EXPECT_EQ(ScriptedWindowSystem::answerablePaths(entries),
              (std::vector<std::string>{"Load", "Tape>Flutter Echo", "Salt & Pepper"}));
}

// How a child's end reads: the sanitizer's summary or the runtime error names the fault, whatever
// the exit status and process number.
TEST(ScriptProcessTest, ClassifiesExitsSignalsAndSanitizerReports) {
    struct Case {
        bool signalled;
        int code;
        std::string errors;
        ProcessOutcome::Kind kind;
        std::string signature;
    };
    const Case cases[] = {
        {false, 0, "", ProcessOutcome::Clean, ""},
        {false, 2, "lorimane-editor: line 3: unknown command\n", ProcessOutcome::ScriptError, ""},
        {true, 11, "", ProcessOutcome::Fault, "signal 11"},
        {false, 1, "", ProcessOutcome::Fault, "exit status 1"},
        {false, 1,
         "=================================================================\n==4711==ERROR: "
         "AddressSanitizer: "
         "heap-use-after-free on address 0x1\n    #0 0x5 in f a.cpp:3\nSUMMARY: AddressSanitizer: "
         "heap-use-after-free "
         "a.cpp:3 in f\n",
         ProcessOutcome::Fault, "SUMMARY: AddressSanitizer: heap-use-after-free a.cpp:3 in f"},
        {false, 0, "x/Overlay.cpp:61:5: runtime error: downcast of address 0x2\n", ProcessOutcome::Fault,
         "x/Overlay.cpp:61:5: runtime error: downcast of address 0x2"},
        {false, 1,
         "x/Overlay.cpp:61:58: runtime error: downcast\n==5==ERROR: LeakSanitizer: detected memory "
         "leaks\nSUMMARY: "
         "AddressSanitizer: 32 byte(s) leaked in 2 allocation(s).\n",
         ProcessOutcome::Fault, "x/Overlay.cpp:61:58: runtime error: downcast"},
        {false, 1,
         "==5==ERROR: LeakSanitizer: detected memory leaks\nSUMMARY: AddressSanitizer: 32 byte(s) leaked in "
         "2 allocation(s).\n",
         ProcessOutcome::Fault, "SUMMARY: AddressSanitizer: 32 byte(s) leaked in 2 allocation(s)."},
        {true, 6, "==99==ERROR: AddressSanitizer: SEGV on unknown address\n", ProcessOutcome::Fault,
         "ERROR: AddressSanitizer: SEGV on unknown address"},
    };
    for (const Case& c : cases) {
        const ProcessOutcome o = ScriptProcess::classify(c.signalled, c.code, c.errors);
        EXPECT_EQ(o.kind, c.kind) << c.errors;
        EXPECT_EQ(o.signature, c.signature) << c.errors;
    }
    ProcessOutcome a = ScriptProcess::classify(true, 11, ""), b = a;
    EXPECT_TRUE(a.sameFaultAs(b));
    EXPECT_FALSE(a.sameFaultAs(ScriptProcess::classify(true, 6, "")));
    EXPECT_FALSE(ScriptProcess::classify(false, 0, "").sameFaultAs(ScriptProcess::classify(false, 0, "")));
}

struct Fuzzed {
    std::string journal;
    std::vector<std::string> values;  // every parameter's text at the end
    std::vector<std::string> targets;
};

std::vector<std::string> parameterTexts(GenericPlugin& plugin) {
    std::vector<std::string> texts;
    for (int i = 0; i < plugin.getParameterCount(); ++i) {
        AbstractPluginParameter& p = *plugin.getParameter(i);
        texts.push_back(p.name() + "=" + p.plainToText(p.value()));
    }
    return texts;
}

// Each session starts as the fuzzer's child process does, in a home of its own: what one session
// stores (the layout, the settings) must not change how the next one starts.
Fuzzed fuzz(uint64_t seed, int gestures) {
    TemporaryHome home("editor-fuzz-test", {.createFolders = true, .restore = true});
    std::ostringstream out, journal;
    std::string error;
    Fuzzed f;
    auto session = EditorSession::open({}, out, error);
    EXPECT_TRUE(session) << error;
    if (!session) return f;
    ScriptRunner runner(*session, out);
    GestureFuzzer fuzzer(*session, runner, seed, journal);
    for (const GestureFuzzer::Target& t : fuzzer.visibleTargets())
        f.targets.push_back(t.control->hint.get().substr(0, 30) + (t.favoured ? " [favoured]" : ""));
    while (fuzzer.gestures() < gestures) EXPECT_TRUE(fuzzer.step(error)) << error;
    f.journal = journal.str();
    f.values = parameterTexts(session->plugin());
    return f;
}

// The fuzzer aims at the controls on screen, and what it writes is what it did: the same seed
// makes the same script, and the script replayed by the runner leaves the plug-in where the
// fuzzer left it.
TEST(GestureFuzzerTest, TheSameSeedMakesTheSameScriptAndItsReplayEndsTheSame) {
    const Fuzzed first = fuzz(11, 60);
    EXPECT_GT(first.targets.size(), 20u);
    EXPECT_NE(std::find_if(first.targets.begin(), first.targets.end(),
                           [](const std::string& t) {
                               return t.rfind("The Modulation button", 0) == 0 &&
                                      t.find("[favoured]") != std::string::npos;
                           }),
              first.targets.end());
    const GestureJournal journal = GestureJournal::read(first.journal);
    EXPECT_EQ(journal.gestures.size(), 60u);

    const Fuzzed again = fuzz(11, 60);
    EXPECT_EQ(again.journal, first.journal);
    EXPECT_NE(fuzz(12, 60).journal, first.journal);

    TemporaryHome home("editor-fuzz-test", {.createFolders = true, .restore = true});
    std::ostringstream out, err;
    std::string error;
    auto session = EditorSession::open({}, out, error);
    ASSERT_TRUE(session) << error;
    ScriptRunner runner(*session, out);
    std::istringstream script(journal.script());
    ASSERT_EQ(runner.runScript(script, err), 0) << err.str();
    EXPECT_EQ(parameterTexts(session->plugin()), first.values);
}

}  // namespace
