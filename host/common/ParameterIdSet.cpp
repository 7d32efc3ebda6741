/*
 * Gives each symbol its hashed identifier, stepping past identifiers already claimed and wrapping
 * within 31 bits.
 */
#include "host/common/ParameterIdSet.h"

#include "host/common/ParameterSymbols.h"

uint32_t ParameterIdSet::claim(const std::string& symbol) {
    uint32_t id = ParameterSymbols::numericId(symbol);
    while (!used_.insert(id).second) id = (id + 1) & 0x7FFFFFFFu;
    return id;
}
