#pragma once

// The core of the CLAP binary interface as the adapter uses it: the module's entry, the plug-in
// factory, the plug-in and host objects, the process call with its audio buffers and event lists,
// and the byte streams of state. CLAP is a C interface of plain structures and function pointers;
// these are our own declarations, written from what the adapter needs, with the member order,
// types and identifier strings of the interface (natural alignment on 64-bit Linux). Names are
// ours; only layouts and strings are facts of the interface.

#include <cstdint>

namespace clap {

// The interface version a structure was made for. Hosts and plug-ins of one major version load
// each other.
struct Version {
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
};
inline constexpr Version kVersion{1, 2, 0};
inline constexpr bool compatible(const Version& v) { return v.major >= 1; }

using Id = uint32_t;
inline constexpr Id kInvalidId = UINT32_MAX;

inline constexpr uint32_t kNameSize = 256;
inline constexpr uint32_t kPathSize = 1024;

struct Host;
struct Plugin;

struct PluginDescriptor {
    Version clapVersion;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manualUrl;
    const char* supportUrl;
    const char* version;
    const char* description;
    const char* const* features;  // null-terminated
};

// --- events --------------------------------------------------------------------------------------

struct EventHeader {
    uint32_t size;  // of the whole event
    uint32_t time;  // sample offset in the block
    uint16_t spaceId;
    uint16_t type;
    uint32_t flags;
};
inline constexpr uint16_t kCoreEventSpace = 0;

enum EventFlags : uint32_t { kEventIsLive = 1u << 0, kEventDontRecord = 1u << 1 };

enum EventType : uint16_t {
    kEventNoteOn = 0,
    kEventNoteOff = 1,
    kEventNoteChoke = 2,
    kEventNoteEnd = 3,
    kEventNoteExpression = 4,
    kEventParamValue = 5,
    kEventParamMod = 6,
    kEventParamGestureBegin = 7,
    kEventParamGestureEnd = 8,
    kEventTransport = 9,
    kEventMidi = 10,
    kEventMidiSysex = 11,
    kEventMidi2 = 12,
};

struct EventNote {
    EventHeader header;
    int32_t noteId;
    int16_t portIndex;
    int16_t channel;  // -1: any
    int16_t key;      // -1: any
    double velocity;  // 0 to 1
};

// A parameter's new value (kEventParamValue) or modulation amount (kEventParamMod).
struct EventParam {
    EventHeader header;
    Id paramId;
    void* cookie;
    int32_t noteId;
    int16_t portIndex;
    int16_t channel;
    int16_t key;
    double value;  // the value, or the modulation amount
};

struct EventParamGesture {
    EventHeader header;
    Id paramId;
};

using BeatTime = int64_t;  // fixed point: kBeatTimeFactor per beat
using SecTime = int64_t;
inline constexpr int64_t kBeatTimeFactor = int64_t{1} << 31;

enum TransportFlags : uint32_t {
    kTransportHasTempo = 1u << 0,
    kTransportHasBeatsTimeline = 1u << 1,
    kTransportHasSecondsTimeline = 1u << 2,
    kTransportHasTimeSignature = 1u << 3,
    kTransportIsPlaying = 1u << 4,
    kTransportIsRecording = 1u << 5,
    kTransportIsLoopActive = 1u << 6,
    kTransportIsWithinPreRoll = 1u << 7,
};

struct EventTransport {
    EventHeader header;
    uint32_t flags;
    BeatTime songPosBeats;
    SecTime songPosSeconds;
    double tempo;
    double tempoIncrement;
    BeatTime loopStartBeats;
    BeatTime loopEndBeats;
    SecTime loopStartSeconds;
    SecTime loopEndSeconds;
    BeatTime barStart;
    int32_t barNumber;
    uint16_t timeSignatureNumerator;
    uint16_t timeSignatureDenominator;
};

struct EventMidi {
    EventHeader header;
    uint16_t portIndex;
    uint8_t data[3];
};

struct InputEvents {
    void* context;
    uint32_t (*size)(const InputEvents* list);
    const EventHeader* (*get)(const InputEvents* list, uint32_t index);
};

struct OutputEvents {
    void* context;
    bool (*tryPush)(const OutputEvents* list, const EventHeader* event);
};

// --- processing ----------------------------------------------------------------------------------

struct AudioBuffer {
    float** data32;
    double** data64;
    uint32_t channelCount;
    uint32_t latency;
    uint64_t constantMask;
};

using ProcessStatus = int32_t;
enum : ProcessStatus {
    kProcessError = 0,
    kProcessContinue = 1,
    kProcessContinueIfNotQuiet = 2,
    kProcessTail = 3,
    kProcessSleep = 4,
};

struct Process {
    int64_t steadyTime;
    uint32_t framesCount;
    const EventTransport* transport;
    const AudioBuffer* audioInputs;
    AudioBuffer* audioOutputs;
    uint32_t audioInputsCount;
    uint32_t audioOutputsCount;
    const InputEvents* inEvents;
    const OutputEvents* outEvents;
};

// --- the plug-in and its host --------------------------------------------------------------------

struct Plugin {
    const PluginDescriptor* descriptor;
    void* pluginData;
    bool (*init)(const Plugin* plugin);
    void (*destroy)(const Plugin* plugin);
    bool (*activate)(const Plugin* plugin, double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void (*deactivate)(const Plugin* plugin);
    bool (*startProcessing)(const Plugin* plugin);
    void (*stopProcessing)(const Plugin* plugin);
    void (*reset)(const Plugin* plugin);
    ProcessStatus (*process)(const Plugin* plugin, const Process* process);
    const void* (*getExtension)(const Plugin* plugin, const char* id);
    void (*onMainThread)(const Plugin* plugin);
};

struct Host {
    Version clapVersion;
    void* hostData;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    const void* (*getExtension)(const Host* host, const char* id);
    void (*requestRestart)(const Host* host);
    void (*requestProcess)(const Host* host);
    void (*requestCallback)(const Host* host);
};

// --- the module ----------------------------------------------------------------------------------

inline constexpr char kPluginFactoryId[] = "clap.plugin-factory";

struct PluginFactory {
    uint32_t (*getPluginCount)(const PluginFactory* factory);
    const PluginDescriptor* (*getPluginDescriptor)(const PluginFactory* factory, uint32_t index);
    const Plugin* (*createPlugin)(const PluginFactory* factory, const Host* host, const char* pluginId);
};

// The structure a module exports under the name "clap_entry".
struct PluginEntry {
    Version clapVersion;
    bool (*init)(const char* pluginPath);
    void (*deinit)();
    const void* (*getFactory)(const char* factoryId);
};

// --- state streams -------------------------------------------------------------------------------

// read and write answer the bytes they moved, 0 at the end, -1 on an error.
struct InputStream {
    void* context;
    int64_t (*read)(const InputStream* stream, void* buffer, uint64_t size);
};

struct OutputStream {
    void* context;
    int64_t (*write)(const OutputStream* stream, const void* buffer, uint64_t size);
};

}  // namespace clap
