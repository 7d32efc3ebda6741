/*
 * Adapts a GenericPlugin to the CLAP plug-in interface. The host's function-pointer calls land on
 * a ClapPlugin instance, which builds the generic plug-in through a process-wide factory in init
 * and tears it down in releasePlugin. On the audio thread, process splits each block at parameter
 * events, turns note and MIDI events into MidiMessages, drains the plug-in's own parameter queue
 * and lays the host's modulation back on top before each sub-block. Changes from the plug-in, its
 * editor or a preset are flagged in per-parameter atomic arrays, and reportChanges turns them into
 * gesture and value events during process or flush. Work the audio thread must not do runs on the
 * AdapterWorker under stateMutex_, which also guards preset loads and state saves and restores;
 * the main thread then tells the host of a dirty state and renamed parameters in onMainThread.
 */
#include "host/clap/ClapPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

#include "framework/ControlWordGuard.h"
#include "host/common/PluginStateChunk.h"
#include "host/common/PluginStateRecord.h"

using Kind = ClapParameterList::Kind;

namespace {

// One factory serves the whole process, kept in a function-local static. setPluginFactory must run
// before the host creates an instance, because create refuses to build one while the factory is
// null.
ClapPlugin::PluginFactory& factorySlot() {
    static ClapPlugin::PluginFactory factory = nullptr;
    return factory;
}

// The ports: main input and side chain, main output; one note input.
constexpr uint32_t kMainPort = 0, kSideChainPort = 1;
// Audio ports and note ports are listed separately, so the note input's id 0 does not clash with
// the main input's id 0.
constexpr clap::Id kMainInputId = 0, kSideChainId = 1, kMainOutputId = 2, kNoteInputId = 0;

// No state of ours comes near this: a larger stream is damaged.
constexpr std::size_t kMaxStateBytes = 2 * std::size_t(PluginStateRecord::kMaxPart);

// Maps a CLAP velocity in 0..1 to a 7-bit MIDI value by clamping, scaling and rounding. For
// example, 0.5 gives 63.5, which lround takes to 64; -0.2 clamps to 0 and 1.3 clamps to 127.
uint8_t midiByte(double value) {
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 127.0));
}

// Copies text into a fixed char array, truncated to capacity - 1 bytes and always terminated. A
// capacity of zero writes nothing, not even the terminator.
void copyText(const std::string& text, char* to, std::size_t capacity) {
    if (capacity == 0) return;
    // When the text is cut, the loop steps the cut back over UTF-8 continuation bytes (10xxxxxx)
    // so no character is split. With capacity 4 and "Größe", n starts at 3, inside "ö", and moves
    // back to 2, leaving "Gr".
    std::size_t n = std::min(text.size(), capacity - 1);
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(to, text.data(), n);
    to[n] = '\0';
}

// Looks up a host extension by id and gives null when the host or its getExtension entry is
// missing. Callers must test each pointer before using it.
template <typename T>
const T* hostExtension(const clap::Host* host, const char* id) {
    return host && host->getExtension ? static_cast<const T*>(host->getExtension(host, id)) : nullptr;
}

}  // namespace

// Must be called before the host creates any instance, since the factory is read both in create
// and again in init.
void ClapPlugin::setPluginFactory(PluginFactory factory) {
    factorySlot() = factory;
}

ClapPlugin::PluginFactory ClapPlugin::pluginFactory() {
    return factorySlot();
}

// Gives null rather than an instance when the host is missing, its CLAP version is incompatible,
// no factory is set, or the constructor throws. The generic plug-in itself is built only later, in
// init.
ClapPlugin* ClapPlugin::create(const clap::Host* host, const clap::PluginDescriptor* descriptor) {
    if (!host || !clap::compatible(host->clapVersion) || !pluginFactory()) return nullptr;
    try {
        return new ClapPlugin(host, descriptor);
    } catch (...) {
        return nullptr;
    }
}

// The host's calls reach the instance through these; none lets an exception out.
ClapPlugin::ClapPlugin(const clap::Host* host, const clap::PluginDescriptor* descriptor) : host_(host) {
    // The table is zeroed first, so any entry not assigned below stays null.
    plugin_ = {};
    plugin_.descriptor = descriptor;
    // pluginData carries this instance so the host's calls can be routed back to it.
    plugin_.pluginData = this;
    plugin_.init = [](const clap::Plugin* p) { return from(p)->init(); };
    plugin_.destroy = [](const clap::Plugin* p) { from(p)->destroy(); };
    plugin_.activate = [](const clap::Plugin* p, double rate, uint32_t minFrames, uint32_t maxFrames) {
        return from(p)->activate(rate, minFrames, maxFrames);
    };
    plugin_.deactivate = [](const clap::Plugin* p) { from(p)->deactivate(); };
    plugin_.startProcessing = [](const clap::Plugin* p) { return from(p)->startProcessing(); };
    plugin_.stopProcessing = [](const clap::Plugin* p) { from(p)->stopProcessing(); };
    plugin_.reset = [](const clap::Plugin* p) { from(p)->reset(); };
    plugin_.process = [](const clap::Plugin* p, const clap::Process* process) {
        // A null process block is answered with an error instead of being passed on.
        return process ? from(p)->process(*process) : clap::kProcessError;
    };
    // A null extension id answers null before extension compares it with strcmp.
    plugin_.getExtension = [](const clap::Plugin* p, const char* id) { return id ? from(p)->extension(id) : nullptr; };
    plugin_.onMainThread = [](const clap::Plugin* p) { from(p)->onMainThread(); };
}

