#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/GenericPlugin.h"

// The names hosts know the plug-in's parameters by across versions, derived from the parameter
// names as constructed, never from their order: a readable symbol (the LV2 port symbols, the keys of
// saved states) and a numeric identifier made from it (VST3 parameter ids). Neither may change for
// a parameter that exists, nor be given to another.
class ParameterSymbols {
public:
    // A readable symbol from a name: lower case, words joined by "_", never starting with a digit.
    static std::string symbolFor(const std::string& name);
    // The symbol of every parameter, in parameter order, made unique in that order (a second
    // "x" becomes "x_2"). Also unique against the reserved symbols.
    static std::vector<std::string> forPlugin(GenericPlugin& plugin);
    // Symbols the format adapters use for controls of their own (audio ports, the enable switch).
    static const std::vector<std::string>& reserved();
    // A 31-bit identifier of a symbol (FNV-1a folded to 31 bits): hosts reserve the top bit.
    static uint32_t numericId(const std::string& symbol);
};
