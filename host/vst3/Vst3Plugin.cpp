/*
 * Implements one VST3 object that is at once the component, the audio processor and the edit
 * controller for a plug-in made by the registered plug-in factory. initialize builds the plug-in
 * and everything sized from it: the parameter table, change flags, gesture counters, MIDI
 * controller values and the worker. terminate and the destructor tear these down through
 * releasePlugin, which first closes any open editor views. process splits each block at the sample
 * offsets of incoming parameter points, forwards notes as MIDI and reports plug-in-side changes
 * through the output queues. Program loads and deferred work leave the audio thread by waking the
 * worker, whose performWork holds stateMutex_, the same lock used for state reads and writes.
 */
#include "host/vst3/Vst3Plugin.h"

#include <algorithm>
#include <cmath>

#include "framework/ControlWordGuard.h"
#include "host/common/PluginStateChunk.h"
#include "host/vst3/Vst3EditorView.h"
#include "host/vst3/Vst3StateStream.h"
#include "host/vst3/Vst3Strings.h"
#include "persistence/PresetManager.h"

using namespace vst3;
using Kind = Vst3ParameterList::Kind;

namespace {
Vst3Plugin::PluginFactory& factorySlot() {
    // Empty until setPluginFactory is called; initialize refuses to build a plug-in without it.
    static Vst3Plugin::PluginFactory factory = nullptr;
    return factory;
}

// The bus layout: main input and side chain, main output, one event input.
constexpr int32_t kMainBus = 0, kSideChainBus = 1;
// Upper bound on the programs scanned from the preset folder.
constexpr int kMaxPrograms = 16384;

uint8_t midiByte(double normalized) {
    // Clamps, then rounds onto a 7-bit byte. For example, 0.5 → 63.5 → 64.
    return static_cast<uint8_t>(std::lround(std::clamp(normalized, 0.0, 1.0) * 127.0));
}
}  // namespace

void Vst3Plugin::setPluginFactory(PluginFactory factory) {
    factorySlot() = factory;
}

Vst3Plugin::PluginFactory Vst3Plugin::pluginFactory() {
    return factorySlot();
}

Vst3Plugin::Vst3Plugin() = default;

Vst3Plugin::~Vst3Plugin() {
    ControlWordGuard controlWord;
    releasePlugin();
}

// --- FUnknown ------------------------------------------------------------------------------------

tresult Vst3Plugin::queryInterface(const TUID iid, void** object) {
    if (!object) return kInvalidArgument;
    void* found = nullptr;
    // The static_casts pick the base-class pointer for each interface, because each base has its
    // own address inside this one object.
    if (FUnknown::iid == iid || IPluginBase::iid == iid || IComponent::iid == iid)
        found = static_cast<IComponent*>(this);
    else if (IAudioProcessor::iid == iid)
        found = static_cast<IAudioProcessor*>(this);
    else if (IEditController::iid == iid)
        found = static_cast<IEditController*>(this);
    else if (IUnitInfo::iid == iid)
        found = static_cast<IUnitInfo*>(this);
    else if (IMidiMapping::iid == iid)
        found = static_cast<IMidiMapping*>(this);
    else if (IProcessContextRequirements::iid == iid)
        found = static_cast<IProcessContextRequirements*>(this);
    *object = found;
    if (!found) return kNoInterface;
    // The caller owns the reference it receives.
    addRef();
    return kResultOk;
}

uint32_t Vst3Plugin::addRef() {
    return ++references_;
}

uint32_t Vst3Plugin::release() {
    // Deleting the object on the last release runs the destructor, which releases the plug-in.
    uint32_t left = --references_;
    if (left == 0) {
        ControlWordGuard controlWord;
        delete this;
    }
    return left;
}

// --- IPluginBase ---------------------------------------------------------------------------------

tresult Vst3Plugin::initialize(FUnknown*) {
    ControlWordGuard controlWord;
    // A repeated initialize only adds to the count, so terminate must be called the same number of
    // times before the plug-in goes.
    if (plugin_) {
        ++initializations_;
        return kResultOk;
    }
    if (!pluginFactory()) return kInternalError;
    try {
        plugin_ = pluginFactory()();
        stateChunk_ = std::make_unique<PluginStateChunk>(*plugin_);
        // sampleRate_ holds whatever setupProcessing set before this point, or its initial value.
        plugin_->setSampleRate(static_cast<float>(sampleRate_));
        // Must come before the parameter list, which takes the program count for its selector's
        // steps.
        collectPrograms();
        parameters_ = std::make_unique<Vst3ParameterList>(*plugin_, static_cast<int>(programs_.size()));
        // Reserved here so process never allocates. process stops collecting queues at this
        // capacity, one per host parameter.
        queues_.reserve(static_cast<std::size_t>(parameters_->count()));
        // changed_ and editorGestures_ have one slot per plug-in parameter, and both are indexed
        // by plug-in parameter index.
        changed_ = std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(plugin_->getParameterCount()));
        editorGestures_ = std::make_unique<std::atomic<int>[]>(static_cast<std::size_t>(plugin_->getParameterCount()));
        constexpr int midiCount = Vst3ParameterList::kMidiChannels * Vst3ParameterList::kMidiControllers;
        midiValues_ = std::make_unique<std::atomic<float>[]>(midiCount);
        // Each controller starts at its entry's default, so pitch bend reads 0.5.
        for (int i = 0; i < midiCount; ++i)
            midiValues_[i] = static_cast<float>(parameters_->midiController(i / Vst3ParameterList::kMidiControllers,
                                                                            i % Vst3ParameterList::kMidiControllers)
                                                    ->defaultNormalized);
        // Connected only after changed_ and editorGestures_ exist, because hostInterface_ writes
        // to them.
        plugin_->setAdapter(&hostInterface_);
        worker_ = std::make_unique<AdapterWorker>([this] { performWork(); });
    } catch (...) {
        // Any failure tears down whatever was built so far and reports an internal error.
        releasePlugin();
        return kInternalError;
    }
    initializations_ = 1;
    return kResultOk;
}