// The destructor runs releasePlugin under the control-word guard, so teardown follows the same
// order whether init failed or the host destroyed the instance.
ClapPlugin::~ClapPlugin() {
    ControlWordGuard controlWord;
    releasePlugin();
}

// --- lifetime ------------------------------------------------------------------------------------

bool ClapPlugin::init() {
    ControlWordGuard controlWord;
    // A second init returns true and leaves the instance unchanged.
    if (generic_) return true;
    // askForFlush compares the calling thread with this id to decide whether the host can be told
    // at once.
    mainThread_ = std::this_thread::get_id();
    hostParams_ = hostExtension<clap::HostParams>(host_, clap::kExtParams);
    hostState_ = hostExtension<clap::HostState>(host_, clap::kExtState);
    hostPresetLoad_ = hostExtension<clap::HostPresetLoad>(host_, clap::kExtPresetLoad);
    // Falls back to the compat id of the preset-load extension when the host does not offer the
    // other one.
    if (!hostPresetLoad_) hostPresetLoad_ = hostExtension<clap::HostPresetLoad>(host_, clap::kExtPresetLoadCompat);
    try {
        generic_ = pluginFactory()();
        // stateChunk_ and the parameter list both refer to the generic plug-in, so they are built
        // after it and released before it.
        stateChunk_ = std::make_unique<PluginStateChunk>(*generic_);
        // Until activate sets the host's rate, the plug-in gets sampleRate_'s initial value.
        generic_->setSampleRate(static_cast<float>(sampleRate_));
        parameters_ = std::make_unique<ClapParameterList>(*generic_);
        std::size_t count = static_cast<std::size_t>(generic_->getParameterCount());
        // Each per-parameter array is sized by the count read here, while later loops index them
        // by getParameterCount, so that count has to stay as it was at init.
        changed_ = std::make_unique<std::atomic<bool>[]>(count);
        toldNames_ = std::make_unique<std::atomic<const std::string*>[]>(count);
        // Every parameter starts as told under its current name, so namesChanged finds nothing
        // until a name's address moves.
        for (std::size_t i = 0; i < count; ++i) toldNames_[i] = &generic_->getParameter(static_cast<int>(i))->name();
        gestureBegan_ = std::make_unique<std::atomic<bool>[]>(count);
        gestureEnded_ = std::make_unique<std::atomic<bool>[]>(count);
        // modulation_ holds the host's modulation amount for each parameter; an amount of zero
        // means the parameter is unmodulated.
        modulation_.assign(count, 0.0);
        modulated_.reserve(count);
        // From here on, the plug-in's reports reach HostInterface, which writes the flag arrays
        // above, so those arrays must already exist.
        generic_->setAdapter(&hostInterface_);
        // The worker runs performWork, which takes stateMutex_ and calls into generic_.
        worker_ = std::make_unique<AdapterWorker>([this] { performWork(); });
        editor_ = std::make_unique<ClapEditor>(host_, *generic_, editorEdits_);
    } catch (...) {
        // Undoes whatever the try block built so far. generic_ ends up null, so a later init can
        // try again.
        releasePlugin();
        return false;
    }
    return true;
}

// destroy is the host's last call on the instance; the destructor performs the teardown.
void ClapPlugin::destroy() {
    delete this;
}

void ClapPlugin::releasePlugin() {
    // An editor the host left open would outlive the plug-in it edits.
    editor_.reset();
    worker_.reset();  // no preset load or report runs after this
    // Detaching the adapter stops the plug-in from calling into HostInterface while it is being
    // torn down.
    if (generic_) generic_->setAdapter(nullptr);
    stateChunk_.reset();
    parameters_.reset();
    // generic_ goes last, because stateChunk_ and the parameter list refer to it.
    generic_.reset();
}

// The frame bounds go unused: process handles whatever framesCount arrives, cut into sub-blocks.
bool ClapPlugin::activate(double sampleRate, uint32_t, uint32_t) {
    ControlWordGuard controlWord;
    // A rate that is zero, negative, NaN or infinite is refused, and active_ is left as it was.
    if (!generic_ || !(sampleRate > 0.0) || !std::isfinite(sampleRate)) return false;
    sampleRate_ = sampleRate;
    generic_->setSampleRate(static_cast<float>(sampleRate_));
    // The first block takes the values as they are, without ramps or glides.
    resetPending_ = true;
    // process and startProcessing both check this flag; deactivate clears it.
    active_ = true;
    return true;
}

void ClapPlugin::deactivate() {
    active_ = false;
}

// Processing may start only between activate and deactivate.
bool ClapPlugin::startProcessing() {
    return active_;
}

// Nothing needs undoing here, since active_ alone gates process.
void ClapPlugin::stopProcessing() {}

// The reset itself happens in the next process call, on the audio thread.
void ClapPlugin::reset() {
    resetPending_ = true;
}

