/*
 * Builds the parameter table a CLAP host sees: one entry per plug-in parameter in
 * HostParameterOrder, then a bypass entry, each with a claimed identifier, flags, range, default
 * and a module path taken from its name. Two index vectors make lookups cheap: pluginEntries_ maps
 * a plug-in index to its entry, and byId_ holds entry positions sorted by identifier for binary
 * search. toHost and toPlain convert between plain values and host values, and describe fills a
 * ParamInfo at the time of the call.
 */
#include "host/clap/ClapParameterList.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/common/HostParameterOrder.h"
#include "host/common/ParameterIdSet.h"
#include "host/common/ParameterSymbols.h"
#include "modulation/ModulationTargetParameter.h"

namespace {

bool isIndexed(const AbstractPluginParameter& p) {
    return p.kind() == AbstractPluginParameter::Indexed;
}

// Capacity must be at least 1. For example, "abcé" (5 bytes) with capacity 5 gives n 4, which
// points at é's second byte, so n backs off to 3 and "abc" is written.
void copyText(const std::string& text, char* to, std::size_t capacity) {
    std::size_t n = std::min(text.size(), capacity - 1);
    // Never cut a UTF-8 sequence in two.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(to, text.data(), n);
    to[n] = '\0';
}

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// "<family> <number>" at the start of the name: the number's text, else empty.
std::string numberAfter(const std::string& name, const std::string& family) {
    if (!startsWith(name, family + " ")) return {};
    std::size_t from = family.size() + 1, to = from;
    while (to < name.size() && std::isdigit(static_cast<unsigned char>(name[to]))) ++to;
    // "XLFO 2 Steps" with family "XLFO" gives "2"; "XLFO 2x" or "XLFO" alone gives nothing.
    if (to == from || (to < name.size() && name[to] != ' ')) return {};
    return name.substr(from, to - from);
}

}  // namespace

ClapParameterList::ClapParameterList(GenericPlugin& plugin) {
    std::vector<std::string> symbols = ParameterSymbols::forPlugin(plugin);
    ParameterIdSet ids;
    pluginEntries_.resize(symbols.size());
    HostParameterOrder order(plugin);
    for (int i : order.parameters()) {
        AbstractPluginParameter& p = *plugin.getParameter(i);
        // Identifiers are claimed in host order; continuous entries span 0 to 1, and the default
        // is the parameter's current value converted by toHost.
        Entry e{ids.claim(symbols[static_cast<std::size_t>(i)]), Kind::Plugin, i, 0, 0.0, 1.0,
                toHost(p, p.value()), moduleFor(p.name())};
        if (p.automatable() && !HostParameterOrder::notAutomatic(p)) e.flags |= clap::kParamIsAutomatable;
        if (isIndexed(p)) {
            e.flags |= clap::kParamIsStepped;
            if (!p.isNumeric()) e.flags |= clap::kParamIsEnum;
            // Stepped ranges use the rounded ends, so a host sees whole step indices.
            e.minValue = std::round(p.minValue());
            e.maxValue = std::round(p.maxValue());
        }
        // What the modulation matrix can reach, the host may modulate too.
        if (dynamic_cast<ModulationTargetParameter*>(&p)) e.flags |= clap::kParamIsModulatable;
        pluginEntries_[static_cast<std::size_t>(i)] = entries_.size();
        entries_.push_back(std::move(e));
    }
    // The adapter's own switch takes a symbol no plug-in parameter can have (ParameterSymbols never
    // gives out a hyphen), the one the VST3 plug-in's bypass has.
    bypass_ = entries_.size();
    entries_.push_back({ids.claim("host-bypass"), Kind::Bypass, 0,
                        clap::kParamIsBypass | clap::kParamIsStepped | clap::kParamIsAutomatable, 0.0, 1.0, 0.0, ""});
    byId_.resize(entries_.size());
    for (std::size_t i = 0; i < byId_.size(); ++i) byId_[i] = i;
    // Sorting once here is what lets find binary search without allocating.
    std::sort(byId_.begin(), byId_.end(), [&](std::size_t a, std::size_t b) { return entries_[a].id < entries_[b].id; });
}

const ClapParameterList::Entry* ClapParameterList::find(clap::Id id) const {
    auto it = std::lower_bound(byId_.begin(), byId_.end(), id,
                               [&](std::size_t position, clap::Id value) { return entries_[position].id < value; });
    // lower_bound finds the first identifier not below id, and the equality check rejects a near
    // miss.
    return it != byId_.end() && entries_[*it].id == id ? &entries_[*it] : nullptr;
}

double ClapParameterList::toHost(const AbstractPluginParameter& p, float plain) {
    // An indexed value is rounded and clamped to its rounded ends, e.g. 2.6 in 0 to 3 gives 3.
    if (isIndexed(p)) return std::clamp<double>(std::round(plain), std::round(p.minValue()), std::round(p.maxValue()));
    return std::clamp(static_cast<double>(p.plainToNormalized(plain)), 0.0, 1.0);
}

float ClapParameterList::toPlain(const AbstractPluginParameter& p, double value) {
    // NaN or infinity is read as 0.
    if (!std::isfinite(value)) value = 0.0;
    if (isIndexed(p)) {
        // Hosts truncate a stepped value; a value a hair below a step still means that step.
        double index = std::floor(value + 1e-6);
        return static_cast<float>(std::clamp<double>(index, std::round(p.minValue()), std::round(p.maxValue())));
    }
    float plain = p.normalizedToPlain(static_cast<float>(std::clamp(value, 0.0, 1.0)));
    // The bounds are ordered first, so the clamp holds even when minValue exceeds maxValue.
    return std::clamp(plain, std::min(p.minValue(), p.maxValue()), std::max(p.minValue(), p.maxValue()));
}

std::string ClapParameterList::moduleFor(const std::string& name) {
    if (startsWith(name, "Delay ") || name == "Feedback Link") return "Delays";
    if (startsWith(name, "Filter ")) return "Filters";
    // "Num Active XLFO 2 Steps" sits with XLFO 2; "Num Active EGs" with the modulation as a whole.
    std::string rest = startsWith(name, "Num Active ") ? name.substr(11) : name;
    for (const char* family : {"XLFO", "EG", "EF", "MIDI Source", "XY Controller", "Slot"}) {
        std::string number = numberAfter(rest, family);
        if (number.empty()) continue;
        std::string module = std::string("Modulation/") + family + " " + number;
        std::string tail = rest.substr(std::strlen(family) + 1 + number.size());
        if (rest == name && startsWith(tail, " Step ")) module += "/Steps";
        return module;
    }
    // "Num Active EGs" matches no family, since "EG" must be followed by a space, and lands here
    // through the prefix check.
    if (rest != name || name == "Receive Midi") return "Modulation";
    return "Main";
}

void ClapParameterList::describe(GenericPlugin& plugin, int index, clap::ParamInfo& info) const {
    const Entry& e = entry(index);
    // Zeroed first so bytes past the copied texts and any unset fields are zero.
    info = {};
    info.id = e.id;
    info.flags = e.flags;
    info.minValue = e.minValue;
    info.maxValue = e.maxValue;
    info.defaultValue = e.defaultValue;
    copyText(e.module, info.module, sizeof info.module);
    copyText(e.kind == Kind::Bypass ? std::string("Bypass") : plugin.getParameter(e.index)->name(), info.name,
             sizeof info.name);
}