tresult Vst3Plugin::terminate() {
    ControlWordGuard controlWord;
    // The plug-in goes only when the count returns to 0. Extra terminate calls at 0 do nothing.
    if (initializations_ > 0 && --initializations_ == 0) releasePlugin();
    return kResultOk;
}

void Vst3Plugin::releasePlugin() {
    // An editor the host left open would outlive the plug-in it edits.
    for (Vst3EditorView* view : views_) view->removed();
    worker_.reset();  // no program load or report runs after this
    // Gives back the reference taken in setComponentHandler.
    if (handler_) handler_->release();
    handler_ = nullptr;
    // Disconnects the plug-in from hostInterface_ before the parts it could reach are destroyed.
    if (plugin_) plugin_->setAdapter(nullptr);
    stateChunk_.reset();
    parameters_.reset();
    plugin_.reset();
    programs_.clear();
}

void Vst3Plugin::collectPrograms() {
    programs_.clear();
    auto* presets = static_cast<PresetManager*>(plugin_->getPresetFolder(-1));
    // Without a preset folder there are no programs, and the host is offered no program list.
    if (!presets) return;
    for (int k = 0; k < kMaxPrograms; ++k) {
        // Program k is bank k / kProgramsPerBank, slot k % kProgramsPerBank. The scan stops at the
        // first program with no record, so programs after a gap are never listed.
        auto record = presets->recordByProgram(k / PresetManager::kProgramsPerBank, k % PresetManager::kProgramsPerBank);
        if (!record) break;
        programs_.push_back(std::move(*record));
    }
    std::string current = plugin_->presetState().record().name;
    // The first program whose name matches the plug-in's current preset becomes current; if none
    // matches, currentProgram_ keeps its value.
    for (std::size_t k = 0; k < programs_.size(); ++k)
        if (programs_[k].name == current) {
            currentProgram_ = static_cast<int>(k);
            break;
        }
}

// --- IComponent ----------------------------------------------------------------------------------

tresult Vst3Plugin::getControllerClassId(TUID classId) {
    // One object is both: hosts ask the component for its controller.
    if (classId) std::memset(classId, 0, sizeof(TUID));
    // The identifier is zeroed and the call answers false, so the host looks for no separate
    // controller class.
    return kResultFalse;
}

tresult Vst3Plugin::setIoMode(int32_t) {
    return kResultOk;
}

int32_t Vst3Plugin::getBusCount(int32_t type, int32_t direction) {
    // Two audio inputs (main and side chain) and one output; one event input and no event output.
    if (type == kAudio) return direction == kInput ? 2 : 1;
    if (type == kEvent) return direction == kInput ? 1 : 0;
    return 0;
}

tresult Vst3Plugin::getBusInfo(int32_t type, int32_t direction, int32_t index, BusInfo& bus) {
    ControlWordGuard controlWord;
    // The index is checked against the same counts that getBusCount reports.
    if (index < 0 || index >= getBusCount(type, direction)) return kInvalidArgument;
    bus = {};
    bus.mediaType = type;
    bus.direction = direction;
    if (type == kEvent) {
        // The event bus covers all 16 MIDI channels.
        bus.channelCount = 16;
        bus.busType = kMain;
        bus.flags = BusInfo::kDefaultActive;
        vst3text::copy("MIDI Input", bus.name);
        return kResultOk;
    }
    bus.channelCount = 2;
    // Only the second input is the side chain. It is an auxiliary bus that starts inactive.
    bool sideChain = direction == kInput && index == kSideChainBus;
    bus.busType = sideChain ? kAux : kMain;
    bus.flags = sideChain ? 0u : uint32_t{BusInfo::kDefaultActive};
    vst3text::copy(sideChain ? "Side Chain" : direction == kInput ? "Input" : "Output", bus.name);
    return kResultOk;
}

tresult Vst3Plugin::getRoutingInfo(RoutingInfo&, RoutingInfo&) {
    return kResultFalse;
}