// The tables are function-local statics shared by every instance; each entry finds its own
// instance through the plugin pointer the host passes. Null out-pointers are answered false before
// the instance is reached.
const void* ClapPlugin::extension(const char* id) {
    static const clap::PluginAudioPorts audioPorts{
        [](const clap::Plugin* p, bool isInput) { return from(p)->audioPortCount(isInput); },
        [](const clap::Plugin* p, uint32_t index, bool isInput, clap::AudioPortInfo* info) {
            return info && from(p)->audioPortInfo(index, isInput, *info);
        }};
    static const clap::PluginNotePorts notePorts{
        [](const clap::Plugin* p, bool isInput) { return from(p)->notePortCount(isInput); },
        [](const clap::Plugin* p, uint32_t index, bool isInput, clap::NotePortInfo* info) {
            return info && from(p)->notePortInfo(index, isInput, *info);
        }};
    static const clap::PluginParams params{
        [](const clap::Plugin* p) {
            const ClapParameterList* list = from(p)->parameters();
            return list ? static_cast<uint32_t>(list->count()) : 0u;
        },
        [](const clap::Plugin* p, uint32_t index, clap::ParamInfo* info) {
            return info && from(p)->parameterInfo(index, *info);
        },
        [](const clap::Plugin* p, clap::Id id, double* value) { return value && from(p)->parameterValue(id, *value); },
        [](const clap::Plugin* p, clap::Id id, double value, char* text, uint32_t capacity) {
            return text && capacity > 0 && from(p)->valueToText(id, value, text, capacity);
        },
        [](const clap::Plugin* p, clap::Id id, const char* text, double* value) {
            return text && value && from(p)->textToValue(id, text, *value);
        },
        [](const clap::Plugin* p, const clap::InputEvents* in, const clap::OutputEvents* out) {
            from(p)->flush(in, out);
        }};
    static const clap::PluginState state{
        [](const clap::Plugin* p, const clap::OutputStream* stream) { return stream && from(p)->saveState(*stream); },
        [](const clap::Plugin* p, const clap::InputStream* stream) { return stream && from(p)->loadState(*stream); }};
    // Reports no latency at all.
    static const clap::PluginLatency latency{[](const clap::Plugin*) { return 0u; }};
    // Timer and fd callbacks go to the editor when one exists and are dropped otherwise.
    static const clap::PluginTimerSupport timers{[](const clap::Plugin* p, clap::Id timer) {
        if (ClapEditor* e = from(p)->editor()) e->onTimer(timer);
    }};
    static const clap::PluginPosixFdSupport fds{[](const clap::Plugin* p, int fd, uint32_t flags) {
        if (ClapEditor* e = from(p)->editor()) e->onFd(fd, flags);
    }};
    static const clap::PluginPresetLoad presetLoad{
        [](const clap::Plugin* p, uint32_t kind, const char* location, const char* loadKey) {
            return from(p)->loadPresetFrom(kind, location, loadKey);
        }};
    static const clap::PluginTail tailExtension{[](const clap::Plugin* p) { return from(p)->tail(); }};

    // Ids are compared as strings; an id that matches none of them gives null, which tells the
    // host the extension is absent.
    if (!std::strcmp(id, clap::kExtAudioPorts)) return &audioPorts;
    if (!std::strcmp(id, clap::kExtNotePorts)) return &notePorts;
    if (!std::strcmp(id, clap::kExtParams)) return &params;
    if (!std::strcmp(id, clap::kExtState)) return &state;
    if (!std::strcmp(id, clap::kExtLatency)) return &latency;
    if (!std::strcmp(id, clap::kExtTail)) return &tailExtension;
    // Both preset-load ids share one table.
    if (!std::strcmp(id, clap::kExtPresetLoad) || !std::strcmp(id, clap::kExtPresetLoadCompat)) return &presetLoad;
    if (!std::strcmp(id, clap::kExtGui)) return gui();
    if (!std::strcmp(id, clap::kExtTimerSupport)) return &timers;
    if (!std::strcmp(id, clap::kExtPosixFdSupport)) return &fds;
    return nullptr;
}

// One table serves all instances; each entry looks up the calling instance's editor.
const clap::PluginGui* ClapPlugin::gui() {
    // Every call reaches the instance's editor; before init, or after a failed one, there is none.
    static const clap::PluginGui made{
        [](const clap::Plugin*, const char* api, bool floating) { return ClapEditor::apiSupported(api, floating); },
        [](const clap::Plugin*, const char** api, bool* floating) {
            // Prefers an embedded X11 window rather than a floating one.
            if (!api || !floating) return false;
            *api = clap::kWindowApiX11;
            *floating = false;
            return true;
        },
        [](const clap::Plugin* p, const char* api, bool floating) {
            ClapEditor* e = from(p)->editor();
            return e && e->create(api, floating);
        },
        [](const clap::Plugin* p) {
            if (ClapEditor* e = from(p)->editor()) e->destroy();
        },
        [](const clap::Plugin* p, double scale) {
            ClapEditor* e = from(p)->editor();
            return e && e->setScale(scale);
        },
        [](const clap::Plugin* p, uint32_t* width, uint32_t* height) {
            ClapEditor* e = from(p)->editor();
            return e && width && height && e->getSize(*width, *height);
        },
        [](const clap::Plugin*) { return false; },
        [](const clap::Plugin*, clap::GuiResizeHints* hints) {
            // The hints are filled with false flags and zero ratios, in line with the entry above
            // that answers false.
            if (!hints) return false;
            *hints = {false, false, false, 0, 0};
            return true;
        },
        [](const clap::Plugin* p, uint32_t* width, uint32_t* height) {
            ClapEditor* e = from(p)->editor();
            return e && width && height && e->adjustSize(*width, *height);
        },
        [](const clap::Plugin* p, uint32_t width, uint32_t height) {
            ClapEditor* e = from(p)->editor();
            return e && e->setSize(width, height);
        },
        [](const clap::Plugin* p, const clap::Window* window) {
            ClapEditor* e = from(p)->editor();
            // setParent needs a window; a null window answers false.
            return e && window && e->setParent(*window);
        },
        [](const clap::Plugin*, const clap::Window*) { return false; },  // no floating window
        [](const clap::Plugin*, const char*) {},
        [](const clap::Plugin* p) {
            ClapEditor* e = from(p)->editor();
            return e && e->show();
        },
        [](const clap::Plugin* p) {
            ClapEditor* e = from(p)->editor();
            return e && e->hide();
        }};
    return &made;
}

