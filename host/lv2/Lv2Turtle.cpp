/*
 * Builds the Turtle text of the LV2 bundle: the manifest naming the plug-in, its editor and its
 * presets, the presets' own descriptions with their saved state and port values, and the plug-in's
 * description with port groups, ports, port properties and state keys. Every value written to a
 * port goes through Lv2Plugin::portValue, so the files use the same units that readControls
 * compares against. The control ports follow Lv2PortLayout's order and are named by
 * ParameterSymbols. Preset, bank, group and state-key URIs are all built on kPluginUri, so the
 * manifest, the preset file and the plug-in description refer to the same nodes.
 */
#include "host/lv2/Lv2Turtle.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <sstream>

#include "framework/FloatPluginParameter.h"
#include "host/common/ParameterSymbols.h"
#include "host/lv2/Lv2Plugin.h"
#include "host/lv2/Lv2PortLayout.h"
#include "persistence/ParameterCollection.h"
#include "persistence/PluginPresets.h"

namespace lv2turtle {

// The base of every URI written here and of the state keys Lv2Plugin maps at creation. Changing it
// renames every state key, so states saved under the old keys would no longer be found on restore.
const char* const kPluginUri = "urn:brixholde:lorimane:2";
const char* const kUiUri = "urn:brixholde:lorimane:2#ui";

namespace {

// %.9g keeps nine significant digits, which is enough to read back the same float. An integral
// value such as 5 prints as "5" and gets ".0" appended. Exponent forms ("1e+10") and "nan" or
// "inf", which contain an 'n', are left as they are.
std::string number(double v) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.9g", v);
    std::string s = buffer;
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";  // a decimal, as Turtle wants for floats
    return s;
}

// Wraps the text in double quotes and puts a backslash before each quote and backslash, so a"b
// becomes "a\"b". No other character is escaped.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The LV2 unit of a unit label, where one exists.
const char* unitFor(const std::string& label) {
    // Any label not listed gives null, and no units:unit is written for that port.
    if (label == "ms") return "units:ms";
    if (label == "Hz") return "units:hz";
    if (label == "dB") return "units:db";
    if (label == "%") return "units:pc";
    if (label == "sec" || label == "s") return "units:s";
    if (label == "semitones") return "units:semitone12TET";
    return nullptr;
}

}  // namespace

// Standard base64 alphabet: each group of three bytes becomes four digits, and a short last group
// is padded with '='. For example, the single byte 0x4D gives n = 0x4D0000, digits 19 ('T') and 16
// ('Q'), then "==". Empty input gives an empty string.
std::string base64(const std::string& bytes) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t n = std::uint32_t(static_cast<unsigned char>(bytes[i])) << 16;
        if (i + 1 < bytes.size()) n |= std::uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
    }
    return out;
}

// Lv2Plugin::create maps stateKey("preset"), ("presetName") and ("presetModified"), and both
// descriptions below write the same three keys, so all of these must use the same names.
std::string stateKey(const std::string& name) {
    return std::string(kPluginUri) + "#" + name;
}

std::string symbolFor(const std::string& name) {
    return ParameterSymbols::symbolFor(name);
}

std::vector<std::string> parameterSymbols(GenericPlugin& plugin) {
    return ParameterSymbols::forPlugin(plugin);
}

namespace {
// Appends ":kind:" to the plug-in URI, then the text. Letters, digits and - . _ / are copied as
// they are, and every other byte becomes %XX in upper-case hex, so a space becomes %20. The
// four-byte buffer holds '%', two digits and the terminator. The byte is read as unsigned char so
// that isalnum never sees a negative value.
std::string uriWith(const std::string& kind, const std::string& text) {
    std::string uri = std::string(kPluginUri) + ":" + kind + ":";
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '/') {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri;
}
}  // namespace

