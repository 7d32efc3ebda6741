/*
 * Parses the render command line, configures the plug-in and renders audio through it into files.
 * renderCommand parses the options, checks the output format and refuses overwrites, builds a
 * plug-in with the preset and settings applied, then either only lists or saves a preset, renders
 * a batch on worker threads, or renders one input, or the demo phrase, with an optional plot.
 * BlockRenderer reads an AudioSource a stretch at a time and calls the plug-in in host-sized
 * blocks. Audio, plot and preset are written under temporary names and put in place only once
 * every render succeeded; interruptRender sets a flag the render loops poll.
 */
#include "tools/lorimane-render/RenderCommand.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <thread>

#include "persistence/AtomicFile.h"
#include "persistence/PersistenceGlobals.h"
#include "persistence/PresetManager.h"
#include "product/LorimaneProductPlugin.h"
#include "product/ProductPlugin.h"
#include "tools/lorimane-preset/PresetFile.h"
#include "tools/lorimane-render/AudioBufferSource.h"
#include "tools/lorimane-render/AudioFileReader.h"
#include "tools/lorimane-render/AudioFileWriter.h"
#include "tools/lorimane-render/DemoPhrase.h"
#include "tools/lorimane-render/FileIdentity.h"
#include "tools/lorimane-render/OutputFile.h"
#include "tools/lorimane-render/TerminalText.h"
#include "tools/lorimane-render/WaveformPlot.h"

namespace {

// The whole text must be a finite number within range: "12x", "", "inf" and "nan" are refused, and
// "48000" passes for a range of 8000 to 768000.
bool parseNumber(const std::string& text, double minimum, double maximum, double& value) {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(v) || v < minimum || v > maximum) return false;
    value = v;
    return true;
}

// Returns the message as well as storing it, so callers can write return fail(...), false.
std::string fail(std::string& error, const std::string& message) {
    error = message;
    return message;
}

}  // namespace

std::unique_ptr<GenericPlugin> makeRenderPlugin() {
    return makeProductPlugin();
}

namespace {
std::atomic<bool> interrupted{false};
// The flag is set from a signal handler, where only a lock-free atomic may be touched.
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
const char* const kInterrupted = "interrupted; nothing was written";
}  // namespace

void interruptRender() {
    // Relaxed order suffices: the flag carries no other data with it.
    interrupted.store(true, std::memory_order_relaxed);
}

// An exact name returns at once; otherwise the first case-insensitive match in parameter order
// wins, so "gain" finds "Gain" only when no parameter is named "gain".
AbstractPluginParameter* findParameter(GenericPlugin& plugin, const std::string& name) {
    AbstractPluginParameter* caseless = nullptr;
    for (int i = 0; i < plugin.getParameterCount(); ++i) {
        AbstractPluginParameter* p = plugin.getParameter(i);
        if (p->name() == name) return p;
        if (!caseless && strcasecmp(p->name().c_str(), name.c_str()) == 0) caseless = p;
    }
    return caseless;
}