// Runs on the host's main thread after a requestCallback from askForFlush or performWork. It marks
// the state dirty once per pending request and then tells the host of any renamed parameters.
void ClapPlugin::onMainThread() {
    ControlWordGuard controlWord;
    if (dirtyPending_.exchange(false) && hostState_ && hostState_->markDirty) hostState_->markDirty(host_);
    tellNewNames();
}

// Parameters switch between names of their own (the channel mode renames the delays' parameters);
// a parameter's name is one of two strings, so a changed address is a changed name.
bool ClapPlugin::namesChanged() const {
    // Reads through generic_ without a null check, so callers test generic_ first.
    for (int i = 0; i < generic_->getParameterCount(); ++i)
        if (&generic_->getParameter(i)->name() != toldNames_[i].load(std::memory_order_relaxed)) return true;
    return false;
}

// Runs only on the main thread, both from onMainThread and from askForFlush, loadState and the
// worker's callback path.
void ClapPlugin::tellNewNames() {
    if (!generic_) return;
    namesAsked_ = false;  // from here on the audio thread looks again
    if (!namesChanged()) return;
    for (int i = 0; i < generic_->getParameterCount(); ++i)
        toldNames_[i].store(&generic_->getParameter(i)->name(), std::memory_order_relaxed);
    // kParamRescanInfo asks the host to re-read parameter info such as names, not their values.
    if (hostParams_ && hostParams_->rescan) hostParams_->rescan(host_, clap::kParamRescanInfo);
}

uint32_t ClapPlugin::tail() const {
    // The echoes of a delay with feedback may never end: a plug-in without a tail of its own asks
    // to be processed for ever.
    int samples = generic_ ? generic_->getTailLength() : -1;
    // A negative length becomes infinite; any other length is capped at kTailInfinite. For
    // example, -1 gives kTailInfinite and 48000 gives 48000.
    return samples < 0 ? clap::kTailInfinite : std::min<uint32_t>(static_cast<uint32_t>(samples), clap::kTailInfinite);
}

// --- ports ---------------------------------------------------------------------------------------

uint32_t ClapPlugin::audioPortCount(bool isInput) const {
    // Two stereo inputs, the main input and the side chain, and one stereo output.
    return isInput ? 2 : 1;
}

bool ClapPlugin::audioPortInfo(uint32_t index, bool isInput, clap::AudioPortInfo& info) const {
    if (index >= audioPortCount(isInput)) return false;
    info = {};
    bool sideChain = isInput && index == kSideChainPort;
    // Input 0 gets kMainInputId, input 1 gets kSideChainId, and the single output gets
    // kMainOutputId.
    info.id = !isInput ? kMainOutputId : sideChain ? kSideChainId : kMainInputId;
    copyText(sideChain ? "Side Chain" : isInput ? "Input" : "Output", info.name, sizeof info.name);
    // Only the side chain lacks the main flag.
    info.flags = sideChain ? 0u : uint32_t{clap::kAudioPortIsMain};
    info.channelCount = 2;
    info.portType = clap::kPortStereo;
    // The main ports may share buffers: the plug-in reads its input before it writes.
    info.inPlacePair = sideChain ? clap::kInvalidId : isInput ? kMainOutputId : kMainInputId;
    return true;
}

uint32_t ClapPlugin::notePortCount(bool isInput) const {
    return isInput ? 1 : 0;
}

bool ClapPlugin::notePortInfo(uint32_t index, bool isInput, clap::NotePortInfo& info) const {
    // One note input and no note output.
    if (index >= notePortCount(isInput)) return false;
    info = {};
    info.id = kNoteInputId;
    // Both dialects are accepted; handleEvent turns CLAP notes into MIDI messages as well.
    info.supportedDialects = clap::kNoteDialectMidi | clap::kNoteDialectClap;
    info.preferredDialect = clap::kNoteDialectMidi;
    copyText("MIDI Input", info.name, sizeof info.name);
    return true;
}

// --- processing ----------------------------------------------------------------------------------

void ClapPlugin::applyValue(const ClapParameterList::Entry& entry, double value) {
    // NaN and infinite values are dropped.
    if (!std::isfinite(value)) return;
    if (entry.kind == Kind::Bypass) {
        // Bypass is not a plug-in parameter. It is kept in bypass_ and handed to setBypass on each
        // sub-block, so 0.5 and above means on.
        bypass_ = value >= 0.5;
        return;
    }
    AbstractPluginParameter& p = *generic_->getParameter(entry.index);
    // toPlain converts the host's value into the parameter's plain range.
    float plain = ClapParameterList::toPlain(p, value);
    // A value the parameter holds already changes nothing: hosts send back what they read.
    if (plain != p.value()) p.setValue(plain, FromHost);
}