tresult Vst3Plugin::activateBus(int32_t type, int32_t direction, int32_t index, TBool state) {
    if (index < 0 || index >= getBusCount(type, direction)) return kInvalidArgument;
    // Only the side chain's state is kept; process reads the side-chain buffers only while it is
    // active.
    if (type == kAudio && direction == kInput && index == kSideChainBus) sideChainActive_ = state != 0;
    return kResultOk;
}

tresult Vst3Plugin::setActive(TBool state) {
    ControlWordGuard controlWord;
    // The first block after activation takes the values as they are, without ramps or glides.
    if (state) resetPending_ = true;
    return kResultOk;
}

// --- IAudioProcessor -----------------------------------------------------------------------------

tresult Vst3Plugin::setBusArrangements(SpeakerArrangement* inputs, int32_t inputCount, SpeakerArrangement* outputs,
                                       int32_t outputCount) {
    // Stereo only; a host that offers another layout falls back to ours.
    if (inputCount < 1 || inputCount > 2 || outputCount != 1 || !inputs || !outputs) return kResultFalse;
    for (int32_t i = 0; i < inputCount; ++i)
        if (inputs[i] != kStereo) return kResultFalse;
    return outputs[0] == kStereo ? kResultTrue : kResultFalse;
}

tresult Vst3Plugin::getBusArrangement(int32_t direction, int32_t index, SpeakerArrangement& arrangement) {
    if (index < 0 || index >= getBusCount(kAudio, direction)) return kInvalidArgument;
    arrangement = kStereo;
    return kResultOk;
}