bool parseRenderOptions(const std::vector<std::string>& args, RenderOptions& o, std::string& error) {
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value by advancing i, so the loop skips it; at
        // the end of the list it fails.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) return fail(error, "option " + a + " needs a value"), false;
            into = args[++i];
            return true;
        };
        // Reads a value and parses it within the given range.
        auto number = [&](double minimum, double maximum, double& into) {
            std::string text;
            if (!value(text)) return false;
            if (!parseNumber(text, minimum, maximum, into))
                return fail(error, "option " + a + ": '" + text + "' is not a valid value"), false;
            return true;
        };
        // Holds the parsed number for --block before it is checked to be whole.
        double n;
        if (a == "--set") {
            std::string s;
            if (!value(s)) return false;
            // Only the '=' is required here; the name and the text are split and checked by
            // applySetting.
            if (s.find('=') == std::string::npos)
                return fail(error, "--set '" + s + "': expected NAME=TEXT"), false;
            // Settings keep their order and are applied in it, so a later one for the same
            // parameter wins.
            o.settings.push_back(s);
        } else if (a == "--preset") {
            if (!value(o.preset)) return false;
        } else if (a == "--save-preset") {
            if (!value(o.savePreset)) return false;
        } else if (a == "--block") {
            // By now i points at the value: "256.5" parses, truncates to 256 and fails the
            // comparison; "256" passes.
            if (!number(1, 65536, n)) return false;
            o.block = static_cast<int>(n);
            if (o.block != n)
                return fail(error, "option --block: '" + args[i] + "' is not a whole number"), false;
        } else if (a == "--rate") {
            if (!number(8000, 768000, o.rate)) return false;
        } else if (a == "--tempo") {
            if (!number(1, 999, o.tempo)) return false;
        } else if (a == "--tail") {
            if (!number(0, 600, o.tail)) return false;
        } else if (a == "--side-chain") {
            if (!value(o.sideChain)) return false;
        } else if (a == "--plot") {
            if (!value(o.plot)) return false;
        } else if (a == "--list-parameters") {
            o.listParameters = true;
        } else if (a == "--list-presets") {
            o.listPresets = true;
        } else if (a == "--bits") {
            std::string text;
            if (!value(text)) return false;
            if (!parseSampleBits(text, o.bits))
                return fail(error, "option --bits: '" + text + "' is not 16, 24 or 32f"), false;
        } else if (a == "-o") {
            if (!value(o.outputDir)) return false;
        } else if (a.size() > 1 && a[0] == '-') {
            return fail(error, "unknown option '" + a + "'"), false;
        } else {
            positional.push_back(a);
        }
    }
    // Listing or saving a preset alone needs no files at all.
    if ((o.listParameters || o.listPresets || !o.savePreset.empty()) && positional.empty() &&
        o.outputDir.empty())
        return true;
    // With -o every positional is an input; a plot draws a single render, so it is refused here.
    if (!o.outputDir.empty()) {
        if (positional.empty()) return fail(error, "-o " + o.outputDir + ": no input files given"), false;
        if (!o.plot.empty())
            return fail(error, "--plot draws one file: give a single input without -o"), false;
        o.inputs = positional;
        return true;
    }
    // One file is the output of the demo phrase; two are input then output.
    if (positional.size() == 1) {
        o.output = positional[0];
    } else if (positional.size() == 2) {
        o.input = positional[0];
        o.output = positional[1];
    } else {
        return fail(error, positional.empty() ? "no output file given"
                                              : "too many files given (several inputs need -o DIR)"),
               false;
    }
    return true;
}

bool applySetting(GenericPlugin& plugin, const std::string& setting, std::string& error) {
    size_t eq = setting.find('=');
    // Splits at the first '=', so the text may hold more: "Mix=a=b" gives name "Mix" and text
    // "a=b". parseRenderOptions made sure an '=' is there.
    std::string name = setting.substr(0, eq), text = setting.substr(eq + 1);
    AbstractPluginParameter* p = findParameter(plugin, name);
    if (!p) return fail(error, "unknown parameter '" + name + "'"), false;
    float plain;
    // The parameter turns the text into its plain value; the error uses the parameter's own
    // spelling of its name.
    if (!p->textToPlain(text, plain))
        return fail(error, "parameter '" + p->name() + "' does not accept '" + text + "'"), false;
    p->setValue(plain, 0);
    return true;
}

// One tab-separated line per parameter: index, name, then its current, minimum, maximum and
// default values, each as the parameter's text.
void listParameters(GenericPlugin& plugin, std::ostream& out) {
    for (int i = 0; i < plugin.getParameterCount(); ++i) {
        AbstractPluginParameter& p = *plugin.getParameter(i);
        out << i << '\t' << p.name() << '\t' << p.plainToText(p.value()) << '\t'
            << p.plainToText(p.minValue()) << '\t' << p.plainToText(p.maxValue()) << '\t'
            << p.plainToText(p.defaultValue()) << '\n';
    }
}