void ClapPlugin::applyModulation(const ClapParameterList::Entry& entry, double amount) {
    // Only plug-in parameters flagged modulatable take modulation; modulation aimed at bypass, or
    // any other parameter, is dropped.
    if (entry.kind != Kind::Plugin || !(entry.flags & clap::kParamIsModulatable) || !std::isfinite(amount)) return;
    double& current = modulation_[static_cast<std::size_t>(entry.index)];
    // modulated_ lists exactly the indices with a non-zero amount. A change from 0 to non-zero
    // adds the index, a change back to 0 removes it, and a change between two non-zero amounts
    // leaves the list alone.
    if (current == 0.0 && amount != 0.0) {
        modulated_.push_back(entry.index);  // capacity reserved at init
    } else if (current != 0.0 && amount == 0.0) {
        modulated_.erase(std::find(modulated_.begin(), modulated_.end(), entry.index));
    }
    current = amount;
    AbstractPluginParameter& p = *generic_->getParameter(entry.index);
    // The engine gets the parameter's own value in the host's domain plus the amount, converted
    // back to plain. setValue is not called, so the stored value stays unmodulated.
    p.applyToEngine(ClapParameterList::toPlain(p, ClapParameterList::toHost(p, p.value()) + amount));
}

// The host's modulation lies on top of the parameter's value, never in it: the value the engine
// takes from the plug-in's own queue is the unmodulated one, so each modulated parameter's engine
// value is put back after the queue was drained.
void ClapPlugin::reapplyModulation() {
    // Visits only the indices with a non-zero amount and applies their amounts from modulation_.
    for (int index : modulated_) {
        AbstractPluginParameter& p = *generic_->getParameter(index);
        double amount = modulation_[static_cast<std::size_t>(index)];
        p.applyToEngine(ClapParameterList::toPlain(p, ClapParameterList::toHost(p, p.value()) + amount));
    }
}

void ClapPlugin::handleEvent(const clap::EventHeader& event, uint32_t blockStart) {
    // Events from other event spaces are ignored.
    if (event.spaceId != clap::kCoreEventSpace) return;
    MidiMessage m;
    // The offset is relative to blockStart, and an earlier event clamps to 0. With blockStart 100,
    // an event at time 130 gets offset 30 and one at time 90 gets offset 0.
    m.offset = static_cast<int>(event.time > blockStart ? event.time - blockStart : 0);
    switch (event.type) {
        case clap::kEventParamValue:
        case clap::kEventParamMod: {
            // Each size check keeps the cast below from reading past an event shorter than its
            // type requires.
            if (event.size < sizeof(clap::EventParam)) return;
            const auto& e = reinterpret_cast<const clap::EventParam&>(event);
            // Ids not in the parameter list are dropped.
            const ClapParameterList::Entry* entry = parameters_->find(e.paramId);
            if (!entry) return;
            // Parameter events return here, so only notes and MIDI reach receiveMidi.
            if (event.type == clap::kEventParamValue) {
                applyValue(*entry, e.value);
            } else {
                applyModulation(*entry, e.value);
            }
            return;
        }
        case clap::kEventNoteOn:
        case clap::kEventNoteOff: {
            if (event.size < sizeof(clap::EventNote)) return;
            const auto& e = reinterpret_cast<const clap::EventNote&>(event);
            // A note for every key or channel (-1) is no note of MIDI's.
            if (e.key < 0 || e.key > 127 || e.channel < 0 || e.channel > 15) return;
            bool on = event.type == clap::kEventNoteOn;
            // The status is 0x90 for on and 0x80 for off, ORed with the channel; a note-on on
            // channel 3 gives 0x93.
            m.status = static_cast<uint8_t>((on ? 0x90 : 0x80) | e.channel);
            m.data1 = static_cast<uint8_t>(e.key);
            // A note-on of velocity 0 would read as a note-off.
            m.data2 = on ? std::max<uint8_t>(1, midiByte(e.velocity)) : midiByte(e.velocity);
            break;
        }
        case clap::kEventMidi: {
            if (event.size < sizeof(clap::EventMidi)) return;
            const auto& e = reinterpret_cast<const clap::EventMidi&>(event);
            // Only MIDI on port 0 whose first byte is a status byte (high bit set) gets through;
            // the two data bytes are masked to 7 bits.
            if (e.portIndex != 0 || !(e.data[0] & 0x80)) return;
            m.status = e.data[0];
            m.data1 = e.data[1] & 0x7F;
            m.data2 = e.data[2] & 0x7F;
            break;
        }
        default:
            return;
    }
    generic_->receiveMidi(m);
}

