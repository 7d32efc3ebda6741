// Fuzzes the product's editor with random gestures and keeps every fault as a script the editor
// program replays.
//
//     lorimane-editor-fuzz [--seed N] [--scripts N] [--gestures N] [--out DIR] [--editor PATH]
//                          [--minimize-runs N] [--timeout SECONDS]
//     lorimane-editor-fuzz --replay [--editor PATH] [--timeout SECONDS] SCRIPT...
//     lorimane-editor-fuzz --minimize SCRIPT [--editor PATH] [--minimize-runs N] [--out DIR]
//
// Each script of the fuzzing run is made by a child process of this program (the editor over a live
// instance in the headless window system, seeded with the run's seed plus the script's number) and
// written as it runs; a script whose child faults (a signal, a sanitizer report, a hang) is replayed
// by the editor program to confirm it and shrunk to fewer gestures. Exit status: 0 when every
// script ran clean, 1 when one faulted or did not replay clean, 2 for a bad option.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "persistence/TemporaryHome.h"
#include "tools/lorimane-editor-fuzz/GestureFuzzer.h"
#include "tools/lorimane-editor-fuzz/GestureJournal.h"
#include "tools/lorimane-editor-fuzz/ScriptMinimizer.h"
#include "tools/lorimane-editor-fuzz/ScriptProcess.h"
#include "tools/lorimane-editor/EditorSession.h"
#include "tools/lorimane-editor/ScriptRunner.h"

namespace fs = std::filesystem;