// The render covers the input followed by the tail of silence; a block length below 1 becomes 1.
BlockRenderer::BlockRenderer(GenericPlugin& plugin, AudioSource& input, AudioSource* sideChain,
                             size_t tailFrames, int blockLength, double tempo, size_t stretchFrames)
    : plugin_(plugin),
      input_(input),
      sideChain_(sideChain),
      tail_(tailFrames),
      total_(input.frames() + tailFrames),
      block_(std::max(1, blockLength)),
      tempo_(tempo),
      rate_(input.sampleRate()) {
    // Whole host blocks a stretch: the blocks fall where one long buffer puts them.
    const size_t block = static_cast<size_t>(block_);
    // For example stretchFrames 10000 and block 512 give 19 blocks, 9728 frames; stretchFrames 100
    // still gives one block of 512.
    stretch_ = block * std::max<size_t>(1, stretchFrames / block);
    // One allocation holds six channel arrays of a stretch each: main left and right, side-chain
    // left and right, then the two outputs. The side-chain arrays stay zero when there is no side
    // chain.
    buffers_.assign(stretch_ * 6, 0.0f);
    for (size_t c = 0; c < 4; ++c) in_[c] = buffers_.data() + c * stretch_;
    for (size_t c = 0; c < 2; ++c) out_[c] = buffers_.data() + (4 + c) * stretch_;
}

bool BlockRenderer::renderNext() {
    // frames() is 0 whenever this returns false; a stored error stops every later call.
    frames_ = 0;
    if (position_ >= total_ || !error_.empty()) return false;
    size_t n = std::min(stretch_, total_ - position_);
    // Main channels first, then the side chain (silent without one).
    if (!input_.read(in_[0], in_[1], n, error_)) return false;
    // For example a header of 10000 frames with a 100-frame tail, in a file that ends at 8000,
    // makes total_ 8100; max keeps it from falling below what was already rendered.
    total_ = std::max(position_, input_.frames() + tail_);  // an input may end early, never late
    n = std::min(n, total_ - position_);
    // Nothing is left once the shortened total is already reached.
    if (n == 0) return false;
    if (sideChain_ && !sideChain_->read(in_[2], in_[3], n, error_)) return false;
    for (size_t done = 0; done < n;) {
        // The last block of a stretch may be short: 1000 frames in blocks of 256 go 256, 256, 256,
        // 232.
        int length = static_cast<int>(std::min<size_t>(block_, n - done));
        const float* ins[4] = {in_[0] + done, in_[1] + done, in_[2] + done, in_[3] + done};
        float* outs[2] = {out_[0] + done, out_[1] + done};
        // A playing transport: the position follows the rendered time.
        double quarters = (position_ + done) / rate_ * tempo_ / 60.0;
        // The position wraps every 256 quarters, so the float passed stays small and precise.
        plugin_.setTransport(tempo_, static_cast<float>(std::fmod(quarters, 256.0)));
        plugin_.process(ins, 4, outs, 2, length);
        done += static_cast<size_t>(length);
    }
    position_ += n;
    frames_ = n;
    return true;
}

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Edit distance between two names, ignoring case.
size_t distance(const std::string& a, const std::string& b) {
    std::string x = lower(a), y = lower(b);
    // A single row of the Levenshtein table: "gain" against "gian" gives 2.
    std::vector<size_t> row(y.size() + 1);
    for (size_t j = 0; j <= y.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= x.size(); ++i) {
        // diagonal keeps the previous row's value at j - 1 before row[j] is overwritten.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= y.size(); ++j) {
            size_t above = row[j];
            // The cheapest of deleting, inserting, and substituting or keeping a character.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[y.size()];
}

// The folder of an entry relative to the preset folder; empty at its top.
std::string categoryOf(const PresetManager& presets, const PresetEntry& entry) {
    // For a root "/p" and an entry "/p/Bass/Deep" this gives "Bass".
    std::filesystem::path folder = std::filesystem::path(entry.path).parent_path();
    std::filesystem::path root = std::filesystem::path(presets.path()).parent_path();
    std::string relative = folder.lexically_relative(root).generic_string();
    // The top folder gives "."; a folder outside the root starts with ".."; both count as no
    // category.
    return relative == "." || relative.empty() || relative.rfind("..", 0) == 0 ? std::string() : relative;
}

}  // namespace