clap::ProcessStatus ClapPlugin::process(const clap::Process& data) {
    ControlWordGuard controlWord;
    // Refused before a successful init and outside activate/deactivate.
    if (!generic_ || !active_) return clap::kProcessError;
    GenericPlugin& p = *generic_;
    GenericPlugin::AudioThreadScope audioThread(p);

    const uint32_t samples = data.framesCount;
    // Inputs 0 and 1 are the main left and right, inputs 2 and 3 the side chain's.
    const float* inputs[4] = {};
    float* outputs[2] = {};
    // A port the host left without buffers (or without channels) reads as silence.
    auto channelsOf = [](const clap::AudioBuffer* ports, uint32_t count, uint32_t port) -> float** {
        if (!ports || port >= count || ports[port].channelCount == 0) return nullptr;
        return ports[port].data32;
    };
    if (float** channels = channelsOf(data.audioInputs, data.audioInputsCount, kMainPort)) {
        inputs[0] = channels[0];
        // A mono port feeds both channels from its single buffer.
        inputs[1] = data.audioInputs[kMainPort].channelCount > 1 ? channels[1] : channels[0];
    }
    if (float** side = channelsOf(data.audioInputs, data.audioInputsCount, kSideChainPort)) {
        inputs[2] = side[0];
        inputs[3] = data.audioInputs[kSideChainPort].channelCount > 1 ? side[1] : side[0];
    }
    // The output needs at least two channels; with fewer, the block handles events only.
    if (float** channels = channelsOf(data.audioOutputs, data.audioOutputsCount, 0);
        channels && data.audioOutputs[0].channelCount >= 2) {
        outputs[0] = channels[0];
        outputs[1] = channels[1];
    }

    const clap::InputEvents* in = data.inEvents;
    // A missing list, or a list without size or get, counts as no events. next carries the event
    // index across sub-blocks.
    uint32_t eventCount = in && in->size && in->get ? in->size(in) : 0, next = 0;
    if (samples == 0 || !outputs[0] || !outputs[1]) {
        // Nowhere to write: the events still count.
        for (; next < eventCount; ++next)
            if (const clap::EventHeader* e = in->get(in, next)) handleEvent(*e, 0);
    } else {
        // Without transport data the block plays at 120 BPM from position 0, stopped.
        double tempo = 120.0, position = 0.0;
        bool playing = false;
        if (const clap::EventTransport* t = data.transport) {
            if ((t->flags & clap::kTransportHasTempo) && t->tempo > 0.0 && std::isfinite(t->tempo)) tempo = t->tempo;
            if (t->flags & clap::kTransportHasBeatsTimeline)
                position = static_cast<double>(t->songPosBeats) / static_cast<double>(clap::kBeatTimeFactor);
            playing = t->flags & clap::kTransportIsPlaying;
        }
        // Sub-blocks end where a parameter changes next, so that each change takes effect at its own
        // sample; notes and MIDI inside a sub-block keep their offsets within it. Hosts send events
        // in time order; one out of order counts at the start of the sub-block it is met in.
        for (uint32_t pos = 0; pos < samples;) {
            uint32_t end = samples;
            for (; next < eventCount; ++next) {
                const clap::EventHeader* e = in->get(in, next);
                if (!e) continue;
                bool parameter = e->type == clap::kEventParamValue || e->type == clap::kEventParamMod;
                // A core parameter event later than pos ends the sub-block. The loop breaks
                // without advancing next, so that event is handled first in the following
                // sub-block, whose pos equals its time. With 512 samples, a note at 10 and a
                // parameter at 100, the first sub-block covers 0..100 with the note at offset 10,
                // and the second covers 100..512.
                if (parameter && e->spaceId == clap::kCoreEventSpace && e->time > pos) {
                    // A parameter event past the block's end still ends the sub-block at the
                    // block's end.
                    end = std::min(e->time, samples);
                    break;
                }
                handleEvent(*e, pos);
            }
            // The plug-in's queue is drained here rather than inside process, so that the host's
            // modulation can go back on top of what it applied.
            if (p.updateDepth() == 0) p.applyParameterChanges();
            // Runs on every sub-block, since the drain above may have put unmodulated values into
            // the engine.
            reapplyModulation();
            if (resetPending_) {
                // Start from the values as they are: the reset applies them without ramps.
                resetPending_ = false;
                p.reset();
                // After the reset, the modulation goes back on top once more.
                reapplyModulation();
            }
            p.setBypass(bypass_.load(std::memory_order_relaxed));
            // While playing, each sub-block's position advances by its start in quarters. At 120
            // BPM and 48000 Hz, pos 480 adds 480 × 120 / 2880000 = 0.02.
            double quarters = playing ? position + pos * tempo / (60.0 * sampleRate_) : position;
            // Negative positions clamp to 0, and the position wraps every 256 quarters.
            p.setTransport(tempo, static_cast<float>(std::fmod(std::max(quarters, 0.0), 256.0)));
            const float* blockIn[4];
            // Every buffer pointer is moved to the sub-block's first sample; an absent input stays
            // null.
            for (int k = 0; k < 4; ++k) blockIn[k] = inputs[k] ? inputs[k] + pos : nullptr;
            float* blockOut[2] = {outputs[0] + pos, outputs[1] + pos};
            p.process(blockIn, 4, blockOut, 2, static_cast<int>(end - pos));
            pos = end;
        }
        // Events past the block's end belong to its end.
        for (; next < eventCount; ++next)
            if (const clap::EventHeader* e = in->get(in, next)) handleEvent(*e, samples);
        // A zero mask tells the host that no output channel is constant.
        data.audioOutputs[0].constantMask = 0;
    }
    // Runs even when the block had no audio to write.
    reportChanges(data.outEvents);
    // A host's change of the channel mode renamed parameters: the host hears of it on its main
    // thread, by way of the worker.
    if (!namesPending_.load(std::memory_order_relaxed) && !namesAsked_.load(std::memory_order_relaxed) &&
        namesChanged())
        namesPending_ = true;
    // The worker delivers reports, performs deferred work and asks for the main-thread callback
    // off the audio thread.
    if (p.deferredWorkPending() || p.parameterReportsPending() || namesPending_.load(std::memory_order_relaxed))
        worker_->wake();
    return clap::kProcessContinue;
}

// The host's parameter flush outside processing: events are applied at offset 0, no audio runs,
// and pending changes are reported.
void ClapPlugin::flush(const clap::InputEvents* in, const clap::OutputEvents* out) {
    ControlWordGuard controlWord;
    if (!generic_) return;
    GenericPlugin::AudioThreadScope audioThread(*generic_);
    uint32_t count = in && in->size && in->get ? in->size(in) : 0;
    for (uint32_t i = 0; i < count; ++i)
        if (const clap::EventHeader* e = in->get(in, i)) handleEvent(*e, 0);
    // The values reach the engine with the next block; an inactive plug-in has none to take them.
    reportChanges(out);
    if (generic_->deferredWorkPending() || generic_->parameterReportsPending()) worker_->wake();
}

