/*
 * Declares the extension tables passed between plug-in and host. For each area there is an
 * identifier string, the flag bits it uses, the info structures filled in by index, and a pair of
 * function tables: Plugin ones the plug-in offers and Host ones it asks the host for. Nothing here
 * has behavior of its own. Correctness rests on matching the interface's layouts, so members must
 * not be reordered, retyped or added.
 */
#pragma once

// The CLAP extensions the adapter offers or asks its host for, each a structure of functions found
// by its identifier string (Plugin::getExtension, Host::getExtension). Our own declarations; member
// order, types and strings are those of the interface.

#include "host/clap/sdk/ClapCore.h"

namespace clap {

// --- audio and note ports ------------------------------------------------------------------------

inline constexpr char kExtAudioPorts[] = "clap.audio-ports";
inline constexpr char kPortStereo[] = "stereo";

// Bits OR'd into AudioPortInfo::flags. kAudioPortIsMain marks the main input or output, and the
// others describe which sample width the port handles.
enum AudioPortFlags : uint32_t {
    kAudioPortIsMain = 1u << 0,
    kAudioPortSupports64Bits = 1u << 1,
    kAudioPortPrefers64Bits = 1u << 2,
    kAudioPortRequiresCommonSampleSize = 1u << 3,
};

struct AudioPortInfo {
    Id id;
    char name[kNameSize];
    uint32_t flags;
    uint32_t channelCount;
    const char* portType;
    // The id of the port on the other side that may share this port's buffers, or kInvalidId when
    // there is none.
    Id inPlacePair;
};

struct PluginAudioPorts {
    // Ports are counted and fetched per direction, so index runs from 0 to count(isInput)-1
    // separately for inputs and for outputs.
    uint32_t (*count)(const Plugin* plugin, bool isInput);
    bool (*get)(const Plugin* plugin, uint32_t index, bool isInput, AudioPortInfo* info);
};

inline constexpr char kExtNotePorts[] = "clap.note-ports";

// Bit values: supportedDialects may combine several, and preferredDialect holds one of them. A
// port taking both CLAP notes and MIDI sets kNoteDialectClap | kNoteDialectMidi, which is 3.
enum NoteDialect : uint32_t {
    kNoteDialectClap = 1u << 0,
    kNoteDialectMidi = 1u << 1,
    kNoteDialectMidiMpe = 1u << 2,
    kNoteDialectMidi2 = 1u << 3,
};

struct NotePortInfo {
    Id id;
    uint32_t supportedDialects;
    uint32_t preferredDialect;
    char name[kNameSize];
};

struct PluginNotePorts {
    uint32_t (*count)(const Plugin* plugin, bool isInput);
    bool (*get)(const Plugin* plugin, uint32_t index, bool isInput, NotePortInfo* info);
};

// --- parameters ----------------------------------------------------------------------------------

inline constexpr char kExtParams[] = "clap.params";

// Bits combined into ParamInfo::flags. The PerNoteId, PerKey, PerChannel and PerPort variants
// narrow automation or modulation to finer targets.
enum ParamFlags : uint32_t {
    kParamIsStepped = 1u << 0,
    kParamIsPeriodic = 1u << 1,
    kParamIsHidden = 1u << 2,
    kParamIsReadonly = 1u << 3,
    kParamIsBypass = 1u << 4,
    kParamIsAutomatable = 1u << 5,
    kParamIsAutomatablePerNoteId = 1u << 6,
    kParamIsAutomatablePerKey = 1u << 7,
    kParamIsAutomatablePerChannel = 1u << 8,
    kParamIsAutomatablePerPort = 1u << 9,
    kParamIsModulatable = 1u << 10,
    kParamIsModulatablePerNoteId = 1u << 11,
    kParamIsModulatablePerKey = 1u << 12,
    kParamIsModulatablePerChannel = 1u << 13,
    kParamIsModulatablePerPort = 1u << 14,
    kParamRequiresProcess = 1u << 15,
    kParamIsEnum = 1u << 16,
};

struct ParamInfo {
    Id id;
    uint32_t flags;
    // Opaque to the host, which hands it back in EventParam::cookie.
    void* cookie;
    char name[kNameSize];
    char module[kPathSize];  // "/" separates the levels of the tree hosts group parameters in
    double minValue;
    double maxValue;
    double defaultValue;
};

struct PluginParams {
    uint32_t (*count)(const Plugin* plugin);
    // getInfo works by position, 0 to count()-1, while the value and text calls work by Id, so a
    // parameter's Id need not equal its index.
    bool (*getInfo)(const Plugin* plugin, uint32_t index, ParamInfo* info);
    bool (*getValue)(const Plugin* plugin, Id id, double* value);
    bool (*valueToText)(const Plugin* plugin, Id id, double value, char* text, uint32_t capacity);
    bool (*textToValue)(const Plugin* plugin, Id id, const char* text, double* value);
    // Exchanges parameter events outside process. ClapPlugin calls it on the audio thread while
    // not processing, or on the main thread while inactive.
    void (*flush)(const Plugin* plugin, const InputEvents* in, const OutputEvents* out);
};

enum ParamRescanFlags : uint32_t {
    kParamRescanValues = 1u << 0,
    kParamRescanText = 1u << 1,
    kParamRescanInfo = 1u << 2,
    kParamRescanAll = 1u << 3,
};

struct HostParams {
    void (*rescan)(const Host* host, uint32_t flags);
    void (*clear)(const Host* host, Id id, uint32_t flags);
    // Asks the host to call flush soon, so that queued output events reach it.
    void (*requestFlush)(const Host* host);
};

// --- state, latency, tail ------------------------------------------------------------------------

inline constexpr char kExtState[] = "clap.state";

struct PluginState {
    bool (*save)(const Plugin* plugin, const OutputStream* stream);
    bool (*load)(const Plugin* plugin, const InputStream* stream);
};

struct HostState {
    void (*markDirty)(const Host* host);
};

inline constexpr char kExtLatency[] = "clap.latency";

struct PluginLatency {
    uint32_t (*get)(const Plugin* plugin);
};

inline constexpr char kExtTail[] = "clap.tail";
// The tail value meaning the plug-in keeps sounding indefinitely. It is INT32_MAX, even though the
// getter returns uint32_t.
inline constexpr uint32_t kTailInfinite = INT32_MAX;

struct PluginTail {
    uint32_t (*get)(const Plugin* plugin);
};

// --- the editor and the host's run loop ----------------------------------------------------------

inline constexpr char kExtGui[] = "clap.gui";
inline constexpr char kWindowApiX11[] = "x11";

// api selects the union member: for kWindowApiX11 the window is the x11 number, and other APIs use
// pointer.
struct Window {
    const char* api;
    union {
        unsigned long x11;
        void* pointer;
    };
};

struct GuiResizeHints {
    bool canResizeHorizontally;
    bool canResizeVertically;
    bool preserveAspectRatio;
    uint32_t aspectRatioWidth;
    uint32_t aspectRatioHeight;
};

struct PluginGui {
    bool (*isApiSupported)(const Plugin* plugin, const char* api, bool isFloating);
    bool (*getPreferredApi)(const Plugin* plugin, const char** api, bool* isFloating);
    // isFloating chooses a free-standing window over one embedded through setParent. ClapPlugin's
    // editor is the embedded kind.
    bool (*create)(const Plugin* plugin, const char* api, bool isFloating);
    void (*destroy)(const Plugin* plugin);
    bool (*setScale)(const Plugin* plugin, double scale);
    bool (*getSize)(const Plugin* plugin, uint32_t* width, uint32_t* height);
    bool (*canResize)(const Plugin* plugin);
    bool (*getResizeHints)(const Plugin* plugin, GuiResizeHints* hints);
    bool (*adjustSize)(const Plugin* plugin, uint32_t* width, uint32_t* height);
    bool (*setSize)(const Plugin* plugin, uint32_t width, uint32_t height);
    bool (*setParent)(const Plugin* plugin, const Window* window);
    bool (*setTransient)(const Plugin* plugin, const Window* window);
    void (*suggestTitle)(const Plugin* plugin, const char* title);
    bool (*show)(const Plugin* plugin);
    bool (*hide)(const Plugin* plugin);
};

struct HostGui {
    void (*resizeHintsChanged)(const Host* host);
    bool (*requestResize)(const Host* host, uint32_t width, uint32_t height);
    bool (*requestShow)(const Host* host);
    bool (*requestHide)(const Host* host);
    void (*closed)(const Host* host, bool wasDestroyed);
};

inline constexpr char kExtTimerSupport[] = "clap.timer-support";

struct PluginTimerSupport {
    void (*onTimer)(const Plugin* plugin, Id timerId);
};

struct HostTimerSupport {
    // The host writes a new Id to timerId. The same Id arrives in PluginTimerSupport::onTimer and
    // is later passed to unregisterTimer.
    bool (*registerTimer)(const Host* host, uint32_t periodMs, Id* timerId);
    bool (*unregisterTimer)(const Host* host, Id timerId);
};

inline constexpr char kExtPosixFdSupport[] = "clap.posix-fd-support";

// Bits combined in the flags of registerFd and modifyFd, and in the flags onFd receives to say
// which condition occurred on the descriptor.
enum PosixFdFlags : uint32_t { kFdRead = 1u << 0, kFdWrite = 1u << 1, kFdError = 1u << 2 };

struct PluginPosixFdSupport {
    void (*onFd)(const Plugin* plugin, int fd, uint32_t flags);
};

struct HostPosixFdSupport {
    bool (*registerFd)(const Host* host, int fd, uint32_t flags);
    bool (*modifyFd)(const Host* host, int fd, uint32_t flags);
    bool (*unregisterFd)(const Host* host, int fd);
};

}  // namespace clap