tresult Vst3Plugin::canProcessSampleSize(int32_t symbolicSampleSize) {
    // Only 32-bit float processing is offered; process refuses any other sample size.
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32_t Vst3Plugin::getLatencySamples() {
    return 0;
}

tresult Vst3Plugin::setupProcessing(ProcessSetup& setup) {
    ControlWordGuard controlWord;
    // Refuses 64-bit setups, as well as sample rates that are zero, negative, NaN or infinite.
    if (setup.symbolicSampleSize != kSample32 || !(setup.sampleRate > 0.0) || !std::isfinite(setup.sampleRate))
        return kResultFalse;
    sampleRate_ = setup.sampleRate;
    // Before initialize, the rate is only stored; initialize applies it when it builds the
    // plug-in.
    if (plugin_) plugin_->setSampleRate(static_cast<float>(sampleRate_));
    return kResultOk;
}

tresult Vst3Plugin::setProcessing(TBool) {
    return kResultOk;
}

uint32_t Vst3Plugin::getTailSamples() {
    ControlWordGuard controlWord;
    // The echoes of a delay with feedback may never end: a plug-in without a tail of its own asks
    // to be processed for ever.
    int tail = plugin_ ? plugin_->getTailLength() : -1;
    return tail < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(tail);
}

void Vst3Plugin::applyPoint(const Vst3ParameterList::Entry& entry, double value, int32_t offset) {
    // Non-finite host values are dropped without effect.
    if (!std::isfinite(value)) return;
    value = std::clamp(value, 0.0, 1.0);
    switch (entry.kind) {
        case Kind::Plugin: {
            AbstractPluginParameter& p = *plugin_->getParameter(entry.index);
            float plain = Vst3ParameterList::toPlain(p, value);
            // A value the parameter holds already changes nothing: hosts send back what they read.
            if (plain != p.value()) p.setValue(plain, FromHost);
            break;
        }
        case Kind::Bypass:
            // The bypass switch is on from 0.5 upward.
            bypass_ = value >= 0.5;
            break;
        case Kind::Program: {
            // Only records a request; the load runs on the worker. For example, with 5 programs (4
            // steps), 0.6 × 5 = 3 gives program 3.
            int program = Vst3ParameterList::choice(value, std::max(0, parameters_->programCount() - 1));
            // With no programs, choice gives 0 and 0 < 0 fails, so nothing is requested.
            // Reselecting the current program is also ignored.
            if (program != currentProgram_.load() && program < parameters_->programCount())
                requestedProgram_ = program;
            break;
        }
        case Kind::MidiController: {
            // Kept so getParamNormalized can answer with the last value received.
            midiValues_[entry.index] = static_cast<float>(value);
            int channel = entry.index / Vst3ParameterList::kMidiControllers;
            int controller = entry.index % Vst3ParameterList::kMidiControllers;
            MidiMessage m;
            m.offset = offset;
            if (controller == kPitchBend) {
                // Spreads 0..1 over 14 bits: the low 7 bits go in data1 and the high 7 in data2.
                // For example, 0.5 → 8192 gives data1 0 and data2 64.
                int bend = static_cast<int>(std::lround(value * 16383.0));
                m.status = static_cast<uint8_t>(0xE0 | channel);
                m.data1 = static_cast<uint8_t>(bend & 0x7F);
                m.data2 = static_cast<uint8_t>(bend >> 7);
            } else if (controller == kAfterTouch) {
                m.status = static_cast<uint8_t>(0xD0 | channel);
                // Channel pressure has a single data byte.
                m.data1 = midiByte(value);
            } else {
                m.status = static_cast<uint8_t>(0xB0 | channel);
                // Controller numbers below the two special ones are passed through as
                // control-change numbers.
                m.data1 = static_cast<uint8_t>(controller);
                m.data2 = midiByte(value);
            }
            plugin_->receiveMidi(m);
            break;
        }
    }
}

void Vst3Plugin::feedEvents(IEventList* events, int32_t& cursor, int32_t eventCount, int32_t from, int32_t to) {
    // cursor persists across the sub-blocks of one block. This relies on the host's events being
    // in offset order: the first event at or after `to` is left for the next sub-block.
    for (; cursor < eventCount; ++cursor) {
        Event e{};
        // An event the list cannot return is skipped.
        if (events->getEvent(cursor, e) != kResultOk) continue;
        if (e.sampleOffset >= to) return;
        // Only events on the single event bus (index 0) are used.
        if (e.busIndex != 0) continue;
        MidiMessage m;
        // Offsets are made relative to the sub-block; an event before its start plays at 0.
        m.offset = std::max(0, e.sampleOffset - from);
        switch (e.type) {
            case Event::kNoteOnEvent:
                // The channel is masked to 4 bits and the pitch to 7 bits, so out-of-range values
                // cannot spill into the status byte.
                m.status = static_cast<uint8_t>(0x90 | (e.noteOn.channel & 0x0F));
                m.data1 = static_cast<uint8_t>(e.noteOn.pitch & 0x7F);
                // A note-on of velocity 0 would read as a note-off.
                m.data2 = std::max<uint8_t>(1, midiByte(e.noteOn.velocity));
                break;
            case Event::kNoteOffEvent:
                m.status = static_cast<uint8_t>(0x80 | (e.noteOff.channel & 0x0F));
                m.data1 = static_cast<uint8_t>(e.noteOff.pitch & 0x7F);
                m.data2 = midiByte(e.noteOff.velocity);
                break;
            case Event::kPolyPressureEvent:
                m.status = static_cast<uint8_t>(0xA0 | (e.polyPressure.channel & 0x0F));
                m.data1 = static_cast<uint8_t>(e.polyPressure.pitch & 0x7F);
                m.data2 = midiByte(e.polyPressure.pressure);
                break;
            default:
                // Every other event type is ignored.
                continue;
        }
        plugin_->receiveMidi(m);
    }
}

tresult Vst3Plugin::process(ProcessData& data) {
    ControlWordGuard controlWord;
    if (!plugin_) return kNotInitialized;
    if (data.symbolicSampleSize != kSample32) return kInvalidArgument;
    GenericPlugin& p = *plugin_;
    // Held for the whole call, flushes included.
    GenericPlugin::AudioThreadScope audioThread(p);

    // The parameters that change in this block, each with its next point.
    queues_.clear();
    if (IParameterChanges* changes = data.inputParameterChanges) {
        int32_t count = changes->getParameterCount();
        // Parameters beyond the reserved capacity are not read in this block.
        for (int32_t i = 0; i < count && queues_.size() < queues_.capacity(); ++i) {
            IParamValueQueue* queue = changes->getParameterData(i);
            const Vst3ParameterList::Entry* entry = queue ? parameters_->find(queue->getParameterId()) : nullptr;
            // Identifiers not in the table, and empty queues, are skipped.
            int32_t points = entry ? queue->getPointCount() : 0;
            if (points <= 0) continue;
            PendingQueue pending{queue, entry, points, 0, 0};
            ParamValue unused;
            // The first point's offset is read now so the sub-block boundaries can be computed. A
            // queue whose first point cannot be read is dropped.
            if (queue->getPoint(0, pending.nextOffset, unused) != kResultOk) continue;
            queues_.push_back(pending);
        }
    }
    // Applies every point of every queue up to the offset.
    auto applyUpTo = [&](int32_t offset, int32_t blockStart) {
        for (PendingQueue& q : queues_) {
            // Applies each point whose offset has been reached. Each point's MIDI offset is
            // measured from blockStart.
            while (q.next < q.points && q.nextOffset <= offset) {
                int32_t at;
                ParamValue value;
                if (q.queue->getPoint(q.next, at, value) == kResultOk) applyPoint(*q.entry, value, std::max(0, at - blockStart));
                // If the following point cannot be read, the rest of the queue is abandoned.
                if (++q.next < q.points && q.queue->getPoint(q.next, q.nextOffset, value) != kResultOk)
                    q.next = q.points;
            }
        }
    };

    const int32_t samples = data.numSamples;
    // The plug-in always receives four inputs: main left/right, then side-chain left/right. Null
    // entries stand for silence.
    const float* inputs[4] = {};
    float* outputs[2] = {};
    // A bus the host left without buffers (or without channels) reads as silence.
    auto channelsOf = [](const AudioBusBuffers* buses, int32_t count, int32_t bus) -> float** {
        if (!buses || bus >= count || buses[bus].numChannels <= 0) return nullptr;
        return buses[bus].channelBuffers32;
    };
    if (float** channels = channelsOf(data.inputs, data.numInputs, kMainBus)) {
        inputs[0] = channels[0];
        // A mono bus feeds its one channel to both sides.
        inputs[1] = data.inputs[kMainBus].numChannels > 1 ? channels[1] : channels[0];
    }
    // An inactive side chain is read as silence even when the host supplies buffers.
    float** side = sideChainActive_ ? channelsOf(data.inputs, data.numInputs, kSideChainBus) : nullptr;
    if (side) {
        inputs[2] = side[0];
        inputs[3] = data.inputs[kSideChainBus].numChannels > 1 ? side[1] : side[0];
    }
    // The output is used only if it has at least two channels; otherwise the block is treated as a
    // flush.
    if (float** channels = channelsOf(data.outputs, data.numOutputs, 0); channels && data.outputs[0].numChannels >= 2) {
        outputs[0] = channels[0];
        outputs[1] = channels[1];
    }
    if (samples <= 0 || !outputs[0] || !outputs[1]) {
        // A flush (no samples, or nowhere to write them): the changes still count.
        applyUpTo(INT32_MAX, INT32_MAX);
    } else {
        // Defaults when the host gives no valid context: 120 BPM, position 0, stopped.
        double tempo = 120.0, position = 0.0;
        bool playing = false;
        if (const ProcessContext* context = data.processContext) {
            if ((context->state & ProcessContext::kTempoValid) && context->tempo > 0.0) tempo = context->tempo;
            if (context->state & ProcessContext::kProjectTimeMusicValid) position = context->projectTimeMusic;
            playing = context->state & ProcessContext::kPlaying;
        }
        IEventList* events = data.inputEvents;
        int32_t eventCount = events ? events->getEventCount() : 0, eventCursor = 0;
        // Sub-blocks end where a parameter changes next, so that each change takes effect at its own
        // sample; MIDI events inside a sub-block keep their offsets within it.
        for (int32_t pos = 0; pos < samples;) {
            applyUpTo(pos, pos);
            int32_t end = samples;
            for (const PendingQueue& q : queues_)
                if (q.next < q.points) end = std::min(end, std::max(q.nextOffset, pos + 1));
            if (events) feedEvents(events, eventCursor, eventCount, pos, end);
            if (resetPending_) {
                // Start from the values as they are: the reset applies them without ramps.
                resetPending_ = false;
                // Runs on the first sub-block after activation, after that sub-block's points have
                // been applied.
                p.reset();
            }
            p.setBypass(bypass_.load(std::memory_order_relaxed));
            // While playing, the position advances through the block. For example, at 120 BPM and
            // 48 kHz, pos 24000 adds 24000 × 120 / 2,880,000 = 1 quarter.
            double quarters = playing ? position + pos * tempo / (60.0 * sampleRate_) : position;
            // Negative positions become 0, and the position wraps every 256 quarters.
            p.setTransport(tempo, static_cast<float>(std::fmod(std::max(quarters, 0.0), 256.0)));
            const float* in[4];
            // The buffers are offset to the sub-block's start; absent inputs stay null.
            for (int k = 0; k < 4; ++k) in[k] = inputs[k] ? inputs[k] + pos : nullptr;
            float* out[2] = {outputs[0] + pos, outputs[1] + pos};
            p.process(in, 4, out, 2, end - pos);
            pos = end;
        }
        // Points past the block's end belong to its end.
        applyUpTo(INT32_MAX, INT32_MAX);
        // Tells the host the output may contain sound.
        if (data.outputs && data.numOutputs > 0) data.outputs[0].silenceFlags = 0;
    }
    // Runs after a flush too, so changes made by the plug-in still reach the host.
    reportChanges(data.outputParameterChanges);
    if (requestedProgram_.load(std::memory_order_relaxed) >= 0 || p.deferredWorkPending() ||
        p.parameterReportsPending())
        worker_->wake();
    return kResultOk;
}

void Vst3Plugin::reportChanges(IParameterChanges* out) {
    if (!out) return;
    // A program change is reported first, at offset 0.
    if (programChanged_.exchange(false)) {
        int32_t index = 0;
        if (IParamValueQueue* queue = out->addParameterData(parameters_->program().id, index))
            queue->addPoint(0, programNormalized(currentProgram_), index);
    }
    // anyChanged_ saves scanning every parameter when nothing has changed.
    if (!anyChanged_.exchange(false)) return;
    for (int i = 0; i < plugin_->getParameterCount(); ++i) {
        // exchange clears each flag, so every change is reported once.
        if (!changed_[i].exchange(false)) continue;
        const Vst3ParameterList::Entry& entry = parameters_->pluginEntry(i);
        int32_t index = 0;
        if (IParamValueQueue* queue = out->addParameterData(entry.id, index))
            queue->addPoint(0, Vst3ParameterList::toNormalized(*plugin_->getParameter(i), plugin_->getParameter(i)->value()),
                            index);
    }
}

// --- the instance's worker -----------------------------------------------------------------------

void Vst3Plugin::performWork() {
    // Shares its lock with the state capture and restore, so a program load never interleaves with
    // them.
    std::lock_guard<std::mutex> lock(stateMutex_);
    // Takes the request exactly once; -1 means no request.
    int program = requestedProgram_.exchange(-1);
    // On an out-of-range index or a failed load, currentProgram_ is left unchanged.
    if (program >= 0 && program < static_cast<int>(programs_.size()) && plugin_->loadPreset(programs_[program])) {
        currentProgram_ = program;
        programChanged_ = true;
        // Flags every parameter, because a preset may change any of them.
        hostInterface_.parametersChanged(-1);
    }
    plugin_->deliverParameterReports();
    if (plugin_->deferredWorkPending()) plugin_->performDeferredWork();
}

void Vst3Plugin::HostInterface::parametersChanged(int index) {
    int count = owner_.plugin_->getParameterCount();
    // Index −1 means every parameter; other indexes past the count are ignored.
    if (index >= count) return;
    // A change inside the editor's gesture reaches the host through the component handler already.
    if (index >= 0 && owner_.editorGestures_[index] > 0) return;
    // With index −1 the loop covers 0..count−1; otherwise it covers that one index only.
    for (int i = index < 0 ? 0 : index; i < (index < 0 ? count : index + 1); ++i) owner_.changed_[i] = true;
    owner_.anyChanged_ = true;
}

void Vst3Plugin::HostInterface::presetLoaded() {
    parametersChanged(-1);
}

// --- state ---------------------------------------------------------------------------------------

tresult Vst3Plugin::writeComponentState(IBStream* stream) {
    ControlWordGuard controlWord;
    if (!stream) return kInvalidArgument;
    if (!plugin_) return kNotInitialized;
    Vst3StateStream::State state;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        // Captured under the lock so the worker cannot load a program in the middle of the
        // capture.
        state = PluginStateRecord::capture(*stateChunk_);
    }
    return Vst3StateStream::writeAll(*stream, Vst3StateStream::encode(state)) ? kResultOk : kResultFalse;
}