void ClapPlugin::reportChanges(const clap::OutputEvents* out) {
    // anyChanged_ is cleared before the flags are read, so a flag set during the loop sets it
    // again and is not lost.
    if (!out || !out->tryPush || !anyChanged_.exchange(false)) return;
    // An event the host's list cannot take waits, with what follows it, for the next call.
    bool full = false;
    // Once one push fails, every later push is refused without calling tryPush, so an event that
    // has to wait is never overtaken by a later one.
    auto push = [&](const clap::EventHeader& e) {
        if (!full && !out->tryPush(out, &e)) full = true;
        return !full;
    };
    for (int i = 0; i < generic_->getParameterCount(); ++i) {
        // Each flag is taken and cleared; a flag whose event cannot be sent is set back.
        bool began = gestureBegan_[i].exchange(false), changed = changed_[i].exchange(false),
             ended = gestureEnded_[i].exchange(false);
        if (!began && !changed && !ended) continue;
        const ClapParameterList::Entry& entry = parameters_->pluginEntry(i);
        clap::EventParamGesture gesture{};
        // The header holds size, time 0, the core space, the type and no flags.
        gesture.header = {sizeof gesture, 0, clap::kCoreEventSpace, clap::kEventParamGestureBegin, 0};
        gesture.paramId = entry.id;
        if (began && !push(gesture.header)) gestureBegan_[i] = true;
        if (changed) {
            AbstractPluginParameter& p = *generic_->getParameter(i);
            clap::EventParam e{};
            e.header = {sizeof(clap::EventParam), 0, clap::kCoreEventSpace, clap::kEventParamValue, 0};
            e.paramId = entry.id;
            // The -1 fields mark the value as applying to the parameter as a whole, not to a note,
            // port, channel or key.
            e.noteId = -1;
            e.portIndex = -1;
            e.channel = -1;
            e.key = -1;
            // The value is sent in the host's domain, the same one parameterValue answers in.
            e.value = ClapParameterList::toHost(p, p.value());
            if (!push(e.header)) changed_[i] = true;
        }
        gesture.header.type = clap::kEventParamGestureEnd;
        if (ended && !push(gesture.header)) gestureEnded_[i] = true;
        // A full list leaves anyChanged_ set, so the next call retries what waited.
        if (full) anyChanged_ = true;
    }
}

// --- the instance's worker -----------------------------------------------------------------------

void ClapPlugin::performWork() {
    // stateMutex_ keeps this work from overlapping a preset load or a state save or restore.
    std::lock_guard<std::mutex> lock(stateMutex_);
    generic_->deliverParameterReports();
    if (generic_->deferredWorkPending()) generic_->performDeferredWork();
    // The names flag raised in process is consumed here.
    if (namesPending_.exchange(false)) {
        namesAsked_ = true;  // until the main thread told the host
        // The callback leads to onMainThread, which tells the host the new names and clears
        // namesAsked_.
        if (host_->requestCallback) host_->requestCallback(host_);
    }
}

// Called by the plug-in through its adapter. A negative index marks every parameter and an index
// at or past the count is ignored, so index 3 marks only parameter 3 and -1 marks all of them.
void ClapPlugin::HostInterface::parametersChanged(int index) {
    ClapPlugin& o = owner_;
    if (o.restoring_) return;  // the host reads back the state it loads
    int count = o.generic_->getParameterCount();
    if (index >= count) return;
    for (int i = index < 0 ? 0 : index; i < (index < 0 ? count : index + 1); ++i) o.changed_[i] = true;
    o.anyChanged_ = true;
    o.askForFlush();
}

// After a preset, every parameter is reported.
void ClapPlugin::HostInterface::presetLoaded() {
    parametersChanged(-1);
}

// Flags one parameter for reportChanges; out-of-range parameters, or a call before init, change
// nothing.
void ClapPlugin::EditorEdits::mark(std::unique_ptr<std::atomic<bool>[]>& flags, int parameter) {
    if (!owner_.generic_ || parameter < 0 || parameter >= owner_.generic_->getParameterCount()) return;
    flags[parameter] = true;
    owner_.anyChanged_ = true;
    owner_.askForFlush();
}

void ClapPlugin::EditorEdits::editBegan(int parameter) {
    mark(owner_.gestureBegan_, parameter);
}

void ClapPlugin::EditorEdits::editChanged(int parameter, float) {
    mark(owner_.changed_, parameter);
}

void ClapPlugin::EditorEdits::editEnded(int parameter) {
    mark(owner_.gestureEnded_, parameter);
}

void ClapPlugin::askForFlush() {
    // Never on the audio thread: the plug-in reports its changes there through the worker.
    if (hostParams_ && hostParams_->requestFlush) hostParams_->requestFlush(host_);
    // The host hears that its saved state is out of date on its main thread: at once when this is
    // it (the editor, undo), else from the callback asked for (some hosts never make it).
    if (std::this_thread::get_id() == mainThread_) {
        // On the main thread, the renamed parameters are told at once as well.
        if (hostState_ && hostState_->markDirty) hostState_->markDirty(host_);
        tellNewNames();
        return;
    }
    // onMainThread consumes this flag and marks the state dirty.
    dirtyPending_ = true;
    if (host_->requestCallback) host_->requestCallback(host_);
}

// --- parameters ----------------------------------------------------------------------------------

bool ClapPlugin::parameterInfo(uint32_t index, clap::ParamInfo& info) {
    ControlWordGuard controlWord;
    // Index 0..count-1 is valid, and describe fills in the entry at that index.
    if (!parameters_ || index >= static_cast<uint32_t>(parameters_->count())) return false;
    parameters_->describe(*generic_, static_cast<int>(index), info);
    return true;
}

