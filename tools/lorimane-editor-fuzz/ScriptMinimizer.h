#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "tools/lorimane-editor-fuzz/GestureJournal.h"

// Shrinks a failing fuzzer script to fewer gestures that still fail the same way: removes ever
// smaller runs of gestures (delta debugging over whole gestures, so each gesture keeps its answers)
// while the test still fails, within a budget of test runs. [any]
class ScriptMinimizer {
public:
    // True when the script still fails the way the original did.
    using StillFails = std::function<bool(const std::string& script)>;

    ScriptMinimizer(const GestureJournal& journal, StillFails test, int maxRuns)
        : journal_(journal), test_(std::move(test)), maxRuns_(maxRuns) {}

    // The gestures kept, in order (all of them when nothing smaller fails).
    std::vector<size_t> minimize();
    int runs() const { return runs_; }

private:
    bool fails(const std::vector<size_t>& chosen);

    const GestureJournal& journal_;
    StillFails test_;
    int maxRuns_;
    int runs_ = 0;
};