tresult Vst3Plugin::setComponentStateFrom(IBStream* stream) {
    ControlWordGuard controlWord;
    if (!stream) return kInvalidArgument;
    if (!plugin_) return kNotInitialized;
    std::string bytes;
    Vst3StateStream::State state;
    // A state we cannot read is refused whole: the instance keeps what it had.
    if (!Vst3StateStream::readAll(*stream, bytes) || !Vst3StateStream::decode(bytes, state)) return kResultFalse;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        // Returning from inside the scope releases the lock on failure too.
        if (!PluginStateRecord::restore(*stateChunk_, state)) return kResultFalse;
        // The loop does not stop at a match, so among duplicate names the last one wins. With no
        // match, currentProgram_ is unchanged.
        for (std::size_t k = 0; k < programs_.size(); ++k)
            if (programs_[k].name == state.presetName) currentProgram_ = static_cast<int>(k);
    }
    // The controller is this object: it reads the restored values already; the host re-reads its
    // copies of them.
    if (handler_) handler_->restartComponent(IComponentHandler::kParamValuesChanged);
    return kResultOk;
}

tresult Vst3Plugin::setComponentState(IBStream* stream) {
    // The component's state reached this object through setState already.
    return stream ? kResultOk : kInvalidArgument;
}

tresult Vst3Plugin::setControllerState(IBStream*) {
    return kResultOk;  // the controller keeps nothing of its own
}

