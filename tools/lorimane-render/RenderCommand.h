#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "framework/GenericPlugin.h"
#include "tools/lorimane-render/AudioFile.h"
#include "tools/lorimane-render/AudioSource.h"

// The renderer's command line:
//   lorimane-render [options] [INPUT] OUTPUT
//   lorimane-render [options] INPUT... -o DIR
// renders INPUT (or the built-in demo phrase) through the plug-in into OUTPUT, a stereo file at the
// input's sample rate whose format follows its name (.wav, .flac, .ogg, .aiff, .caf; --bits 16, 24
// or 32f, 24-bit by default). With -o every input is rendered into DIR under its own name, in
// parallel, one plug-in instance per worker. --preset loads a preset file, component preset file or
// a preset of the preset folder by name first, --set then changes single parameters, and
// --save-preset writes the resulting state as a preset (without OUTPUT nothing is rendered). Audio
// streams through in stretches of host blocks, so memory stays the same for any length. Every file
// is written under a temporary name and renamed into place once complete; a symbolic link is written
// through. A run whose output would be one of the files it reads (input, side chain, preset; however
// the paths spell it), or whose outputs name one file twice, is refused before anything is written.
// Errors print one line on the error stream and answer 2, and then no output file is written; in a
// batch a failing input is reported and the others still render.
struct RenderOptions {
    std::string input, output, sideChain, plot, preset, savePreset, outputDir;
    std::vector<std::string> inputs;    // with -o DIR
    std::vector<std::string> settings;  // "NAME=TEXT"
    SampleBits bits = SampleBits::Default;
    int block = 512;
    double rate = 48000.0;
    double tempo = 120.0;
    double tail = 3.0;
    bool listParameters = false;
    bool listPresets = false;
};

// Parses the arguments (without the program name); false with a message when they are wrong.
bool parseRenderOptions(const std::vector<std::string>& args, RenderOptions& options, std::string& error);

// The parameter of that name, spelled exactly or else in any case; null when there is none.
AbstractPluginParameter* findParameter(GenericPlugin& plugin, const std::string& name);

// Sets a parameter by name from typed text, through the parameter's own text parser.
bool applySetting(GenericPlugin& plugin, const std::string& setting, std::string& error);

// Prints one tab-separated line per parameter: index, name, value, minimum, maximum and default as
// text.
void listParameters(GenericPlugin& plugin, std::ostream& out);

// Feeds audio through a plug-in in host blocks, as a host does: a stretch of whole blocks at a
// time (about `stretchFrames`) is read from the sources (input, side chain), processed, and left for
// the caller to take before the next. The caller's loop is the audio thread: renderNext never allocates once
// the sources have read their first stretch (memory sources never do).
class BlockRenderer {
public:
    // Renders the input and `tailFrames` after its end. Where the input ends before the length it
    // gave (a stream whose header did not know, a cut file), the tail follows its real end.
    BlockRenderer(GenericPlugin& plugin, AudioSource& input, AudioSource* sideChain, size_t tailFrames,
                  int blockLength, double tempo, size_t stretchFrames = 8192);
    // Renders the next stretch; false when every frame is done or a source failed (see error()).
    bool renderNext();
    // The stretch just rendered: its length, the input fed (main pair) and the output.
    size_t frames() const { return frames_; }
    const float* const* input() const { return in_; }
    const float* const* output() const { return out_; }
    double progress() const { return total_ ? static_cast<double>(position_) / total_ : 1.0; }
    const std::string& error() const { return error_; }
    // The frames rendered when done: the input's and the tail's.
    size_t totalFrames() const { return total_; }

private:
    GenericPlugin& plugin_;
    AudioSource& input_;
    AudioSource* sideChain_;
    size_t tail_;
    size_t total_;
    size_t position_ = 0;
    size_t frames_ = 0;
    size_t stretch_;
    int block_;
    double tempo_;
    double rate_;
    std::vector<float> buffers_;  // main pair, side chain pair, output pair
    float* in_[4] = {};
    float* out_[2] = {};
    std::string error_;
};

// The preset file --preset NAME means: NAME itself when it is a file, else the preset of the preset
// folder whose name (or "Category/Name") it is. False with the nearest names suggested.
bool findPresetFile(const std::string& name, std::string& path, std::string& error);

// Prints one tab-separated line per preset of the preset folder: category ("-" at the top), name.
void listPresets(std::ostream& out);

// Makes the plug-in the renderer drives.
std::unique_ptr<GenericPlugin> makeRenderPlugin();

// Asks a running render to stop: it ends at the next stretch, removes its temporary files and
// answers kInterruptedStatus, leaving every output as it was. [any; async-signal-safe]
void interruptRender();
constexpr int kInterruptedStatus = 130;

// The whole program; answers the exit status.
int renderCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  bool progressToTerminal);