std::string presetUri(const Preset& preset) {
    return uriWith("preset", preset.label);
}
// Keeps the part of the label after its last '/': "Bank/Warm" gives "Warm". When there is no '/',
// rfind returns npos, npos + 1 wraps to 0, and the whole label is kept.
std::string presetName(const Preset& preset) {
    return preset.label.substr(preset.label.rfind('/') + 1);
}
std::string bankUri(const std::string& category) {
    return uriWith("bank", category);
}

// The ui prefix, the ui:ui link and the editor's node are written only when a UI binary is given.
// Without one, the manifest names only the plug-in and its presets.
std::string manifest(const std::string& binary, const std::vector<Preset>& presets,
                     const std::string& uiBinary) {
    std::ostringstream out;
    out << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
        << "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
        << "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n";
    if (!uiBinary.empty()) out << "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n";
    out << "\n<" << kPluginUri << ">\n"
        << "    a lv2:Plugin ;\n"
        << "    lv2:binary <" << binary << "> ;\n";
    if (!uiBinary.empty()) out << "    ui:ui <" << kUiUri << "> ;\n";
    out << "    rdfs:seeAlso <lorimane.ttl> .\n";
    // The editor embeds under the host's window (or shows a window of its own) and lives on the
    // host's idle calls; with instance access it edits the running plug-in, without it edits an
    // instance of its own through the control ports. Its sizes are the editor's layouts.
    if (!uiBinary.empty())
        out << "\n<" << kUiUri << ">\n"
            << "    a ui:X11UI ;\n"
            << "    ui:binary <" << uiBinary << "> ;\n"
            << "    lv2:requiredFeature ui:idleInterface ;\n"
            << "    lv2:optionalFeature ui:parent , ui:resize , ui:touch , ui:noUserResize ,\n"
            << "        <http://lv2plug.in/ns/ext/instance-access> ;\n"
            << "    lv2:extensionData ui:idleInterface , ui:showInterface .\n";
    // Each preset is listed with the same URI that presetDescriptions gives it, and points hosts
    // to presets.ttl for its state and port values.
    for (const Preset& p : presets)
        out << "\n<" << presetUri(p) << ">\n"
            << "    a pset:Preset ;\n"
            << "    lv2:appliesTo <" << kPluginUri << "> ;\n"
            << "    rdfs:seeAlso <presets.ttl> .\n";
    return out.str();
}

// A collection of all parameters serializes each preset's values as preset bytes at
// kPresetVersion. They are written base64-encoded under the "preset" state key, next to the name
// after the last '/' and a modified flag of false.
std::string presetDescriptions(GenericPlugin& plugin, const std::vector<Preset>& presets) {
    std::vector<std::string> symbols = parameterSymbols(plugin);
    ParameterCollection all(plugin, plugin.getChunkTag());
    all.addAll();
    std::ostringstream out;
    out << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
        << "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
        << "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
        << "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
        << "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n";
    // A bank node is written once for each distinct non-empty category: insert returns false for a
    // category already seen, so repeats are skipped. All banks are written before any preset
    // refers to them.
    std::set<std::string> banks;
    for (const Preset& preset : presets)
        if (!preset.category.empty() && banks.insert(preset.category).second)
            out << "\n<" << bankUri(preset.category) << ">\n"
                << "    a pset:Bank ;\n"
                << "    rdfs:label " << quoted(preset.category) << " .\n";
    for (const Preset& preset : presets) {
        out << "\n<" << presetUri(preset) << ">\n"
            << "    a pset:Preset ;\n"
            << "    lv2:appliesTo <" << kPluginUri << "> ;\n"
            << "    rdfs:label " << quoted(preset.label) << " ;\n";
        if (!preset.category.empty()) out << "    pset:bank <" << bankUri(preset.category) << "> ;\n";
        if (!preset.description.empty()) out << "    rdfs:comment " << quoted(preset.description) << " ;\n";
        // The state as the plug-in saves it: hosts that restore it get the preset by name.
        out << "    state:state [\n"
            << "        <" << stateKey("preset") << "> \""
            << base64(all.serialize(PluginPresets::kPresetVersion, preset.values))
            << "\"^^xsd:base64Binary ;\n"
            << "        <" << stateKey("presetName") << "> " << quoted(presetName(preset)) << " ;\n"
            << "        <" << stateKey("presetModified") << "> false\n"
            << "    ] ;\n";
        // Ports are named by symbol, so they are written by parameter index rather than in port
        // order. The loop stops at the shorter of the preset's values and the symbol list, and an
        // empty list still ends the statement with " .".
        out << "    lv2:port ";
        for (size_t i = 0; i < preset.values.size() && i < symbols.size(); ++i) {
            AbstractPluginParameter& p = *plugin.getParameter(static_cast<int>(i));
            out << (i ? " , " : "") << "[ lv2:symbol \"" << symbols[i] << "\" ; pset:value "
                << number(Lv2Plugin::portValue(p, preset.values[i])) << " ]";
        }
        out << " .\n";
    }
    return out.str();
}