tresult Vst3Plugin::writeControllerState(IBStream*) {
    return kResultOk;
}

// --- IEditController -----------------------------------------------------------------------------

int32_t Vst3Plugin::getParameterCount() {
    // Before initialize, or after the plug-in is released, the host sees no parameters.
    return parameters_ ? parameters_->count() : 0;
}

tresult Vst3Plugin::getParameterInfo(int32_t index, ParameterInfo& info) {
    ControlWordGuard controlWord;
    if (!parameters_ || index < 0 || index >= parameters_->count()) return kInvalidArgument;
    parameters_->describe(*plugin_, index, info);
    return kResultOk;
}

double Vst3Plugin::programNormalized(int program) const {
    int steps = std::max(0, static_cast<int>(programs_.size()) - 1);
    // Inverse of choice. For example, with 5 programs, program 3 → 3 / 4 = 0.75, and choice(0.75,
    // 4) = ⌊3.75⌋ = 3 again.
    return steps == 0 ? 0.0 : static_cast<double>(program) / steps;
}

tresult Vst3Plugin::getParamStringByValue(ParamID id, ParamValue normalized, String128 text) {
    ControlWordGuard controlWord;
    const Vst3ParameterList::Entry* e = parameters_ ? parameters_->find(id) : nullptr;
    if (!e || !text || !std::isfinite(normalized)) return kInvalidArgument;
    normalized = std::clamp(normalized, 0.0, 1.0);
    std::string s;
    switch (e->kind) {
        case Kind::Plugin: {
            AbstractPluginParameter& p = *plugin_->getParameter(e->index);
            s = p.plainToText(Vst3ParameterList::toPlain(p, normalized));
            break;
        }
        case Kind::Bypass:
            s = normalized >= 0.5 ? "On" : "Off";
            break;
        case Kind::Program: {
            int program = Vst3ParameterList::choice(normalized, std::max(0, static_cast<int>(programs_.size()) - 1));
            // An out-of-range choice (only possible with no programs) shows empty text.
            s = program < static_cast<int>(programs_.size()) ? programs_[program].name : std::string();
            break;
        }
        case Kind::MidiController:
            s = e->index % Vst3ParameterList::kMidiControllers == kPitchBend
                    ? std::to_string(std::lround(normalized * 16383.0) - 8192)
                    : std::to_string(midiByte(normalized));
            break;
    }
    vst3text::toUtf16(s, text, 128);
    return kResultOk;
}

