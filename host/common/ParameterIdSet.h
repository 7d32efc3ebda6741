#pragma once

#include <cstdint>
#include <set>
#include <string>

// Hands out the numeric identifiers of symbols (ParameterSymbols::numericId), each at most once: a
// symbol whose hash another one claimed already (none today, which the adapters' tests keep so)
// takes the next free identifier. Formats that claim the same symbols in the same order therefore
// give every parameter the same identifier, and the identifiers stay repeatable across versions.
class ParameterIdSet {
public:
    // A 31-bit identifier: hosts reserve the top bit.
    uint32_t claim(const std::string& symbol);

private:
    std::set<uint32_t> used_;
};
