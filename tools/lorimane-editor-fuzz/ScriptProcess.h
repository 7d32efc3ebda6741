#pragma once

#include <string>
#include <vector>

// How a program run as a child ended, read from its exit and its standard error.
struct ProcessOutcome {
    enum Kind {
        Clean,        // exit status 0, no sanitizer report
        ScriptError,  // exit status 2 (a bad script line), no sanitizer report
        Fault,        // a signal, a sanitizer report or any other exit status
        Hang,         // killed after the time limit
        NotStarted,
    };
    Kind kind = NotStarted;
    int status = -1;  // the exit status, or the signal for a fault by signal
    // What tells this fault from others: the sanitizer's summary line, the first runtime error, or
    // the signal. Empty unless a fault.
    std::string signature;
    std::string errors;  // standard error, cut to its first 64 KiB

    bool sameFaultAs(const ProcessOutcome& other) const {
        return kind == other.kind && kind != Clean && signature == other.signature;
    }
};

// Runs a program as a child process with HOME and the XDG folders in a new temporary folder of its
// own (removed afterwards), standard output discarded and standard error kept, and kills it when it
// outlives the time limit. Only the child started here is ever signalled. [ui]
class ScriptProcess {
public:
    static ProcessOutcome run(const std::vector<std::string>& argv, int timeoutSeconds);
    // The signature of a fault from the exit and what the child wrote to standard error.
    static ProcessOutcome classify(bool signalled, int code, const std::string& errors);
};