tresult Vst3Plugin::getParamValueByString(ParamID id, char16* text, ParamValue& normalized) {
    ControlWordGuard controlWord;
    const Vst3ParameterList::Entry* e = parameters_ ? parameters_->find(id) : nullptr;
    if (!e || !text) return kInvalidArgument;
    // Reads at most 128 UTF-16 units, the size of a String128.
    std::string s = vst3text::fromUtf16(text, 128);
    switch (e->kind) {
        case Kind::Plugin: {
            AbstractPluginParameter& p = *plugin_->getParameter(e->index);
            float plain;
            if (!p.textToPlain(s, plain)) return kResultFalse;
            normalized = Vst3ParameterList::toNormalized(p, plain);
            return kResultOk;
        }
        case Kind::Bypass:
            // Accepts exactly the two texts getParamStringByValue produces.
            if (s != "On" && s != "Off") return kResultFalse;
            normalized = s == "On" ? 1.0 : 0.0;
            return kResultOk;
        case Kind::Program:
            for (std::size_t k = 0; k < programs_.size(); ++k)
                if (programs_[k].name == s) {
                    normalized = programNormalized(static_cast<int>(k));
                    return kResultOk;
                }
            return kResultFalse;
        case Kind::MidiController:
            // Text for a MIDI controller is never parsed.
            break;
    }
    return kResultFalse;
}

ParamValue Vst3Plugin::normalizedParamToPlain(ParamID id, ParamValue normalized) {
    ControlWordGuard controlWord;
    const Vst3ParameterList::Entry* e = parameters_ ? parameters_->find(id) : nullptr;
    // Unknown identifiers pass the value through unchanged.
    if (!e) return normalized;
    switch (e->kind) {
        case Kind::Plugin:
            return Vst3ParameterList::toPlain(*plugin_->getParameter(e->index), normalized);
        case Kind::Bypass:
            return normalized >= 0.5 ? 1.0 : 0.0;
        case Kind::Program:
            // A program's plain value is its index in the program list.
            return Vst3ParameterList::choice(normalized, std::max(0, static_cast<int>(programs_.size()) - 1));
        case Kind::MidiController:
            break;
    }
    return normalized;
}

ParamValue Vst3Plugin::plainParamToNormalized(ParamID id, ParamValue plain) {
    ControlWordGuard controlWord;
    const Vst3ParameterList::Entry* e = parameters_ ? parameters_->find(id) : nullptr;
    // Unknown identifiers and non-finite input give 0.
    if (!e || !std::isfinite(plain)) return 0.0;
    switch (e->kind) {
        case Kind::Plugin:
            return Vst3ParameterList::toNormalized(*plugin_->getParameter(e->index), static_cast<float>(plain));
        case Kind::Bypass:
            return plain >= 0.5 ? 1.0 : 0.0;
        case Kind::Program:
            return programNormalized(std::clamp(static_cast<int>(std::lround(plain)), 0,
                                                std::max(0, static_cast<int>(programs_.size()) - 1)));
        case Kind::MidiController:
            break;
    }
    // MIDI controllers use the normalised value as their plain value.
    return std::clamp(plain, 0.0, 1.0);
}

ParamValue Vst3Plugin::getParamNormalized(ParamID id) {
    ControlWordGuard controlWord;
    const Vst3ParameterList::Entry* e = parameters_ ? parameters_->find(id) : nullptr;
    if (!e) return 0.0;
    switch (e->kind) {
        case Kind::Plugin: {
            AbstractPluginParameter& p = *plugin_->getParameter(e->index);
            return Vst3ParameterList::toNormalized(p, p.value());
        }
        case Kind::Bypass:
            // Reads bypass_, the same flag process passes to the plug-in.
            return bypass_ ? 1.0 : 0.0;
        case Kind::Program:
            return programNormalized(currentProgram_);
        case Kind::MidiController:
            // The value last applied or set, which starts at the controller's default.
            return midiValues_[e->index];
    }
    return 0.0;
}

tresult Vst3Plugin::setParamNormalized(ParamID id, ParamValue value) {
    ControlWordGuard controlWord;
    const Vst3ParameterList::Entry* e = parameters_ ? parameters_->find(id) : nullptr;
    if (!e || !std::isfinite(value)) return kInvalidArgument;
    switch (e->kind) {
        case Kind::MidiController:
            // Controllers reach the plug-in as MIDI through process only.
            midiValues_[e->index] = static_cast<float>(std::clamp(value, 0.0, 1.0));
            break;
        case Kind::Program:
            applyPoint(*e, value, 0);
            // Unlike process, nothing else wakes the worker on this path, so it is woken here.
            if (requestedProgram_ >= 0) worker_->wake();
            break;
        default:
            // Bypass and plug-in parameters are applied immediately, at offset 0.
            applyPoint(*e, value, 0);
    }
    return kResultOk;
}