bool ClapPlugin::parameterValue(clap::Id id, double& value) {
    ControlWordGuard controlWord;
    const ClapParameterList::Entry* e = parameters_ ? parameters_->find(id) : nullptr;
    if (!e) return false;
    if (e->kind == Kind::Bypass) {
        // Bypass reads as exactly 1 or 0.
        value = bypass_ ? 1.0 : 0.0;
    } else {
        AbstractPluginParameter& p = *generic_->getParameter(e->index);
        value = ClapParameterList::toHost(p, p.value());
    }
    return true;
}

bool ClapPlugin::valueToText(clap::Id id, double value, char* text, uint32_t capacity) {
    ControlWordGuard controlWord;
    const ClapParameterList::Entry* e = parameters_ ? parameters_->find(id) : nullptr;
    if (!e || !std::isfinite(value)) return false;
    if (e->kind == Kind::Bypass) {
        // Bypass shows "On" from 0.5 up and "Off" below.
        copyText(value >= 0.5 ? "On" : "Off", text, capacity);
    } else {
        AbstractPluginParameter& p = *generic_->getParameter(e->index);
        copyText(p.plainToText(ClapParameterList::toPlain(p, value)), text, capacity);
    }
    return true;
}

bool ClapPlugin::textToValue(clap::Id id, const char* text, double& value) {
    ControlWordGuard controlWord;
    const ClapParameterList::Entry* e = parameters_ ? parameters_->find(id) : nullptr;
    if (!e) return false;
    // The extension entry has already refused a null text.
    std::string s(text);
    if (e->kind == Kind::Bypass) {
        // Only the exact strings "On" and "Off" are accepted, so "on" fails.
        if (s != "On" && s != "Off") return false;
        value = s == "On" ? 1.0 : 0.0;
        return true;
    }
    AbstractPluginParameter& p = *generic_->getParameter(e->index);
    float plain;
    // Text that the parameter cannot parse fails without touching value.
    if (!p.textToPlain(s, plain)) return false;
    value = ClapParameterList::toHost(p, plain);
    return true;
}

// --- presets -------------------------------------------------------------------------------------

bool ClapPlugin::loadPresetFrom(uint32_t kind, const char* location, const char* loadKey) {
    ControlWordGuard controlWord;
    // Only presets given as a file location are accepted.
    if (!generic_ || kind != clap::kPresetLocationFile || !location) return false;
    std::error_code error;
    const std::filesystem::path file(location);
    bool loaded = false;
    // A missing path, or one that is not a regular file, leaves loaded false; the error code
    // carries the filesystem failure.
    if (std::filesystem::is_regular_file(file, error)) {
        std::lock_guard<std::mutex> lock(stateMutex_);
        // The preset's name is the file's stem, so "Warm.preset" gives "Warm".
        loaded = generic_->loadPreset({file.stem().string(), file.string()});
    }
    // The plug-in reported the new values to the host as it loaded them (presetLoaded).
    if (loaded && hostPresetLoad_ && hostPresetLoad_->loaded) {
        hostPresetLoad_->loaded(host_, kind, location, loadKey);
    } else if (!loaded && hostPresetLoad_ && hostPresetLoad_->onError) {
        // error.value() is zero when the file exists but loadPreset refused it.
        hostPresetLoad_->onError(host_, kind, location, loadKey, error.value(), "the preset file could not be loaded");
    }
    return loaded;
}

// --- state ---------------------------------------------------------------------------------------

bool ClapPlugin::saveState(const clap::OutputStream& stream) {
    ControlWordGuard controlWord;
    if (!generic_ || !stream.write) return false;
    std::string bytes;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        // Captured and encoded under stateMutex_, so the worker cannot change the plug-in
        // mid-capture.
        bytes = PluginStateRecord::encode(kStateTag, PluginStateRecord::capture(*stateChunk_));
    }
    // A partial write continues from where it stopped; a zero or negative result fails the save.
    for (std::size_t pos = 0; pos < bytes.size();) {
        int64_t written = stream.write(&stream, bytes.data() + pos, bytes.size() - pos);
        if (written <= 0) return false;
        pos += static_cast<std::size_t>(written);
    }
    return true;
}

bool ClapPlugin::loadState(const clap::InputStream& stream) {
    ControlWordGuard controlWord;
    if (!generic_ || !stream.read) return false;
    std::string bytes;
    // The stream is read 16 KiB at a time until it reports its end.
    char buffer[16384];
    for (;;) {
        int64_t got = stream.read(&stream, buffer, sizeof buffer);
        // A negative count is a read error; zero marks the end of the stream.
        if (got < 0) return false;
        if (got == 0) break;
        // The limit is checked before appending, so an oversized stream fails without growing
        // bytes past kMaxStateBytes.
        if (bytes.size() + static_cast<std::size_t>(got) > kMaxStateBytes) return false;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    // A state we cannot read is refused whole: the instance keeps what it had.
    PluginStateRecord::State state;
    // Decoding happens outside the lock; a failure leaves the plug-in untouched.
    if (!PluginStateRecord::decode(kStateTag, bytes, state)) return false;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        // restoring_ makes parametersChanged ignore the reports this restore triggers.
        restoring_ = true;
        bool restored = PluginStateRecord::restore(*stateChunk_, state);
        restoring_ = false;
        if (!restored) return false;
    }
    // The host re-reads the values it loaded, and the names they gave the parameters.
    if (hostParams_ && hostParams_->rescan) hostParams_->rescan(host_, clap::kParamRescanValues);
    tellNewNames();
    return true;
}
