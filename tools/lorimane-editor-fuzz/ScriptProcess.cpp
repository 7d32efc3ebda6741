/*
 * Spawns a program with standard input and output on /dev/null and standard error in a file inside
 * a temporary home. It polls the child until it exits or passes the deadline, reads up to 64 KiB
 * of what it wrote, and turns exit and text into a ProcessOutcome. classify picks one report line
 * as the signature, so that the same fault seen in two runs compares equal.
 */
#include "tools/lorimane-editor-fuzz/ScriptProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "persistence/TemporaryHome.h"

extern char** environ;

namespace {

// The first line that contains the marker, without its leading blanks and its process number.
std::string lineWith(const std::string& text, const std::string& marker) {
    // Returns the whole line around the first match, from just after the previous newline to the
    // next one. Without a match it returns an empty string.
    const size_t at = text.find(marker);
    if (at == std::string::npos) return {};
    size_t begin = text.rfind('\n', at);
    begin = begin == std::string::npos ? 0 : begin + 1;
    size_t end = text.find('\n', at);
    std::string line = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    // "==1234==ERROR: ..." names the process; the same fault in another process reads the same.
    if (line.rfind("==", 0) == 0) {
        // Example: "==1234==ERROR: AddressSanitizer: ..." becomes "ERROR: AddressSanitizer: ...".
        // Without a second "==" the line is kept whole.
        const size_t close = line.find("==", 2);
        if (close != std::string::npos) line = line.substr(close + 2);
    }
    return line;
}

}  // namespace

ProcessOutcome ScriptProcess::classify(bool signalled, int code, const std::string& errors) {
    ProcessOutcome o;
    o.errors = errors;
    o.status = code;
    // The report is tried in this order: the summary line, the first runtime error, then an
    // AddressSanitizer error, then a LeakSanitizer error.
    std::string report = lineWith(errors, "SUMMARY: ");
    // The sanitizer's own symbolizer leaks the names it demangles for a runtime error's report;
    // the runtime error is the fault.
    if (report.empty() ||
        (report.find(" leaked in ") != std::string::npos && !lineWith(errors, "runtime error:").empty()))
        report = lineWith(errors, "runtime error:");
    if (report.empty()) report = lineWith(errors, "ERROR: AddressSanitizer");
    if (report.empty()) report = lineWith(errors, "ERROR: LeakSanitizer");
    // A signal is a fault even without a report. Any report makes a fault whatever the exit
    // status, so status 2 counts as a script error only when nothing was reported.
    if (signalled) {
        o.kind = ProcessOutcome::Fault;
        o.signature = report.empty() ? "signal " + std::to_string(code) : report;
    } else if (!report.empty()) {
        o.kind = ProcessOutcome::Fault;
        o.signature = report;
    } else if (code == 0) {
        o.kind = ProcessOutcome::Clean;
    } else if (code == 2) {
        o.kind = ProcessOutcome::ScriptError;
    } else {
        o.kind = ProcessOutcome::Fault;
        o.signature = "exit status " + std::to_string(code);
    }
    return o;
}

ProcessOutcome ScriptProcess::run(const std::vector<std::string>& argv, int timeoutSeconds) {
    ProcessOutcome outcome;
    TemporaryHome home("lorimane-editor-fuzz", {.createFolders = true, .restore = true});
    // An empty argv or a home that failed gives the default NotStarted outcome.
    if (!home.ok() || argv.empty()) return outcome;
    const std::string errorsPath = home.path("stderr.txt");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorsPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t child = 0;
    // posix_spawn takes args[0] as the path and does not search PATH. A nonzero result means that
    // no child exists to wait for.
    const int failed = posix_spawn(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return outcome;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    bool hung = false;
    for (;;) {
        // Polls without blocking every 20 ms. After a SIGKILL the loop keeps waiting so the child
        // is reaped and its status collected.
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) break;
        // A failing waitpid leaves the outcome NotStarted.
        if (done < 0) return outcome;
        if (!hung && std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            hung = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string errors;
    {
        std::ifstream in(errorsPath, std::ios::binary);
        // Reads at most 64 KiB and then shrinks the string to the count actually read. A missing
        // file leaves it empty.
        errors.resize(64 * 1024);
        in.read(errors.data(), static_cast<std::streamsize>(errors.size()));
        errors.resize(static_cast<size_t>(in.gcount()));
    }
    // A killed child would otherwise be classified as a fault by signal; the hang takes precedence
    // so a timeout keeps its own signature.
    if (hung) {
        outcome.kind = ProcessOutcome::Hang;
        outcome.signature = "hang";
        outcome.errors = errors;
        return outcome;
    }
    // The code is the signal number when the child was signalled, and its exit status otherwise.
    return classify(WIFSIGNALED(status), WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status),
                    errors);
}