tresult Vst3Plugin::setComponentHandler(IComponentHandler* handler) {
    // Re-setting the same handler leaves its reference count as it is.
    if (handler == handler_) return kResultOk;
    // Takes a reference on the new handler before releasing the old one.
    if (handler) handler->addRef();
    if (handler_) handler_->release();
    handler_ = handler;
    return kResultOk;
}

IPlugView* Vst3Plugin::createView(FIDString name) {
    ControlWordGuard controlWord;
    if (!plugin_ || !name || std::strcmp(name, "editor") != 0) return nullptr;
    // Kept in views_ so releasePlugin can close an editor that is still open. The view starts with
    // one reference, which goes to the host.
    auto* view = new Vst3EditorView(*this);
    views_.push_back(view);
    return view;
}

void Vst3Plugin::viewGone(Vst3EditorView* view) {
    // Removes every occurrence of the view.
    std::erase(views_, view);
}

void Vst3Plugin::editorEditBegan(int parameter) {
    if (!plugin_ || !handler_ || parameter < 0 || parameter >= plugin_->getParameterCount()) return;
    // Nested gestures are counted; while the count is above 0, parametersChanged raises no report
    // for this parameter.
    ++editorGestures_[parameter];
    handler_->beginEdit(parameters_->pluginEntry(parameter).id);
}

void Vst3Plugin::editorEditChanged(int parameter, float plain) {
    if (!plugin_ || !handler_ || parameter < 0 || parameter >= plugin_->getParameterCount() ||
        editorGestures_[parameter] <= 0)
        return;
    const Vst3ParameterList::Entry& entry = parameters_->pluginEntry(parameter);
    handler_->performEdit(entry.id, Vst3ParameterList::toNormalized(*plugin_->getParameter(parameter), plain));
}

void Vst3Plugin::editorEditEnded(int parameter) {
    // The gesture count is lowered even without a handler, so the counts stay balanced.
    if (!plugin_ || parameter < 0 || parameter >= plugin_->getParameterCount() || editorGestures_[parameter] <= 0)
        return;
    --editorGestures_[parameter];
    if (handler_) handler_->endEdit(parameters_->pluginEntry(parameter).id);
}

// --- IUnitInfo -----------------------------------------------------------------------------------

tresult Vst3Plugin::getUnitInfo(int32_t index, UnitInfo& info) {
    if (index != 0) return kInvalidArgument;
    info = {};
    info.id = kRootUnitId;
    info.parentUnitId = kNoParentUnitId;
    // −1 tells the host the unit has no program list.
    info.programListId = programs_.empty() ? -1 : kProgramListId;
    vst3text::copy("Root", info.name);
    return kResultOk;
}

int32_t Vst3Plugin::getProgramListCount() {
    return programs_.empty() ? 0 : 1;
}

tresult Vst3Plugin::getProgramListInfo(int32_t index, ProgramListInfo& info) {
    if (index != 0 || programs_.empty()) return kInvalidArgument;
    info = {};
    info.id = kProgramListId;
    info.programCount = static_cast<int32_t>(programs_.size());
    vst3text::copy("Presets", info.name);
    return kResultOk;
}

tresult Vst3Plugin::getProgramName(ProgramListID list, int32_t program, String128 name) {
    if (list != kProgramListId || program < 0 || program >= static_cast<int32_t>(programs_.size()) || !name)
        return kInvalidArgument;
    vst3text::toUtf16(programs_[program].name, name, 128);
    return kResultOk;
}

tresult Vst3Plugin::getProgramInfo(ProgramListID, int32_t, const char*, String128) {
    // No per-program attributes are offered.
    return kResultFalse;
}

tresult Vst3Plugin::getUnitByBus(int32_t, int32_t, int32_t, int32_t, UnitID& unit) {
    unit = kRootUnitId;
    return kResultOk;
}

// --- IMidiMapping --------------------------------------------------------------------------------

tresult Vst3Plugin::getMidiControllerAssignment(int32_t busIndex, int16_t channel, CtrlNumber controller,
                                                ParamID& id) {
    const Vst3ParameterList::Entry* e =
        parameters_ && busIndex == 0 ? parameters_->midiController(channel, controller) : nullptr;
    if (!e) return kResultFalse;
    id = e->id;
    return kResultTrue;
}

uint32_t Vst3Plugin::getProcessContextRequirements() {
    using R = IProcessContextRequirements;
    // Matches what process reads from the context: tempo, musical position and playing state.
    return R::kNeedProjectTimeMusic | R::kNeedBarPositionMusic | R::kNeedTempo | R::kNeedTimeSignature |
           R::kNeedTransportState;
}
