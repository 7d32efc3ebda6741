/*
 * Builds the host's parameter table once and answers lookups and value conversions against it. The
 * constructor lays out the entries in host order: plug-in parameters, then bypass, then program,
 * then 16 × 130 MIDI controllers. Each entry gets an identifier claimed from its symbol. A
 * separate array of entry positions is then sorted by identifier, so find can binary-search
 * without disturbing the host order. The static helpers map plug-in values to 0..1 and back,
 * treating indexed parameters as evenly spaced steps, and describe turns one entry into the
 * ParameterInfo hosts list.
 */
#include "host/vst3/Vst3ParameterList.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "framework/FloatPluginParameter.h"
#include "host/common/HostParameterOrder.h"
#include "host/common/ParameterIdSet.h"
#include "host/common/ParameterSymbols.h"
#include "host/vst3/Vst3Strings.h"

Vst3ParameterList::Vst3ParameterList(GenericPlugin& plugin, int programCount) : programCount_(programCount) {
    std::vector<std::string> symbols = ParameterSymbols::forPlugin(plugin);
    ParameterIdSet ids;
    // Every identifier, the adapter's own included, is claimed through the same ParameterIdSet, in
    // the order the entries are built below.
    auto idFor = [&](const std::string& symbol) { return vst3::ParamID{ids.claim(symbol)}; };
    // One slot per symbol, indexed by plug-in parameter index; each parameter the layout lists
    // gets the position of its entry.
    pluginEntries_.resize(symbols.size());
    HostParameterOrder layout(plugin);
    for (int i : layout.parameters()) {
        AbstractPluginParameter& p = *plugin.getParameter(i);
        // Taken before push_back, so this is the position the new entry is about to occupy.
        pluginEntries_[static_cast<std::size_t>(i)] = entries_.size();
        // The default is the parameter's current value in the freshly constructed plug-in.
        entries_.push_back({idFor(symbols[static_cast<std::size_t>(i)]), Kind::Plugin, i, toNormalized(p, p.value())});
    }
    // The adapter's own parameters take symbols no plug-in parameter can have (ParameterSymbols
    // never gives out a symbol with a hyphen).
    bypass_ = entries_.size();
    entries_.push_back({idFor("host-bypass"), Kind::Bypass, 0, 0.0});
    program_ = entries_.size();
    entries_.push_back({idFor("host-program"), Kind::Program, 0, 0.0});
    firstMidi_ = entries_.size();
    // Controller entries are contiguous and channel-major, which midiController relies on. For
    // example, channel 2, controller 7 has the symbol "midi-2-7" and sits at firstMidi_ + 1 × 130
    // + 7 = firstMidi_ + 137.
    for (int channel = 0; channel < kMidiChannels; ++channel)
        for (int controller = 0; controller < kMidiControllers; ++controller)
            entries_.push_back({idFor("midi-" + std::to_string(channel + 1) + "-" + std::to_string(controller)),
                                Kind::MidiController, channel * kMidiControllers + controller,
                                controller == vst3::kPitchBend ? 0.5 : 0.0});
    byId_.resize(entries_.size());
    for (std::size_t i = 0; i < byId_.size(); ++i) byId_[i] = i;
    // Only byId_ is sorted; entries_ stays in host order, because entry(i) and describe index it
    // directly.
    std::sort(byId_.begin(), byId_.end(), [&](std::size_t a, std::size_t b) { return entries_[a].id < entries_[b].id; });
}

const Vst3ParameterList::Entry* Vst3ParameterList::find(vst3::ParamID id) const {
    auto it = std::lower_bound(byId_.begin(), byId_.end(), id,
                               [&](std::size_t position, vst3::ParamID value) { return entries_[position].id < value; });
    return it != byId_.end() && entries_[*it].id == id ? &entries_[*it] : nullptr;
}

const Vst3ParameterList::Entry* Vst3ParameterList::midiController(int channel, int controller) const {
    // Out-of-range channels or controllers give null rather than reaching into the bypass or
    // program entries, or past the end of the table.
    if (channel < 0 || channel >= kMidiChannels || controller < 0 || controller >= kMidiControllers) return nullptr;
    return &entries_[firstMidi_ + static_cast<std::size_t>(channel * kMidiControllers + controller)];
}

int Vst3ParameterList::steps(const AbstractPluginParameter& p) {
    if (p.kind() != AbstractPluginParameter::Indexed) return 0;
    // Only indexed parameters have steps. For example, min 0 and max 4 give 4 steps, which is five
    // choices. lround absorbs float error in the range, and an inverted range gives 0.
    return std::max(0, static_cast<int>(std::lround(p.maxValue() - p.minValue())));
}

