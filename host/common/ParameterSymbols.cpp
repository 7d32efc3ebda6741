/*
 * Builds readable parameter symbols from names, makes them unique against each other and the
 * reserved symbols, and hashes a symbol to a 31-bit identifier.
 */
#include "host/common/ParameterSymbols.h"

#include <cctype>
#include <set>

std::string ParameterSymbols::symbolFor(const std::string& name) {
    std::string s;
    // Each run of non-alphanumeric characters becomes one underscore, and leading ones are
    // dropped: "Slot 1 Source" gives "slot_1_source".
    for (unsigned char c : name) {
        if (std::isalnum(c)) {
            s += static_cast<char>(std::tolower(c));
        } else if (!s.empty() && s.back() != '_') {
            s += '_';
        }
    }
    while (!s.empty() && s.back() == '_') s.pop_back();
    // An empty result or a leading digit gets a prefix: "2nd Env" gives "p_2nd_env", and "!!"
    // gives "p_".
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) s = "p_" + s;
    return s;
}

const std::vector<std::string>& ParameterSymbols::reserved() {
    static const std::vector<std::string> symbols = {"in_l",   "in_r",   "out_l",  "out_r",
                                                     "side_l", "side_r", "events", "enabled"};
    return symbols;
}

std::vector<std::string> ParameterSymbols::forPlugin(GenericPlugin& plugin) {
    std::vector<std::string> symbols;
    std::set<std::string> used(reserved().begin(), reserved().end());
    for (int i = 0; i < plugin.getParameterCount(); ++i) {
        std::string base = symbolFor(plugin.getParameter(i)->name()), s = base;
        // Suffixes count up from 2 until one is free: a third "x" becomes "x_3", and a parameter
        // named "Enabled" becomes "enabled_2".
        for (int n = 2; used.count(s); ++n) s = base + "_" + std::to_string(n);
        used.insert(s);
        symbols.push_back(s);
    }
    return symbols;
}

uint32_t ParameterSymbols::numericId(const std::string& symbol) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : symbol) {
        hash ^= c;
        hash *= 16777619u;
    }
    // The top bit is folded into bit 0 before it is masked off, so it still affects the
    // identifier.
    return (hash ^ (hash >> 31)) & 0x7FFFFFFFu;
}