namespace {

// The exit status of a generating child whose fuzzer made a line the runner refused. It differs
// from 0, 1 and from 2, the status of a script error, so fuzz can report it apart.
constexpr int kGeneratorFault = 3;

// Filled from the command line by main. journal and generate are used only by the child run with
// --generate.
struct Options {
    uint64_t seed = 1;
    int scripts = 10;
    int gestures = 200;
    std::string out = "editor-fuzz";
    std::string editor;
    int minimizeRuns = 150;
    // Seconds allowed to each child, both when it generates and when the editor program replays.
    int timeout = 900;
    std::string journal;
    bool generate = false, replay = false, minimize = false;
    std::vector<std::string> files;
};

int usage(const std::string& message) {
    std::cerr
        << "lorimane-editor-fuzz: " << message << '\n'
        << "usage: lorimane-editor-fuzz [--seed N] [--scripts N] [--gestures N] [--out DIR] [--editor PATH]\n"
           "                            [--minimize-runs N] [--timeout SECONDS]\n"
           "       lorimane-editor-fuzz --replay [--editor PATH] [--timeout SECONDS] SCRIPT...\n"
           "       lorimane-editor-fuzz --minimize SCRIPT [--editor PATH] [--minimize-runs N] [--out DIR]\n";
    return 2;
}

// Resolves this program's path through /proc/self/exe and gives an empty string when that fails.
// It is used to start this program again as a child and to find the editor beside it.
std::string self() {
    std::error_code ignored;
    return fs::read_symlink("/proc/self/exe", ignored).string();
}

// A file that cannot be opened reads as an empty string.
std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The child's side: one script made and run in this process, its journal written as it goes.
int generate(const Options& o) {
    // Every script starts from an instance in a new home, as --replay and the corpus test run it.
    TemporaryHome home("lorimane-editor-fuzz", {.createFolders = true});
    // The two header lines start with "#" but not with "# gesture ", so GestureJournal::read keeps
    // them in the header. They are flushed first, so even a child that dies at once leaves them
    // behind.
    std::ofstream journal(o.journal);
    if (!journal) {
        std::cerr << "lorimane-editor-fuzz: cannot write " << o.journal << '\n';
        return 1;
    }
    journal << "# lorimane-editor-fuzz: seed " << o.seed << ", " << o.gestures << " gestures\n"
            << "# replay: lorimane-editor --headless --script FILE\n";
    journal.flush();
    // A stream with no buffer discards everything the session and the runner write.
    std::ostream nowhere(nullptr);
    std::string error;
    EditorSession::Options options;
    options.headless = true;
    std::unique_ptr<EditorSession> session = EditorSession::open(options, nowhere, error);
    if (!session) {
        std::cerr << "lorimane-editor-fuzz: " << error << '\n';
        return 1;
    }
    ScriptRunner runner(*session, nowhere);
    GestureFuzzer fuzzer(*session, runner, o.seed, journal);
    // gestures() counts each gesture made, so the loop stops after exactly o.gestures steps unless
    // one is refused.
    while (fuzzer.gestures() < o.gestures)
        if (!fuzzer.step(error)) {
            std::cerr << "lorimane-editor-fuzz: gesture " << fuzzer.gestures() << ": " << error << '\n';
            // The refused line has already reached the journal, so the partial script stays
            // available to inspect.
            return kGeneratorFault;
        }
    return 0;
}

ProcessOutcome replayScript(const Options& o, const std::string& path) {
    // Replays in the editor program itself, headless, in a fresh home, under the same time limit
    // as generation.
    return ScriptProcess::run({o.editor, "--headless", "--script", path}, o.timeout);
}

std::string describe(const ProcessOutcome& outcome) {
    switch (outcome.kind) {
        case ProcessOutcome::Clean:
            return "clean";
        case ProcessOutcome::ScriptError:
            return "stopped at a bad script line";
        case ProcessOutcome::Hang:
            return "hung";
        case ProcessOutcome::NotStarted:
            return "could not be started";
        case ProcessOutcome::Fault:
            return "FAULT: " + outcome.signature;
    }
    // Reached only for a kind outside the enumeration.
    return {};
}

// Shrinks a faulting script; writes NAME-min.txt beside it. False when it did not fault.
bool minimizeScript(const Options& o, const std::string& path, const ProcessOutcome& fault) {
    // Each test rewrites the same candidate file in the output folder and replays it, so a failed
    // step leaves only that file behind.
    const GestureJournal journal = GestureJournal::read(read(path));
    const fs::path candidate = fs::path(o.out) / "candidate.txt";
    ScriptMinimizer minimizer(
        journal,
        [&](const std::string& script) {
            std::ofstream(candidate) << script;
            // sameFaultAs needs the same kind and signature and never matches Clean, so a subset
            // that faults differently does not count as still failing.
            return replayScript(o, candidate.string()).sameFaultAs(fault);
        },
        o.minimizeRuns);
    const std::vector<size_t> kept = minimizer.minimize();
    std::error_code ignored;
    fs::remove(candidate, ignored);
    const fs::path minimal = fs::path(o.out) / (fs::path(path).stem().string() + "-min.txt");
    // Writes the header and the kept gestures in their original order.
    std::ofstream(minimal) << journal.script(kept);
    std::cout << "  minimized to " << kept.size() << " of " << journal.gestures.size() << " gestures in "
              << minimizer.runs() << " replays: " << minimal.string() << '\n';
    return true;
}

int fuzz(const Options& o) {
    std::error_code ignored;
    fs::create_directories(o.out, ignored);
    const auto start = std::chrono::steady_clock::now();
    long gestures = 0;
    int faults = 0;
    std::set<std::string> seen;
    for (int i = 0; i < o.scripts; ++i) {
        // The seed of script i is the run's seed plus i, and the name comes from that seed;
        // rerunning with the same --seed gives the same names.
        const uint64_t seed = o.seed + static_cast<uint64_t>(i);
        const std::string name = "script-" + std::to_string(seed);
        const fs::path journalPath = fs::path(o.out) / (name + ".journal");
        const auto began = std::chrono::steady_clock::now();
        // The child is this same program in --generate mode, which writes the journal line by
        // line, so what it ran survives a crash.
        const ProcessOutcome made =
            ScriptProcess::run({self(), "--generate", std::to_string(seed), "--gestures",
                                std::to_string(o.gestures), "--journal", journalPath.string()},
                               o.timeout);
        // NotStarted means the spawn or its temporary home failed, so no further child is likely
        // to start.
        if (made.kind == ProcessOutcome::NotStarted) {
            std::cerr << "lorimane-editor-fuzz: cannot start " << self() << " as a child\n";
            return 1;
        }
        const GestureJournal journal = GestureJournal::read(read(journalPath.string()));
        gestures += static_cast<long>(journal.gestures.size());
        // A generator fault is a Fault with status 3 whose signature starts with "exit". This
        // tells it apart from a signal 3, whose signature is a report or "signal 3".
        std::cout << "seed " << seed << ": " << journal.gestures.size() << " gestures, "
                  << (made.kind == ProcessOutcome::Fault && made.status == kGeneratorFault &&
                              made.signature.rfind("exit", 0) == 0
                          ? "fuzzer fault"
                          : describe(made))
                  << " (" << secondsSince(began) << " s)" << std::endl;
        // Only a clean child leaves nothing behind. Every other outcome, including a script error,
        // a hang and a generator fault, counts as a fault below.
        if (made.kind == ProcessOutcome::Clean) {
            fs::remove(journalPath, ignored);
            continue;
        }
        ++faults;
        const fs::path scriptPath = fs::path(o.out) / (name + ".txt");
        // Reading and rewriting turn the journal's order (commands, then answers) into a
        // replayable script with the answers first.
        std::ofstream(scriptPath) << journal.script();
        std::ofstream(fs::path(o.out) / (name + ".log")) << made.errors;
        fs::remove(journalPath, ignored);
        std::cout << "  script: " << scriptPath.string()
                  << "\n  report: " << (fs::path(o.out) / (name + ".log")).string() << std::endl;
        // One fault is confirmed and shrunk once a run; its other scripts are only kept.
        if (!seen.insert(made.signature).second) {
            std::cout << "  seen before in this run" << std::endl;
            continue;
        }
        // The replay confirms the fault in the editor program, apart from the generator process
        // and its fuzzer.
        const ProcessOutcome replayed = replayScript(o, scriptPath.string());
        std::cout << "  the editor program's replay: " << describe(replayed) << std::endl;
        // The replay's outcome, not the child's, becomes the reference, because the minimizer
        // compares replays by the editor program.
        if ((replayed.kind == ProcessOutcome::Fault || replayed.kind == ProcessOutcome::Hang) &&
            o.minimizeRuns > 0)
            minimizeScript(o, scriptPath.string(), replayed);
    }
    std::cout << o.scripts << " scripts, " << gestures << " gestures, " << faults << " faulted, "
              << secondsSince(start) << " s" << std::endl;
    // Exit status 1 when any script was not clean, 0 otherwise.
    return faults ? 1 : 0;
}

// Any outcome other than clean counts as a failure and prints the child's standard error.
int replay(const Options& o) {
    int failed = 0;
    for (const std::string& file : o.files) {
        const auto began = std::chrono::steady_clock::now();
        const ProcessOutcome outcome = replayScript(o, file);
        std::cout << file << ": " << describe(outcome) << " (" << secondsSince(began) << " s)" << std::endl;
        if (outcome.kind != ProcessOutcome::Clean) {
            ++failed;
            std::cout << outcome.errors << std::endl;
        }
    }
    return failed ? 1 : 0;
}

// A script, or a journal a child left behind: the journal becomes its script in the output folder.
int minimize(const Options& o) {
    std::error_code ignored;
    fs::create_directories(o.out, ignored);
    // main has already checked that exactly one file was given.
    std::string path = o.files[0];
    const std::string text = read(path), script = GestureJournal::read(text).script();
    // The text differs from its script form when it was a journal, with answers after their
    // commands, or had CRLF endings. It is then written to the output folder under its stem, for
    // example crash.journal as OUT/crash.txt.
    if (script != text) {
        path = (fs::path(o.out) / (fs::path(path).stem().string() + ".txt")).string();
        std::ofstream(path) << script;
    }
    const ProcessOutcome outcome = replayScript(o, path);
    std::cout << path << ": " << describe(outcome) << std::endl;
    // A script that does not fault or hang on replay has nothing to shrink and ends with status 1.
    if (outcome.kind != ProcessOutcome::Fault && outcome.kind != ProcessOutcome::Hang) return 1;
    minimizeScript(o, path, outcome);
    return 0;
}

// Accepts only base-ten text that is used up entirely and is at least minimum, so "", "12x" and
// "-1" with minimum 0 are rejected.
bool number(const char* text, long minimum, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= minimum;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto integer = [&](long minimum, long& into) {
            // Consumes the next argument even when it does not parse; the caller then returns at
            // once through usage.
            return i + 1 < argc && number(argv[++i], minimum, into);
        };
        auto text = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        long n = 0;
        if (a == "--generate") {
            if (!integer(0, n)) return usage("--generate needs a seed");
            o.generate = true;
            // The minimum of 0 rejects negatives, so the cast to uint64_t keeps the value.
            o.seed = static_cast<uint64_t>(n);
        } else if (a == "--seed") {
            if (!integer(0, n)) return usage("--seed needs a whole number");
            o.seed = static_cast<uint64_t>(n);
        } else if (a == "--scripts") {
            if (!integer(1, n)) return usage("--scripts needs a count");
            o.scripts = static_cast<int>(n);
        } else if (a == "--gestures") {
            if (!integer(1, n)) return usage("--gestures needs a count");
            o.gestures = static_cast<int>(n);
        } else if (a == "--minimize-runs") {
            if (!integer(0, n)) return usage("--minimize-runs needs a count");
            o.minimizeRuns = static_cast<int>(n);
        } else if (a == "--timeout") {
            if (!integer(1, n)) return usage("--timeout needs seconds");
            o.timeout = static_cast<int>(n);
        } else if (a == "--out") {
            if (!text(o.out)) return usage("--out needs a folder");
        } else if (a == "--editor") {
            if (!text(o.editor)) return usage("--editor needs the editor program");
        } else if (a == "--journal") {
            if (!text(o.journal)) return usage("--journal needs a file");
        } else if (a == "--replay") {
            o.replay = true;
        } else if (a == "--minimize") {
            o.minimize = true;
        } else if (!a.empty() && a[0] == '-') {
            return usage("unknown option '" + a + "'");
        } else {
            o.files.push_back(a);
        }
    }
    // Checked before the editor lookup, because the generating child runs the session in-process
    // and needs no editor program.
    if (o.generate) {
        if (o.journal.empty()) return usage("--generate needs --journal");
        return generate(o);
    }
    if (o.editor.empty())
        o.editor =
            (fs::path(self()).parent_path().parent_path() / "lorimane-editor" / "lorimane-editor").string();
    if (::access(o.editor.c_str(), X_OK) != 0)
        return usage("cannot run the editor program " + o.editor + " (--editor)");
    // When both --replay and --minimize are given, --replay wins.
    if (o.replay) {
        if (o.files.empty()) return usage("--replay needs scripts");
        return replay(o);
    }
    if (o.minimize) {
        if (o.files.size() != 1) return usage("--minimize needs one script");
        return minimize(o);
    }
    // A plain fuzzing run takes its scripts from children, not from arguments.
    if (!o.files.empty()) return usage("scripts are only for --replay and --minimize");
    return fuzz(o);
}