bool findPresetFile(const std::string& name, std::string& path, std::string& error) {
    std::error_code ec;
    // A path to an existing file wins over any preset of the same name.
    if (std::filesystem::is_regular_file(name, ec)) {
        path = name;
        return true;
    }
    PersistenceGlobals* globals = PersistenceGlobals::instance();
    std::vector<PresetEntry*> entries;
    // Without globals the list is empty, so the lookup fails with no suggestions and globals is
    // never used in the loops below.
    if (globals) entries = globals->mainPresets().flatten();
    // The first entry in the flattened order that matches the bare name or "category/name" is
    // taken.
    for (int pass = 0; pass < 2; ++pass) {  // exact spelling first, then any case
        for (PresetEntry* entry : entries) {
            std::string category = categoryOf(globals->mainPresets(), *entry);
            std::string qualified = category.empty() ? entry->name : category + "/" + entry->name;
            bool same = pass == 0 ? (name == entry->name || name == qualified)
                                  : (strcasecmp(name.c_str(), entry->name.c_str()) == 0 ||
                                     strcasecmp(name.c_str(), qualified.c_str()) == 0);
            if (same) {
                path = entry->path;
                return true;
            }
        }
    }
    error = "no preset file or preset named '" + name + "'";
    // The nearest names, each once, by its distance to the name alone or with its category.
    std::map<std::string, size_t> distances;
    for (PresetEntry* entry : entries) {
        std::string category = categoryOf(globals->mainPresets(), *entry);
        size_t d = std::min(distance(name, entry->name), distance(name, category + "/" + entry->name));
        auto [at, added] = distances.emplace(entry->name, d);
        if (!added) at->second = std::min(at->second, d);
    }
    std::vector<std::pair<size_t, std::string>> nearest;
    for (const auto& [preset, d] : distances) nearest.emplace_back(d, preset);
    // The map gives names in alphabetical order and the stable sort keeps that order among equal
    // distances.
    std::stable_sort(nearest.begin(), nearest.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (nearest.size() > 3) nearest.resize(3);
    // Up to three names: "; did you mean 'A'?", "'A' or 'B'", or "'A', 'B' or 'C'".
    for (size_t i = 0; i < nearest.size(); ++i)
        error += (i == 0                    ? "; did you mean '"
                  : i + 1 == nearest.size() ? "' or '"
                                            : "', '") +
                 nearest[i].second;
    if (!nearest.empty()) error += "'?";
    return false;
}

void listPresets(std::ostream& out) {
    PersistenceGlobals* globals = PersistenceGlobals::instance();
    if (!globals) return;
    // Presets at the top of the folder show "-" as their category.
    for (PresetEntry* entry : globals->mainPresets().flatten()) {
        std::string category = categoryOf(globals->mainPresets(), *entry);
        out << (category.empty() ? "-" : category) << '\t' << entry->name << '\n';
    }
}

namespace {

using Refuse = std::function<int(const std::string&)>;

// A plug-in with the options' preset and settings applied; null with a message on failure.
std::unique_ptr<GenericPlugin> configuredPlugin(const RenderOptions& o, std::string& error) {
    std::unique_ptr<GenericPlugin> plugin = makeRenderPlugin();
    auto* product = dynamic_cast<LorimaneProductPlugin*>(plugin.get());
    // Presets are read and written only through the product plug-in type; any other plug-in
    // refuses both options.
    if ((!o.preset.empty() || !o.savePreset.empty()) && !product) {
        error = "this plug-in does not read or write preset files";
        return nullptr;
    }
    int kind = -1;
    std::string file;
    // The preset is looked up by path or by name before loading, and either error is prefixed with
    // "--preset: ".
    if (!o.preset.empty() &&
        (!findPresetFile(o.preset, file, error) || !loadAnyPreset(*product, file, kind, error))) {
        error = "--preset: " + error;
        return nullptr;
    }
    // Settings come after the preset, so they override its values.
    for (const std::string& s : o.settings)
        if (!applySetting(*plugin, s, error)) return nullptr;
    return plugin;
}

// What a render wrote: its length, rate and peak, and whether fixed-point samples were clipped.
struct Rendered {
    size_t frames = 0;
    double sampleRate = 0.0;
    float peak = 0.0f;
    bool clipped = false;
};

// The frames of silence rendered after the input.
size_t tailFrames(const RenderOptions& o, const AudioSource& input) {
    // Rounded to the nearest frame: 2.5 s at 44100 Hz is 110250 frames.
    return static_cast<size_t>(std::llround(o.tail * input.sampleRate()));
}

// Renders the input (or the demo phrase) through the plug-in into the writer, and the plot when
// there is one, a stretch at a time, so memory stays the same for any length. The writer's file is
// complete but not yet in place. Progress gets the fraction done.
bool renderStream(GenericPlugin& plugin, const RenderOptions& o, AudioSource& input, AudioSource* sideChain,
                  AudioFileWriter& writer, WaveformPlot* plot, const std::function<void(double)>& progress,
                  Rendered& rendered, std::string& error) {
    // The sample rate is set before reset so the reset state matches it.
    plugin.setSampleRate(static_cast<float>(input.sampleRate()));
    plugin.reset();  // the settings take effect at once, without ramps
    // The output is always stereo.
    if (!writer.open(2, input.sampleRate(), o.bits, error)) return false;
    BlockRenderer renderer(plugin, input, sideChain, tailFrames(o, input), o.block, o.tempo);
    float peak = 0.0f;
    while (renderer.renderNext()) {
        // Checked after each stretch; returning before finish leaves the writer's temporary file
        // to be discarded when the writer is destroyed.
        if (interrupted.load(std::memory_order_relaxed)) {
            error = kInterrupted;
            return false;
        }
        const size_t n = renderer.frames();
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < n; ++i) peak = std::max(peak, std::fabs(renderer.output()[c][i]));
        if (!writer.write(renderer.output(), n, error)) return false;
        if (plot) {
            plot->addInput(renderer.input(), n);
            plot->addOutput(renderer.output(), n);
        }
        progress(renderer.progress());
    }
    // renderNext returns false both at the end and on a read error; only the error string tells
    // them apart.
    if (!renderer.error().empty()) {
        error = renderer.error();
        return false;
    }
    if (!writer.finish(error)) return false;
    // totalFrames reflects an input that ended before the length its header gave.
    rendered = {renderer.totalFrames(), input.sampleRate(), peak, writer.clipped()};
    return true;
}

// "wrote ..." for a rendered file, with a warning when fixed-point samples were clipped.
void reportWritten(const std::string& path, const Rendered& result, std::ostream& out, std::ostream& err) {
    float peak = result.peak;
    char line[512];
    // 20·log10 of the peak: 0.5 gives -6.02 dBFS, and silence gives minus infinity.
    double db = peak > 0.0f ? 20.0 * std::log10(peak) : -INFINITY;
    if (result.clipped) {
        std::snprintf(
            line, sizeof line,
            "lorimane-render: warning: %s peaks at %+.2f dBFS; the samples above full scale were clipped\n",
            path.c_str(), db);
        err << line;
    }
    std::snprintf(
        line, sizeof line, "wrote %s: %zu samples (%.3f s) at %.0f Hz, 2 channels, peak %.6f (%.2f dBFS)\n",
        path.c_str(), result.frames, result.frames / result.sampleRate, result.sampleRate, peak, db);
    out << line;
}

// The file an input renders to in the output folder: its own name, as a WAV when its extension
// names no format the renderer writes.
std::string batchOutput(const RenderOptions& o, const std::string& input) {
    std::filesystem::path name = std::filesystem::path(input).filename();
    // An extension the renderer cannot write gets ".wav" in its place, so "in/take.xyz" with -o
    // out becomes "out/take.wav".
    if (!isWritableAudioName(name.string())) name.replace_extension(".wav");
    return (std::filesystem::path(o.outputDir) / name).string();
}

// Refuses a run that would write over a file it reads (the input, a batch input, the side chain, the
// preset loaded), however the paths spell it, or write two of its outputs to one file. Updating the
// preset loaded with --save-preset is what that option is for, and stays allowed.
bool checkOverwrites(const RenderOptions& o, std::string& error) {
    // One file in the comparison; preset marks the loaded and saved presets, whose pair is exempt.
    struct File {
        std::string role, path;
        FileIdentity identity;
        bool preset = false;  // the preset loaded, or the one saved
    };
    auto file = [](const std::string& role, const std::string& path, bool preset = false) {
        return File{role, path, FileIdentity::of(path), preset};
    };
    std::vector<File> inputs, outputs;
    if (!o.input.empty()) inputs.push_back(file("the input", o.input));
    for (const std::string& input : o.inputs) inputs.push_back(file("the input", input));
    if (!o.sideChain.empty()) inputs.push_back(file("the side-chain input", o.sideChain));
    std::error_code ec;
    // Only a preset given as an existing file path is compared; one found by name in the preset
    // folder is not.
    if (!o.preset.empty() && std::filesystem::is_regular_file(o.preset, ec))
        inputs.push_back(file("the preset", o.preset, true));
    if (!o.output.empty()) outputs.push_back(file("the output", o.output));
    for (const std::string& input : o.inputs) outputs.push_back(file("the output", batchOutput(o, input)));
    if (!o.plot.empty()) outputs.push_back(file("the plot", o.plot));
    if (!o.savePreset.empty()) outputs.push_back(file("the preset to save", o.savePreset, true));

    // Every output is checked against every input by identity, so links and relative spellings are
    // caught.
    for (const File& output : outputs)
        for (const File& input : inputs) {
            if (output.identity == input.identity && !(output.preset && input.preset)) {
                error = output.role + " '" + output.path + "' is " + input.role + " '" + input.path +
                        "': it would be overwritten; nothing was written";
                return false;
            }
        }
    // Each pair of outputs once; two batch outputs with the same role come from inputs sharing a
    // file name, such as "a/x.wav" and "b/x.wav".
    for (size_t i = 0; i < outputs.size(); ++i)
        for (size_t j = i + 1; j < outputs.size(); ++j)
            if (outputs[i].identity == outputs[j].identity) {
                error = outputs[i].role == outputs[j].role && !o.inputs.empty()
                            ? "two inputs would both be written to '" + outputs[j].path + "'"
                            : outputs[i].role + " '" + outputs[i].path + "' and " + outputs[j].role + " '" +
                                  outputs[j].path + "' are the same file";
                return false;
            }
    return true;
}

int renderBatch(const RenderOptions& o, std::ostream& out, std::ostream& err, bool progressToTerminal,
                const Refuse& refuse) {
    std::string error;
    for (const std::string& input : o.inputs) {
        int format;
        // Every output name is checked for a writable format before anything is created.
        if (!audioFormatFor(batchOutput(o, input), o.bits, format, error)) return refuse(error);
    }
    std::error_code ec;
    std::filesystem::create_directories(o.outputDir, ec);
    // A failure of create_directories is judged only by whether the folder now exists.
    if (!std::filesystem::is_directory(o.outputDir, ec))
        return refuse("-o: cannot create the folder '" + o.outputDir + "'");
    const size_t count = o.inputs.size();
    // Instances are made here, one per worker: the first instance sets up process-wide state.
    size_t workers = std::min<size_t>(count, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::unique_ptr<GenericPlugin>> plugins;
    for (size_t w = 0; w < workers; ++w) {
        plugins.push_back(configuredPlugin(o, error));
        // One instance that cannot be configured refuses the whole batch before anything renders.
        if (!plugins.back()) return refuse(error);
    }

    struct Outcome {
        bool ok = false;
        std::string message;
        Rendered result;
    };
    std::vector<Outcome> outcomes(count);
    // Each input's fraction done, written by its worker and summed by the polling thread.
    std::unique_ptr<std::atomic<float>[]> done(new std::atomic<float>[count]);
    for (size_t i = 0; i < count; ++i) done[i] = 0.0f;
    std::atomic<size_t> next{0};
    // Counts workers still taking inputs; the polling loop below ends when it reaches zero.
    std::atomic<size_t> running{workers};
    // Each worker streams its inputs one at a time, with a side-chain reader of its own.
    auto work = [&](GenericPlugin& plugin) {
        // The atomic counter hands each input to exactly one worker; an index past count ends that
        // worker.
        for (size_t i; (i = next++) < count;) {
            Outcome& outcome = outcomes[i];
            AudioFileReader input, sideChain;
            AudioFileWriter writer(batchOutput(o, o.inputs[i]));
            // A file that cannot be opened leaves its message in the outcome, which stays not ok.
            if (input.open(o.inputs[i], outcome.message) &&
                (o.sideChain.empty() || sideChain.open(o.sideChain, outcome.message))) {
                outcome.ok = renderStream(
                                 plugin, o, input, o.sideChain.empty() ? nullptr : &sideChain, writer,
                                 nullptr, [&](double f) { done[i] = static_cast<float>(f); }, outcome.result,
                                 outcome.message) &&
                             writer.commit(outcome.message);
            }
            // Set even after a failure, so the total progress still reaches 100%.
            done[i] = 1.0f;
        }
        --running;
    };
    std::vector<std::thread> threads;
    for (size_t w = 0; w < workers; ++w) threads.emplace_back(work, std::ref(*plugins[w]));
    int shown = -1;
    while (running > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        float sum = 0.0f;
        for (size_t i = 0; i < count; ++i) sum += done[i];
        // For example two files at 0.5 and 1.0 show 75%.
        int percent = static_cast<int>(100.0f * sum / count);
        if (progressToTerminal && percent != shown) {
            err << "\rrendering " << count << " files: " << percent << "%" << std::flush;
            shown = percent;
        }
    }
    for (std::thread& t : threads) t.join();
    // Spaces overwrite the progress line so the reports start on a clean line.
    if (progressToTerminal && shown >= 0) err << "\r                                  \r";

    // Inputs committed before the flag was set stay written; no per-file report is printed.
    if (interrupted) {
        err << "lorimane-render: " << kInterrupted << " for the inputs not done\n";
        return kInterruptedStatus;
    }
    size_t failed = 0;
    for (size_t i = 0; i < count; ++i) {
        if (outcomes[i].ok) {
            reportWritten(batchOutput(o, o.inputs[i]), outcomes[i].result, out, err);
        } else {
            ++failed;
            err << "lorimane-render: " << terminalText(o.inputs[i] + ": " + outcomes[i].message) << "\n";
        }
    }
    if (failed) err << "lorimane-render: " << failed << " of " << count << " inputs failed\n";
    // Any failed input makes the status 2, though the others were written.
    return failed ? 2 : 0;
}

}  // namespace

int renderCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  bool progressToTerminal) {
    Refuse refuse = [&](const std::string& message) {
        err << "lorimane-render: " << terminalText(message) << "\n";
        return 2;
    };
    // Clears a flag left set by an earlier run in the same process.
    interrupted = false;
    RenderOptions o;
    std::string error;
    if (!parseRenderOptions(args, o, error)) return refuse(error);
    int format;
    // The single output's format is checked before any plug-in is built.
    if (!o.output.empty() && !audioFormatFor(o.output, o.bits, format, error)) return refuse(error);
    if (!checkOverwrites(o, error)) return refuse(error);

    std::unique_ptr<GenericPlugin> plugin = configuredPlugin(o, error);
    if (!plugin) return refuse(error);
    auto* product = dynamic_cast<LorimaneProductPlugin*>(plugin.get());
    // The preset is written last, once everything else succeeded, so a failed run writes nothing.
    // A link in its place is written through, as the audio files are.
    std::string presetFile;
    // The bytes come from the configured plug-in before any render runs; product is not null here,
    // since configuredPlugin refuses --save-preset without one.
    if (!o.savePreset.empty())
        presetFile = presetBytes(*product, presetKindOf(*product, o.savePreset, nullptr));
    auto savePreset = [&]() {
        // Written to the link's target, so a symbolic link at --save-preset stays in place.
        if (o.savePreset.empty() || writeFileAtomically(OutputFile::targetOf(o.savePreset), presetFile))
            return true;
        error = "--save-preset: cannot write '" + o.savePreset + "'";
        return false;
    };
    // Parsing lets a run have no output and no inputs only when it lists or saves a preset, so
    // this branch covers every such run.
    if (o.listParameters || o.listPresets || (o.output.empty() && o.inputs.empty())) {
        if (o.listParameters) listParameters(*plugin, out);
        if (o.listPresets) listPresets(out);
        if (!savePreset()) return refuse(error);
        // The "wrote" line appears only when nothing was listed to out.
        if (!o.savePreset.empty() && !o.listParameters && !o.listPresets)
            out << "wrote " << o.savePreset << ": preset\n";
        return 0;
    }

    // The side chain is checked before anything renders; each render reads it afresh.
    AudioFileReader sideChain;
    // A side chain that cannot be opened refuses the run before any render starts.
    if (!o.sideChain.empty() && !sideChain.open(o.sideChain, error)) return refuse(error);
    if (!o.inputs.empty()) {
        int status = renderBatch(o, out, err, progressToTerminal, refuse);
        // The preset is saved only when every input in the batch was written.
        if (status == 0 && !savePreset()) return refuse(error);
        if (status == 0 && !o.savePreset.empty()) out << "wrote " << o.savePreset << ": preset\n";
        return status;
    }

    AudioBuffer demo;
    AudioBufferSource demoSource(demo);
    AudioFileReader file;
    AudioSource* input = &demoSource;
    if (o.input.empty()) {
        // Without an input the demo phrase is rendered at --rate.
        demo = makeDemoPhrase(o.rate);
    } else if (file.open(o.input, error)) {
        input = &file;
    } else {
        return refuse(error);
    }
    // The length expected before reading; an input that ends early makes the render shorter.
    const size_t total = input->frames() + tailFrames(o, *input);
    // Progress shows only for renders longer than one second of audio: more than 48000 frames at
    // 48000 Hz.
    bool showProgress = progressToTerminal && total > input->sampleRate();
    int shown = -1;
    std::unique_ptr<WaveformPlot> plot;
    if (!o.plot.empty()) plot = std::make_unique<WaveformPlot>(total, input->frames(), input->sampleRate());
    AudioFileWriter writer(o.output);
    Rendered result;
    bool rendered = renderStream(
        *plugin, o, *input, o.sideChain.empty() ? nullptr : &sideChain, writer, plot.get(),
        [&](double fraction) {
            int percent = static_cast<int>(fraction * 100);
            if (showProgress && percent != shown) {
                err << "\rrendering " << percent << "%" << std::flush;
                shown = percent;
            }
        },
        result, error);
    if (showProgress) err << "\r              \r";
    // An interrupted render prints its message and returns kInterruptedStatus instead of 2.
    if (!rendered) return interrupted ? (refuse(error), kInterruptedStatus) : refuse(error);
    // The plot was laid out for the length the input gave before it was read.
    if (plot && result.frames != total)
        return refuse("--plot: '" + o.input + "' ended before the length it gave; render it without --plot");

    // Every file is complete under a temporary name before any of them replaces what was there.
    OutputFile plotFile(o.plot);
    // The plot goes to its own temporary file first, titled with the output's file name.
    if (plot && (!plotFile.create(error) ||
                 !plot->write(plotFile, std::filesystem::path(o.output).filename().string(), error)))
        return refuse(error);
    // The preset is written first, then the audio and the plot are renamed into place; any failure
    // refuses the run with its message.
    if (!savePreset() || !writer.commit(error) || (plot && !plotFile.commit(error))) return refuse(error);
    reportWritten(o.output, result, out, err);
    if (!o.plot.empty()) out << "wrote " << o.plot << ": waveform plot\n";
    if (!o.savePreset.empty()) out << "wrote " << o.savePreset << ": preset\n";
    return 0;
}
