/*
 * Shrinks a list of gesture indexes by replaying subsets through the test, counting each replay
 * against the budget. It first tries only the last 1, 4 or 16 gestures, then removes chunks that
 * grow smaller as removals stop working.
 */
#include "tools/lorimane-editor-fuzz/ScriptMinimizer.h"

#include <algorithm>

bool ScriptMinimizer::fails(const std::vector<size_t>& chosen) {
    ++runs_;
    return test_(journal_.script(chosen));
}

std::vector<size_t> ScriptMinimizer::minimize() {
    std::vector<size_t> kept(journal_.gestures.size());
    for (size_t i = 0; i < kept.size(); ++i) kept[i] = i;
    if (kept.empty()) return kept;
    // The fault usually shows in the last gesture the fuzzer made, after a few that set it up.
    for (size_t tail : {size_t{1}, size_t{4}, size_t{16}}) {
        // A tail as long as the list would keep everything; with 10 gestures, the tails 1 and 4
        // are tried, and 16 is not.
        if (tail >= kept.size() || runs_ >= maxRuns_) break;
        std::vector<size_t> last(kept.end() - static_cast<std::ptrdiff_t>(tail), kept.end());
        if (fails(last)) {
            kept = std::move(last);
            break;
        }
    }
    size_t chunks = 2;
    while (kept.size() > 1 && runs_ < maxRuns_) {
        chunks = std::min(chunks, kept.size());
        // Ceiling division: with 10 gestures in 4 chunks the size is 3, so chunks start at 0, 3, 6
        // and 9, and the last holds one gesture.
        const size_t size = (kept.size() + chunks - 1) / chunks;
        bool removed = false;
        for (size_t start = 0; start < kept.size() && runs_ < maxRuns_; start += size) {
            std::vector<size_t> rest(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(start));
            rest.insert(rest.end(),
                        kept.begin() + static_cast<std::ptrdiff_t>(std::min(start + size, kept.size())),
                        kept.end());
            // An empty rest is never tested, so at least one gesture always stays.
            if (!rest.empty() && fails(rest)) {
                kept = std::move(rest);
                removed = true;
                break;
            }
        }
        if (removed) {
            // After a removal the next round splits the shorter list into one chunk fewer, but
            // never fewer than two; without one, the chunks double until each is one gesture.
            chunks = std::max<size_t>(chunks - 1, 2);
        } else if (chunks >= kept.size()) {
            break;  // no single gesture can go
        } else {
            chunks = std::min(chunks * 2, kept.size());
        }
    }
    return kept;
}