// Describes the plug-in itself. First come three stereo port groups, then the plug-in node with
// its versions, features and extensions. Next come the audio ports, the event port, the enable
// port and one control port per parameter, and last the state keys.
std::string pluginDescription(GenericPlugin& plugin) {
    const GenericPlugin::VersionRecord* v = GenericPlugin::versionRecord();
    std::string name = v ? v->productName + v->suffix() : "Lorimane";
    // The minor version moves on with the product's version and with every change of the port order.
    // LV2 reads an odd minor version as a development build, hence the doubling.
    int minorVersion = 2 * (Lv2PortLayout::kRevision * 100 + (v ? v->minor * 10 + v->revision : 0));
    std::ostringstream out;
    out << "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
        << "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
        << "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
        << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
        << "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
        << "@prefix pg: <http://lv2plug.in/ns/ext/port-groups#> .\n"
        << "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
        << "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
        << "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
        << "@prefix time: <http://lv2plug.in/ns/ext/time#> .\n"
        << "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
        << "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
        << "@prefix work: <http://lv2plug.in/ns/ext/worker#> .\n"
        << "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n";
    // The groups name their channels, so hosts know which port of a group is left and which right.
    auto group = [&](const char* symbol, const char* type, const char* label, const std::string& extra) {
        // Each group gets its own node under the plug-in URI, and index 0 of the group is
        // designated left and index 1 right.
        out << "<" << kPluginUri << "#" << symbol << ">\n    a pg:StereoGroup , pg:" << type << " ;\n"
            << "    lv2:symbol \"" << symbol << "\" ;\n    rdfs:label \"" << label << "\" ;\n"
            << extra
            << "    pg:element [ lv2:index 0 ; lv2:designation pg:left ] , [ lv2:index 1 ; lv2:designation "
               "pg:right ] .\n\n";
    };
    group("main_in", "InputGroup", "Input", "");
    group("main_out", "OutputGroup", "Output", "");
    // The side-chain group names main_in as the input it is the side chain of.
    group("side_chain", "InputGroup", "Side Chain",
          "    pg:sideChainOf <" + std::string(kPluginUri) + "#main_in> ;\n");
    out << "<" << kPluginUri << ">\n"
        << "    a lv2:Plugin , lv2:DelayPlugin , doap:Project ;\n"
        << "    doap:name " << quoted(name) << " ;\n"
        << "    doap:license <https://spdx.org/licenses/LicenseRef-Proprietary> ;\n"
        << "    doap:maintainer [ foaf:name \"Brixholde\" ] ;\n"
        << "    lv2:minorVersion " << minorVersion << " ;\n"
        << "    lv2:microVersion 0 ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable , urid:map , work:schedule ;\n"
        << "    lv2:extensionData state:interface , work:interface ;\n"
        << "    pg:mainInput <" << kPluginUri << "#main_in> ;\n"
        << "    pg:mainOutput <" << kPluginUri << "#main_out> ;\n"
        << "    lv2:port ";

    // Side-chain ports are also marked isSideChain and connectionOptional, so a host may leave
    // them unconnected.
    auto audio = [&](uint32_t index, const char* kind, const char* symbol, const char* label,
                     const char* group, const char* designation, bool sideChain) {
        out << "[\n        a lv2:AudioPort , lv2:" << kind << " ;\n"
            << "        lv2:index " << index << " ;\n"
            << "        lv2:symbol \"" << symbol << "\" ;\n"
            << "        lv2:name \"" << label << "\" ;\n"
            << "        pg:group <" << kPluginUri << "#" << group << "> ;\n"
            << "        lv2:designation " << designation;
        if (sideChain) out << " ;\n        lv2:portProperty lv2:isSideChain , lv2:connectionOptional";
        out << "\n    ] , ";
    };
    audio(Lv2Plugin::kInputLeft, "InputPort", "in_l", "Input Left", "main_in", "pg:left", false);
    audio(Lv2Plugin::kInputRight, "InputPort", "in_r", "Input Right", "main_in", "pg:right", false);
    audio(Lv2Plugin::kOutputLeft, "OutputPort", "out_l", "Output Left", "main_out", "pg:left", false);
    audio(Lv2Plugin::kOutputRight, "OutputPort", "out_r", "Output Right", "main_out", "pg:right", false);
    audio(Lv2Plugin::kSideChainLeft, "InputPort", "side_l", "Side Chain Left", "side_chain", "pg:left", true);
    audio(Lv2Plugin::kSideChainRight, "InputPort", "side_r", "Side Chain Right", "side_chain", "pg:right",
          true);
    // The event port is optional: readEvents returns at once while it is not connected.
    out << "[\n        a atom:AtomPort , lv2:InputPort ;\n"
        << "        lv2:index " << Lv2Plugin::kEvents << " ;\n"
        << "        lv2:symbol \"events\" ;\n        lv2:name \"MIDI and Transport\" ;\n"
        << "        atom:bufferType atom:Sequence ;\n        atom:supports midi:MidiEvent , time:Position ;\n"
        << "        lv2:designation lv2:control ;\n        lv2:portProperty lv2:connectionOptional\n    ] , ";
    // This port takes the host's enable switch. run sets the plug-in's bypass whenever its value
    // is below 0.5.
    out << "[\n        a lv2:InputPort , lv2:ControlPort ;\n"
        << "        lv2:index " << Lv2Plugin::kEnabled << " ;\n"
        << "        lv2:symbol \"enabled\" ;\n        lv2:name \"Enabled\" ;\n"
        << "        lv2:designation lv2:enabled ;\n        lv2:portProperty lv2:toggled , lv2:integer ;\n"
        << "        lv2:default 1 ;\n        lv2:minimum 0 ;\n        lv2:maximum 1\n    ]";

    // Slot k becomes port kFirstParameter + k for parameter order[k], the same order
    // Lv2Plugin::create takes from Lv2PortLayout. Symbols, however, are looked up by parameter
    // index.
    std::vector<std::string> symbols = parameterSymbols(plugin);
    std::vector<int> order = Lv2PortLayout(plugin).parameters();
    for (size_t slot = 0; slot < order.size(); ++slot) {
        int i = order[slot];
        AbstractPluginParameter& p = *plugin.getParameter(i);
        bool indexed = p.kind() == AbstractPluginParameter::Indexed;
        // The ends are taken in port units and put in order, because a display mapping can turn
        // the plain minimum into the larger port value.
        float a = Lv2Plugin::portValue(p, p.minValue()), b = Lv2Plugin::portValue(p, p.maxValue());
        float lo = std::min(a, b), hi = std::max(a, b);
        // This is the value the given plug-in object holds at the moment of writing, converted to
        // port units.
        float def = Lv2Plugin::portValue(p, p.value());  // the default preset's value
        out << " , [\n        a lv2:InputPort , lv2:ControlPort ;\n"
            << "        lv2:index " << Lv2Plugin::kFirstParameter + slot << " ;\n"
            << "        lv2:symbol \"" << symbols[i] << "\" ;\n"
            << "        lv2:name " << quoted(p.name()) << " ;\n";
        if (!p.helpText().empty()) out << "        rdfs:comment " << quoted(p.helpText()) << " ;\n";
        out << "        lv2:default " << number(def) << " ;\n"
            << "        lv2:minimum " << number(lo) << " ;\n"
            << "        lv2:maximum " << number(hi);
        std::vector<const char*> properties;
        // Indexed parameters take whole values. Those that are not numeric are also marked as
        // enumerations and get one labelled scale point per index.
        if (indexed) {
            properties.push_back("lv2:integer");
            if (!p.isNumeric()) properties.push_back("lv2:enumeration");
        } else if (lo > 0.0f && hi >= 100.0f * lo) {
            // Times and frequencies over decades: a linear host slider would crowd the useful values
            // into its first few pixels.
            properties.push_back("pprops:logarithmic");
        }
        // Whether a parameter is marked as not automatic is decided by Lv2PortLayout.
        if (Lv2PortLayout::notAutomatic(p)) properties.push_back("pprops:notAutomatic");
        // All properties go into one lv2:portProperty statement, separated by commas. When the
        // list is empty, nothing is written.
        for (size_t k = 0; k < properties.size(); ++k)
            out << (k ? " , " : " ;\n        lv2:portProperty ") << properties[k];
        if (indexed && !p.isNumeric()) {
            // The scale points cover minValue to maxValue inclusive, so a range of 0 to 2 gives
            // three points, each labelled with plainToText.
            for (int k = static_cast<int>(p.minValue()); k <= static_cast<int>(p.maxValue()); ++k)
                out << " ;\n        lv2:scalePoint [ rdfs:label "
                    << quoted(p.plainToText(static_cast<float>(k))) << " ; rdf:value " << number(k) << " ]";
        } else if (auto* f = dynamic_cast<FloatPluginParameter*>(&p)) {
            // Only float parameters can carry a unit, and only when their display mapping's label
            // has an LV2 unit.
            if (const char* unit = unitFor(f->displayMapping().unitLabel))
                out << " ;\n        units:unit " << unit;
        }
        // Each port's statement is closed without a trailing separator. The " , " before the next
        // port is written at the start of the next iteration.
        out << "\n    ]";
    }
    // Ends the plug-in node, whose last port is either the enable port or the last control port.
    out << " .\n";
    // The keys of the plug-in's state, which saved states and the bundle's presets use.
    struct Key {
        const char* name;
        const char* label;
        const char* range;
        const char* comment;
    };
    // Describes the three state keys as properties, with the same names that stateKey gives
    // Lv2Plugin and presetDescriptions.
    for (Key key :
         {Key{"preset", "preset values", "xsd:base64Binary",
              "Every parameter's value, as the plug-in's preset files hold them."},
          Key{"presetName", "preset name", "xsd:string", "The name of the preset the values come from."},
          Key{"presetModified", "preset modified", "xsd:boolean",
              "Whether the values were changed since the preset was chosen."}})
        out << "\n<" << stateKey(key.name) << ">\n"
            << "    a rdf:Property ;\n"
            << "    rdfs:label " << quoted(key.label) << " ;\n"
            << "    rdfs:comment " << quoted(key.comment) << " ;\n"
            << "    rdfs:range " << key.range << " .\n";
    // The rdf prefix is put in front of everything, because the scale points' rdf:value and the
    // state keys' rdf:Property use it.
    return "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n" + out.str();
}

}  // namespace lv2turtle
