/*
 * Declares the audio side of the VST3 binary interface as structures and pure interfaces laid out
 * as hosts expect them in memory. The component answers for buses and processor state. The audio
 * processor is configured with a ProcessSetup and then called with a ProcessData for each block. A
 * ProcessData points to per-bus AudioBusBuffers, to one queue of timed changes per parameter, to
 * event lists and to the transport's ProcessContext. The static asserts at the end check every
 * layout on the build.
 */
#pragma once

// The processing side of the VST3 binary interface: the component with its buses, the audio
// processor, and what a process call carries (buffers, parameter changes with sample offsets,
// events, the transport). Our own declarations; see Vst3Base.h.

#include <cstddef>

#include "host/vst3/sdk/Vst3Base.h"

namespace vst3 {

using ParamID = uint32_t;
using ParamValue = double;
using SpeakerArrangement = uint64_t;
using String128 = char16[128];

// These enumerations travel as int32_t in calls and their values are the interface's own, so none
// may be renumbered.
enum MediaType : int32_t { kAudio = 0, kEvent = 1 };
enum BusDirection : int32_t { kInput = 0, kOutput = 1 };
enum BusType : int32_t { kMain = 0, kAux = 1 };
enum SymbolicSampleSize : int32_t { kSample32 = 0, kSample64 = 1 };
enum ProcessMode : int32_t { kRealtime = 0, kPrefetch = 1, kOffline = 2 };

// Speaker arrangements are bit masks with one bit per speaker, so kStereo is left | right = 3.
constexpr SpeakerArrangement kSpeakerLeft = 1 << 0, kSpeakerRight = 1 << 1;
constexpr SpeakerArrangement kStereo = kSpeakerLeft | kSpeakerRight;

struct BusInfo {
    enum Flags : uint32_t { kDefaultActive = 1 << 0 };
    int32_t mediaType;
    int32_t direction;
    int32_t channelCount;
    String128 name;
    int32_t busType;
    uint32_t flags;
};

struct RoutingInfo {
    int32_t mediaType;
    int32_t busIndex;
    int32_t channel;
};

// Bus calls address a bus by MediaType, BusDirection and index. Like every interface here, the
// methods must stay in vtable order.
class IComponent : public IPluginBase {
public:
    virtual tresult getControllerClassId(TUID classId) = 0;
    virtual tresult setIoMode(int32_t mode) = 0;
    virtual int32_t getBusCount(int32_t type, int32_t direction) = 0;
    virtual tresult getBusInfo(int32_t type, int32_t direction, int32_t index, BusInfo& bus) = 0;
    virtual tresult getRoutingInfo(RoutingInfo& in, RoutingInfo& out) = 0;
    virtual tresult activateBus(int32_t type, int32_t direction, int32_t index, TBool state) = 0;
    virtual tresult setActive(TBool state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    static constexpr Uid iid{0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802};
};

struct ProcessSetup {
    int32_t processMode;
    int32_t symbolicSampleSize;
    // maxSamplesPerBlock bounds the numSamples of every later ProcessData; sampleRate is in hertz.
    int32_t maxSamplesPerBlock;
    double sampleRate;
};

struct AudioBusBuffers {
    int32_t numChannels;
    // Each bit stands for one channel, bit 0 for channel 0, and is set when that channel carries
    // silence.
    uint64_t silenceFlags;
    // Which pointer is valid follows the block's symbolicSampleSize: kSample32 selects
    // channelBuffers32 and kSample64 selects channelBuffers64.
    union {
        float** channelBuffers32;
        double** channelBuffers64;
    };
};

// The queue of one parameter's changes in a block, each at its sample offset.
class IParamValueQueue : public FUnknown {
public:
    virtual ParamID getParameterId() = 0;
    virtual int32_t getPointCount() = 0;
    // getPoint returns the point's offset in samples from the block's first sample, and the
    // normalized value the parameter reaches there.
    virtual tresult getPoint(int32_t index, int32_t& sampleOffset, ParamValue& value) = 0;
    virtual tresult addPoint(int32_t sampleOffset, ParamValue value, int32_t& index) = 0;
    static constexpr Uid iid{0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA};
};

class IParameterChanges : public FUnknown {
public:
    virtual int32_t getParameterCount() = 0;
    // Queue indices run from 0 to getParameterCount() - 1, one queue for each parameter changed in
    // the block.
    virtual IParamValueQueue* getParameterData(int32_t index) = 0;
    virtual IParamValueQueue* addParameterData(const ParamID& id, int32_t& index) = 0;
    static constexpr Uid iid{0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D};
};

// NoteOnEvent is 2 + 2 + 4 + 4 + 4 + 4 = 20 bytes and DataEvent is 4 + 4 + 8 = 16, both within the
// union's 24.
struct NoteOnEvent {
    int16_t channel;
    int16_t pitch;
    float tuning;
    float velocity;
    int32_t length;
    int32_t noteId;
};

struct NoteOffEvent {
    int16_t channel;
    int16_t pitch;
    float velocity;
    int32_t noteId;
    float tuning;
};

struct PolyPressureEvent {
    int16_t channel;
    int16_t pitch;
    float pressure;
    int32_t noteId;
};

struct DataEvent {
    uint32_t size;
    uint32_t type;
    const uint8_t* bytes;
};

// type decides which union member holds the event. A reader checks it before touching noteOn,
// noteOff, data or polyPressure; other types can be read only as raw.
struct Event {
    enum Type : uint16_t {
        kNoteOnEvent = 0,
        kNoteOffEvent = 1,
        kDataEvent = 2,
        kPolyPressureEvent = 3,
        kLegacyMIDICCOutEvent = 65535,
    };
    int32_t busIndex;
    // sampleOffset places the event inside the block, with 0 at the block's first sample.
    int32_t sampleOffset;
    double ppqPosition;
    uint16_t flags;
    // flags sits at offset 16 and type at 18. Four bytes of padding follow, so that the
    // 8-byte-aligned union starts at 24, as the static assert checks.
    uint16_t type;
    // The largest member of the interface's union is 24 bytes with 8-byte alignment (an event
    // carrying a pointer); events we do not read stay in the raw bytes.
    union {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
        DataEvent data;
        PolyPressureEvent polyPressure;
        // raw alone fixes the union at 24 bytes with 8-byte alignment, which makes Event 24 + 24 =
        // 48 bytes.
        alignas(8) unsigned char raw[24];
    };
};

class IEventList : public FUnknown {
public:
    virtual int32_t getEventCount() = 0;
    virtual tresult getEvent(int32_t index, Event& event) = 0;
    virtual tresult addEvent(Event& event) = 0;
    static constexpr Uid iid{0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44};
};

struct ProcessContext {
    // A ProcessContext field may be relied on only when its valid bit in state is set. kPlaying
    // shows that the transport is running.
    enum State : uint32_t {
        kPlaying = 1 << 1,
        kProjectTimeMusicValid = 1 << 9,
        kTempoValid = 1 << 10,
        kBarPositionValid = 1 << 11,
        kTimeSigValid = 1 << 13,
    };
    // state is at offset 0, and four bytes of padding put sampleRate on its 8-byte boundary at
    // offset 8.
    uint32_t state;
    double sampleRate;
    int64_t projectTimeSamples;
    int64_t systemTime;
    int64_t continuousTimeSamples;
    double projectTimeMusic;
    double barPositionMusic;
    double cycleStartMusic;
    double cycleEndMusic;
    double tempo;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    struct {
        uint8_t keyNote;
        uint8_t rootNote;
        int16_t chordMask;
    } chord;
    int32_t smpteOffsetSubframes;
    struct {
        uint32_t framesPerSecond;
        uint32_t flags;
    } frameRate;
    // From offset 8 the nine doubles and int64s fill up to 80. The time signature takes 80 to 88,
    // chord 88 to 92, smpteOffsetSubframes 92 to 96, frameRate 96 to 104 and samplesToNextClock
    // 104 to 108, padded to 112 for 8-byte alignment.
    int32_t samplesToNextClock;
};

// The five int32_t fields take 20 bytes, padded to 24 so the seven pointers start aligned: 24 + 7
// × 8 = 80.
struct ProcessData {
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t numSamples;
    int32_t numInputs;
    int32_t numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};

class IAudioProcessor : public FUnknown {
public:
    // Hosts reach these methods by vtable slot, so their order is part of the binary interface.
    virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32_t inputCount, SpeakerArrangement* outputs,
                                       int32_t outputCount) = 0;
    virtual tresult getBusArrangement(int32_t direction, int32_t index, SpeakerArrangement& arrangement) = 0;
    virtual tresult canProcessSampleSize(int32_t symbolicSampleSize) = 0;
    virtual uint32_t getLatencySamples() = 0;
    virtual tresult setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult setProcessing(TBool state) = 0;
    virtual tresult process(ProcessData& data) = 0;
    virtual uint32_t getTailSamples() = 0;
    static constexpr Uid iid{0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D};
};

// What of the process context the plug-in reads; hosts may leave out the rest.
class IProcessContextRequirements : public FUnknown {
public:
    // These are request bits, separate from ProcessContext::State. kNeedTempo is 1 << 6 here,
    // while the matching kTempoValid is 1 << 10 there.
    enum Flags : uint32_t {
        kNeedProjectTimeMusic = 1 << 2,
        kNeedBarPositionMusic = 1 << 3,
        kNeedTempo = 1 << 6,
        kNeedTimeSignature = 1 << 7,
        kNeedTransportState = 1 << 10,
    };
    virtual uint32_t getProcessContextRequirements() = 0;
    static constexpr Uid iid{0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0};
};

// BusInfo is three int32_t (12 bytes), the 256-byte name, then busType and flags (4 each), 276 in
// all.
static_assert(sizeof(BusInfo) == 276);
// numChannels is followed by 4 bytes of padding, so silenceFlags sits at 8 and the pointer union
// at 16, 24 bytes in all.
static_assert(sizeof(AudioBusBuffers) == 24);
static_assert(sizeof(Event) == 48 && offsetof(Event, noteOn) == 24);
static_assert(sizeof(ProcessContext) == 112);
static_assert(sizeof(ProcessData) == 80);

}  // namespace vst3