int Vst3ParameterList::choice(double normalized, int steps) {
    // The negated test also sends NaN and negative values to choice 0.
    if (!(normalized > 0.0)) return 0;
    // Splits 0..1 into steps + 1 equal bins. With 4 steps, 0.5 → 2.5 → 2; with 4 steps, 1.0 → 5,
    // which is clamped to 4.
    return std::min(steps, static_cast<int>(normalized * (steps + 1)));
}

double Vst3ParameterList::toNormalized(const AbstractPluginParameter& p, float plain) {
    int n = steps(p);
    if (p.kind() == AbstractPluginParameter::Indexed)
        return n == 0 ? 0.0 : std::clamp(static_cast<double>(std::round(plain) - p.minValue()) / n, 0.0, 1.0);
    return std::clamp(static_cast<double>(p.plainToNormalized(plain)), 0.0, 1.0);
}

float Vst3ParameterList::toPlain(const AbstractPluginParameter& p, double normalized) {
    // Non-finite host values fall back to 0 before clamping.
    if (!std::isfinite(normalized)) normalized = 0.0;
    normalized = std::clamp(normalized, 0.0, 1.0);
    if (p.kind() == AbstractPluginParameter::Indexed)
        return p.minValue() + static_cast<float>(choice(normalized, steps(p)));
    // The plug-in's own mapping is clamped to the parameter's range, in case it overshoots.
    return std::clamp(p.normalizedToPlain(static_cast<float>(normalized)), p.minValue(), p.maxValue());
}

void Vst3ParameterList::describe(GenericPlugin& plugin, int index, vst3::ParameterInfo& info) const {
    const Entry& e = entry(index);
    info = {};
    info.id = e.id;
    info.unitId = vst3::kRootUnitId;
    info.defaultNormalizedValue = e.defaultNormalized;
    using Info = vst3::ParameterInfo;
    switch (e.kind) {
        case Kind::Plugin: {
            AbstractPluginParameter& p = *plugin.getParameter(e.index);
            vst3text::copy(p.name(), info.title);
            vst3text::copy(p.name(), info.shortTitle);
            // Only float parameters carry a unit label; every other kind leaves the units empty.
            if (auto* f = dynamic_cast<FloatPluginParameter*>(&p)) vst3text::copy(f->displayMapping().unitLabel, info.units);
            info.stepCount = steps(p);
            // A parameter is automatable only if the plug-in allows it and HostParameterOrder does
            // not exclude it.
            if (p.automatable() && !HostParameterOrder::notAutomatic(p)) info.flags |= Info::kCanAutomate;
            // Numeric indexed parameters are shown as stepped numbers; the others are shown as
            // named lists.
            if (p.kind() == AbstractPluginParameter::Indexed && !p.isNumeric()) info.flags |= Info::kIsList;
            break;
        }
        case Kind::Bypass:
            vst3text::copy("Bypass", info.title);
            vst3text::copy("Bypass", info.shortTitle);
            // A single step makes bypass a two-state switch.
            info.stepCount = 1;
            info.flags = Info::kCanAutomate | Info::kIsBypass | Info::kIsList;
            break;
        case Kind::Program:
            vst3text::copy("Program", info.title);
            vst3text::copy("Program", info.shortTitle);
            // With 16 programs the selector has 15 steps. With zero programs or one program it has
            // 0.
            info.stepCount = std::max(0, programCount_ - 1);
            info.flags = Info::kIsProgramChange | Info::kIsList;
            break;
        case Kind::MidiController: {
            // The channel is shown 1-based, as the symbols are.
            int channel = e.index / kMidiControllers + 1, controller = e.index % kMidiControllers;
            std::string name = controller == vst3::kPitchBend   ? "Pitch Bend"
                               : controller == vst3::kAfterTouch ? "Channel Pressure"
                                                                 : "Controller " + std::to_string(controller);
            vst3text::copy("MIDI " + std::to_string(channel) + " " + name, info.title);
            vst3text::copy("MIDI " + std::to_string(channel) + " " + name, info.shortTitle);
            // Pitch bend carries 14 bits (0..16383); the other controllers carry 7 bits.
            info.stepCount = controller == vst3::kPitchBend ? 16383 : 127;
            // Hidden, because these entries exist only to receive controllers mapped through
            // IMidiMapping.
            info.flags = Info::kIsHidden;
            break;
        }
    }
}
