/*
 * Implements the host-neutral plug-in: instance counting against the process-wide globals,
 * settings persistence, the parameter and MIDI paths into the audio thread, presets, and block
 * processing. A parameter change is pushed onto a lock-free queue and marks the preset modified.
 * The audio thread drains that queue only while no beginUpdate/endUpdate batch is open. Changes
 * made on the audio thread are reported to the adapter later, through the reports queue and
 * deliverParameterReports. process cuts each host block at the sample offsets of queued MIDI
 * messages, so each message is decoded at its position in time.
 */
#include "framework/GenericPlugin.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>

#include "core/FloatEpsilon.h"
#include "framework/ControlWordGuard.h"
#include "framework/DefaultEventReceiver.h"
#include "framework/MidiDecoder.h"
#include "framework/MidiVirtualPluginParameter.h"
#include "framework/PluginGlobals.h"

namespace {
// Wrap length of the musical clock in quarter notes, used by setTransport: 300 becomes 44, and -1
// becomes 255 after fmod and the correction for negatives.
constexpr double kMusicalWrap = 256.0;
}  // namespace

// --- Channel ----------------------------------------------------------------------------------------

GenericPlugin::Channel::Channel(GenericPlugin& plugin)
    : plugin_(plugin), input_(plugin.environment()), sideChainInput_(plugin.environment()) {
    // Each channel's position in this list is its channel index in setInputs and
    // getChannelOutputs, so channels must be built in channel order.
    plugin.channels_.push_back(this);
}

// std::erase removes every copy of this pointer, so a destroyed channel is never reached through
// the list.
GenericPlugin::Channel::~Channel() { std::erase(plugin_.channels_, this); }

// --- Settings ---------------------------------------------------------------------------------------

GenericPlugin::SharedSettings::SharedSettings(const VersionRecord& version)
    : SettingsBase(version),
      conserveMemory(this, 0, 0, 4),
      correctDigiProductIds(this, true),
      enableMidiProgramChanges(this, false),
      graphicsAcceleration(this, 1),
      savePresetItemEnabled(this, false),
      showComponentDisplays(this, true),
      showInteractiveHelp(this, true),
      showWelcomeHint(this, false) {}

namespace {
// A function-local static: one factory for the whole process, shared by every settings group, and
// null until setWriterFactory installs one.
GenericPlugin::SettingsBase::WriterFactory& writerFactory() {
    static GenericPlugin::SettingsBase::WriterFactory factory = nullptr;
    return factory;
}
}  // namespace

void GenericPlugin::SettingsBase::setWriterFactory(WriterFactory factory) { writerFactory() = factory; }

void GenericPlugin::SettingsBase::save() {
    if (!persistent.get() || !writerFactory()) return;
    // A factory that answers null also skips the save.
    std::unique_ptr<SettingSerializer> writer = writerFactory()(version_);
    if (writer) serializeWith(*writer);
}

void GenericPlugin::SettingsBase::serializeWith(SettingSerializer& serializer) {
    // The previous flag is restored rather than cleared, so a nested serializeWith does not end
    // the outer pass's protection early.
    bool was = serializing_;
    serializing_ = true;
    serialize(serializer);
    serializing_ = was;
}

void GenericPlugin::SettingsBase::propertyChanged(AbstractProperty* property) {
    // Setting persistent itself never saves, so initialize's "persistent = true" writes nothing by
    // itself.
    if (property == &persistent || serializing_) return;
    save();
}

// Runs under serializeWith, so the assignments below do not each trigger a save through
// propertyChanged.
void GenericPlugin::SharedSettings::serialize(SettingSerializer& s) {
    conserveMemory = s.intValue("ConserveMemory", conserveMemory, conserveMemory);
    correctDigiProductIds = s.boolValue("CorrectDigiProductIds", correctDigiProductIds, correctDigiProductIds);
    enableMidiProgramChanges =
        s.boolValue("EnableMIDIProgramChanges", enableMidiProgramChanges, enableMidiProgramChanges);
    graphicsAcceleration = s.intValue("GraphicsAcceleration", graphicsAcceleration, graphicsAcceleration);
    savePresetItemEnabled = s.boolValue("SavePresetItemEnabled", savePresetItemEnabled, savePresetItemEnabled);
    showInteractiveHelp = s.boolValue("showInteractiveHelp", showInteractiveHelp, showInteractiveHelp);
    showWelcomeHint = s.boolValue("showWelcomeHint", showWelcomeHint, showWelcomeHint);
    showComponentDisplays = s.boolValue("ShowComponentDisplays", showComponentDisplays, showComponentDisplays);
}

GenericPlugin::PresetRecord GenericPlugin::PresetState::record() const {
    // The record is returned by copy under the lock, so the caller keeps no reference into state
    // that another thread may replace.
    std::lock_guard<std::mutex> lock(recordMutex_);
    return record_;
}

void GenericPlugin::PresetState::setRecord(PresetRecord record) {
    std::lock_guard<std::mutex> lock(recordMutex_);
    record_ = std::move(record);
}

void GenericPlugin::PresetState::setName(std::string name) {
    std::lock_guard<std::mutex> lock(recordMutex_);
    record_.name = std::move(name);
}

void GenericPlugin::PresetState::setModified(bool modified) {
    // exchange makes the test and the flip one atomic step: with many setModified(true) calls,
    // only the one that actually flips the flag tells the listener.
    bool was = modified_.exchange(modified);
    if (was == modified) return;
    if (Listener* listener = listener_.load()) listener->presetModifiedChanged(modified);
}

// --- Construction -----------------------------------------------------------------------------------

GenericPlugin::GenericPlugin() : editorThread_(std::this_thread::get_id()) {
    // Deferred work for the editor is delivered on the constructing thread until an editor attaches
    // from another thread.
    asyncQueue_ = AsyncEventQueue::create();
}

void GenericPlugin::releaseInstance() {
    // initialized_ makes this run once, whether it is called from a subclass destructor, from
    // ~GenericPlugin, or from both.
    if (!initialized_) return;
    initialized_ = false;
    PluginGlobals& g = PluginGlobals::get();
    // Held under the globals mutex, so counting out cannot interleave with another instance's
    // initialize.
    std::lock_guard<std::mutex> lock(g.mutex());
    if (g.countOut()) releaseGlobals();
}

GenericPlugin::~GenericPlugin() {
    // The instance is counted out first. The helpers are then destroyed in the reverse of their
    // creation order in initialize, so the decoder goes before the event receiver it was built on.
    releaseInstance();
    bypassProcessor_.reset();
    compareStates_.reset();
    undoHistory_.reset();
    decoder_.reset();
    eventReceiver_.reset();
    settings_.reset();
}

void GenericPlugin::initialize(const std::string& productName) {
    PluginGlobals& g = PluginGlobals::get();
    {
        std::lock_guard<std::mutex> lock(g.mutex());
        // The first instance to count in creates the version record and shared settings, and loads
        // the controller map, falling back to the default map.
        if (g.countIn()) {
            initGlobals(productName);
            settings_ = createSettings();
            if (!loadControllerMap()) loadDefaultControllerMap();
            loadGlobalSettings(true);
        } else {
            settings_ = createSettings();
            loadGlobalSettings(false);
        }
        // persistent is set only after loadGlobalSettings has read the stored values, so reading
        // them saves nothing.
        settings_->persistent = true;
        if (SharedSettings* shared = g.sharedSettings()) shared->persistent = true;
    }
    initialized_ = true;

    // Block length from ConserveMemory: 0 gives 128, 1 gives 64, 2 gives 32, and 3 or 4 would give
    // 16 or 8 but are raised to 32.
    int conserve = g.sharedSettings() ? g.sharedSettings()->conserveMemory.get() : 0;
    environment_ = std::make_unique<wave::Environment>(std::max(32, 128 >> conserve));
    environment_->sampleRateChanged().setOwnerHandler(this, &GenericPlugin::onSampleRateChanged);

    eventReceiver_ = createEventReceiver();
    // The decoder is built on the event receiver, so the receiver must exist first.
    decoder_ = std::make_unique<MidiDecoder>(*eventReceiver_);
    undoHistory_ = std::make_unique<UndoHistory>(*this);
    compareStates_ = std::make_unique<CompareStates>(*this);
    bypassProcessor_ = std::make_unique<BypassProcessor>(*this);
}

void GenericPlugin::onSampleRateChanged(void*) { sampleRateChanged(); }

void GenericPlugin::initGlobals(const std::string& productName) {
    PluginGlobals& g = PluginGlobals::get();
    g.createVersion(productName);
    g.setSharedSettings(createSharedSettings());
}

void GenericPlugin::releaseGlobals() {
    saveControllerMap();
    PluginGlobals::get().release();
}

std::unique_ptr<GenericPlugin::SharedSettings> GenericPlugin::createSharedSettings() {
    // Dereferences the version record, so initGlobals must have created it first, as it does.
    return std::make_unique<SharedSettings>(*PluginGlobals::get().version());
}

std::unique_ptr<GenericPlugin::Settings> GenericPlugin::createSettings() {
    const VersionRecord* v = PluginGlobals::get().version();
    // Without a version record, the settings get a default-constructed one.
    return std::make_unique<Settings>(v ? *v : VersionRecord{});
}

std::unique_ptr<AbstractMusicEventReceiver> GenericPlugin::createEventReceiver() {
    return std::make_unique<DefaultEventReceiver>(*this);
}

int GenericPlugin::instanceCount() {
    return PluginGlobals::get().instanceCount();
}

GenericPlugin::SharedSettings* GenericPlugin::sharedSettings() {
    return PluginGlobals::get().sharedSettings();
}

const GenericPlugin::VersionRecord* GenericPlugin::versionRecord() {
    return PluginGlobals::get().version();
}

// --- Parameters -------------------------------------------------------------------------------------

AbstractPluginParameter* GenericPlugin::getParameter(int index) {
    // Out-of-range indices answer null, which applyParameterChanges and setParameterFromController
    // use to skip them.
    if (index < 0 || index >= static_cast<int>(parameters_.size())) return nullptr;
    return parameters_[index];
}

int GenericPlugin::addParameter(AbstractPluginParameter* parameter) {
    parameters_.push_back(parameter);
    // The answered index is the parameter's position in parameters_. Adding the same pointer twice
    // gives two indices.
    return static_cast<int>(parameters_.size()) - 1;
}

int GenericPlugin::registerGroup(const std::string& name) {
    // A name already registered answers its existing index, so repeated registration never
    // duplicates a group.
    auto it = std::find(groups_.begin(), groups_.end(), name);
    if (it != groups_.end()) return static_cast<int>(it - groups_.begin());
    groups_.push_back(name);
    return static_cast<int>(groups_.size()) - 1;
}

void GenericPlugin::beginUpdate() { updateDepth_.fetch_add(1); }

void GenericPlugin::endUpdate() {
    // fetch_sub answers the depth before the decrement, so minus one is the new depth. Only
    // closing the outermost batch (new depth 0) goes on.
    if (updateDepth_.fetch_sub(1) - 1 != 0) return;
    // exchange(false) sends one report, for index -1 (all parameters), however many changes the
    // batch held. Example: begin, begin, change, end (depth 1, returns), end (depth 0, reports
    // once).
    if (!pendingNotification_.exchange(false)) return;
    reportChange(-1, true);
    notifyListener(kParameterChanged, -1);
}

// Every change is queued and marks the preset modified, even inside a batch. Only the report to
// the adapter and the listener is deferred.
void GenericPlugin::parameterChanged(int index, float value, int flags) {
    parameterWillChange(index, value, flags);
    queueChange(ParameterChange{index, value});
    presetState_.setModified(true);
    if (updateDepth_.load() != 0) {
        pendingNotification_.store(true);
        // endUpdate may have closed the batch in between; then this change is reported on its own.
        if (updateDepth_.load() != 0) return;
    }
    // Changes flagged FromHost are not sent back to the adapter, though the listener still hears
    // of them.
    reportChange(index, !(flags & FromHost));
    notifyListener(kParameterChanged, index);
}

void GenericPlugin::queueChange(const ParameterChange& change) {
    // The audio thread never grows the pool (that locks); its changes are few per block.
    if (onAudioThread())
        parameterQueue_.pushWithoutGrowing(change);
    else
        parameterQueue_.push(change);
}

void GenericPlugin::reportChange(int index, bool toAdapter) {
    if (!onAudioThread()) {
        if (toAdapter && adapter_) adapter_->parametersChanged(index);
        return;
    }
    // A report is queued even when the adapter is not to be told, so parameterReported still runs
    // for it. Its value carries toAdapter as 1 or 0. The pending flag is set only when the push
    // succeeded; the release store pairs with the acquire load in parameterReportsPending.
    if (reports_.pushWithoutGrowing(ParameterChange{index, toAdapter ? 1.0f : 0.0f}))
        reportsPending_.store(true, std::memory_order_release);
}

void GenericPlugin::deliverParameterReports() {
    // One consumer at a time. A caller that finds another delivering waits for it, so that every
    // report made before its call has reached the adapter when it returns.
    std::lock_guard<std::mutex> delivering(deliveringMutex_);
    // The flag is cleared before draining: a report pushed during the drain sets it again instead
    // of being lost.
    reportsPending_.store(false, std::memory_order_relaxed);
    ParameterChange report;
    while (reports_.pop(report)) {
        parameterReported(report.index);
        if (report.value != 0.0f && adapter_) adapter_->parametersChanged(report.index);
    }
}

// The sum of the drop counts of the three audio-thread queues.
long GenericPlugin::droppedOnAudioThread() const {
    return parameterQueue_.droppedCount() + midiQueue_.droppedCount() + reports_.droppedCount();
}

void GenericPlugin::notifyListener(int code, int value) {
    // listenerBusy_ is raised before the listener is read and lowered after notify returns, which
    // is what setListener's wait relies on.
    listenerBusy_.fetch_add(1);
    if (Listener* l = listener_.load()) l->notify(code, value);
    listenerBusy_.fetch_sub(1);
}

void GenericPlugin::setListener(Listener* listener) {
    // A listener attached from another thread moves the editor thread there, with a new async
    // queue. Passing null clears the listener without moving anything.
    if (listener && std::this_thread::get_id() != editorThread_) {
        editorThread_ = std::this_thread::get_id();
        asyncQueue_ = AsyncEventQueue::create();
    }
    // After the store, any notification still running holds the busy count, so once the loop ends
    // the previous listener is no longer in use and the caller may destroy it.
    listener_.store(listener);
    while (listenerBusy_.load() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

void GenericPlugin::applyParameterChanges() {
    assertAudioThread();
    ParameterChange change;
    // A batch that another thread opened meanwhile (a preset loading in a host's worker) waits
    // whole for the next block.
    while (updateDepth_.load() == 0 && parameterQueue_.pop(change)) {
        // The reset marker pushed by pushResetMarker carries no value; it marks the environment's
        // reset position at its place in the queue.
        if (change.index == -1) {
            environment_->markResetPosition();
            continue;
        }
        // A record for an index that does not exist (a corrupt host call) is skipped.
        AbstractPluginParameter* parameter = getParameter(change.index);
        if (!parameter) continue;
        // The value reaches the engine first, then the channels and subclasses hear of it through
        // parameterApplied.
        parameter->applyToEngine(change.value);
        parameterApplied(change.index);
    }
}

void GenericPlugin::parameterApplied(int index) {
    for (Channel* c : channels_) c->parameterApplied(index);
    // receiveMidi reads the receive state from an atomic copy, refreshed here whenever its
    // parameter is applied.
    if (midiReceiveParameter_ && index == midiReceiveParameter_->index()) {
        int was = midiReceiveValue_.load(std::memory_order_relaxed);
        int now = static_cast<int>(midiReceiveParameter_->value());
        midiReceiveValue_.store(now, std::memory_order_relaxed);
        // Only the switch from enabled to disabled releases held notes. Example: was 0, now 1, so
        // allNotesOff(1.0f) is called; 1 to 1 does nothing.
        if (now == MidiDisabled && was != MidiDisabled) allNotesOff(1.0f);
    }
}

void GenericPlugin::setParameterFromController(int index, float value) {
    if (index >= kFirstVirtualParameter) {
        // Index 0x100000 addresses virtualParameters_[0]. Out-of-range virtual indices are
        // ignored.
        size_t i = static_cast<size_t>(index - kFirstVirtualParameter);
        if (i < virtualParameters_.size()) virtualParameters_[i]->setNormalized(std::clamp(value, 0.0f, 1.0f));
    } else if (AbstractPluginParameter* parameter = getParameter(index)) {
        // The controller value is clamped to 0..1 before conversion, so 1.3 acts as 1.0.
        parameter->setValue(parameter->normalizedToPlain(std::clamp(value, 0.0f, 1.0f)), 0);
    }
    // The preset is marked modified even when the index addressed nothing.
    presetState_.setModified(true);
}

// --- Presets ----------------------------------------------------------------------------------------

bool GenericPlugin::loadPreset(const PresetRecord& preset) {
    // The whole load is one batch, so the audio thread applies no value of a half-loaded preset.
    beginUpdate();
    std::vector<float> kept;
    kept.reserve(keptParameters_.size());
    // Values of the kept parameters are saved before the file is read and written back afterwards,
    // so an ordinary preset load leaves them unchanged.
    for (AbstractPluginParameter* p : keptParameters_) kept.push_back(p->value());
    bool loaded = loadPresetFile(preset);
    if (!defaultPresetLoad_) {
        for (size_t i = 0; i < keptParameters_.size(); ++i) keptParameters_[i]->setValue(kept[i], 0);
    }
    // Queued inside the batch after the preset's values, so the audio thread marks the reset
    // position once those values are applied.
    pushResetMarker();
    endUpdate();
    // On failure, the batch is still closed and the kept values restored, but the record and
    // modified flag stay as they were.
    if (loaded) {
        presetState_.setRecord(preset);
        presetState_.setModified(false);
        if (adapter_) adapter_->presetLoaded();
        notifyListener(kPresetChanged, 0);
    }
    return loaded;
}

bool GenericPlugin::loadDefaultPreset() {
    PresetRecord preset;
    if (!findPreset(getDefaultPresetName(), preset)) return false;
    // While this flag is set, loadPreset skips the restore, so the kept parameters take the
    // default preset's values too.
    defaultPresetLoad_ = true;
    bool loaded = loadPreset(preset);
    defaultPresetLoad_ = false;
    return loaded;
}

bool GenericPlugin::savePreset(const PresetRecord& preset) {
    // A failed write leaves the preset state and its listeners untouched.
    if (!savePresetFile(preset)) return false;
    presetState_.setRecord(preset);
    presetState_.setModified(false);
    if (adapter_) adapter_->presetLoaded();
    notifyListener(kPresetChanged, 0);
    return true;
}

void GenericPlugin::renamePreset(const std::string& name, size_t length) {
    // Hosts may hand back a shortened name: a current name that starts the same is kept whole.
    std::string given = name.substr(0, std::min(length, name.size()));
    // Example: current "Warm Pad Deluxe", host name "Warm Pad" with length 8: the first 8
    // characters match, so the full name is kept.
    if (presetState_.record().name.substr(0, length) == given) return;
    PresetRecord found;
    // Otherwise the record takes the given name, with the path of a preset found by that name, or
    // an empty path.
    presetState_.setRecord({given, findPreset(given, found) ? found.path : std::string()});
}

// --- Undo, compare and virtual parameters ----------------------------------------------------------

void GenericPlugin::readPresetState(std::string& name, std::string& path, bool& modified) {
    // One locked copy, so the name and path come from the same record; modified is read
    // separately.
    PresetRecord record = presetState_.record();
    name = std::move(record.name);
    path = std::move(record.path);
    modified = presetState_.modified();
}

void GenericPlugin::writePresetState(const std::string& name, const std::string& path, bool modified) {
    presetState_.setRecord({name, path});
    presetState_.setModified(modified);
}

void GenericPlugin::pushResetMarker() { queueChange(ParameterChange{-1, 0.0f}); }

void GenericPlugin::presetRestored() {
    if (adapter_) adapter_->presetLoaded();
    notifyListener(kPresetChanged, 0);
}

int GenericPlugin::addVirtualParameter(MidiVirtualPluginParameter* parameter) {
    virtualParameters_.push_back(parameter);
    // Answers the new count, which is the parameter's position plus one.
    return static_cast<int>(virtualParameters_.size());
}

// --- Processing -------------------------------------------------------------------------------------

void GenericPlugin::setInputs(const float* const* inputs, int inputCount, int samples) {
    int channels = static_cast<int>(channels_.size());
    for (int i = 0; i < channels; ++i) {
        // A host that passes fewer buffers than expected gets silence, not a read past its array.
        const float* main = i < inputCount ? inputs[i] : nullptr;
        // With the side chain on, its buffers follow the main ones: with two channels, channel 0
        // reads inputs[2] and channel 1 reads inputs[3]. With it off, the side-chain input reads
        // the main buffer.
        int side = sideChain_ ? i + channels : i;
        const float* sideChain = side < inputCount ? inputs[side] : nullptr;
        channels_[i]->input().setSource(main, samples);
        channels_[i]->sideChainInput().setSource(sideChain, samples);
    }
}

void GenericPlugin::getChannelOutputs(const float** outputs, int count, int samples) {
    int channels = static_cast<int>(channels_.size());
    for (int i = 0; i < count; ++i) {
        if (i < channels) {
            wave::Producer* p = channels_[i]->outputProducer();
            outputs[i] = p ? p->pull(samples, 0) : nullptr;
        } else {
            // Outputs beyond the channel count get the environment's zero buffer; a channel
            // without a producer gives null.
            outputs[i] = environment_->zeroBuffer().samples();
        }
    }
}

void GenericPlugin::process(const float* const* inputs, int inputCount, float* const* outputs, int outputCount,
                            int samples) {
    assertAudioThread();
    ControlWordGuard controlWord;
    AudioThreadScope audioThread(*this);
    blockLength_ = samples;
    // Queued changes are applied before any audio, unless a batch is open.
    if (updateDepth_.load() == 0) applyParameterChanges();

    // At most two outputs are handed to the bypass processor.
    outputCount = std::clamp(outputCount, 0, 2);
    int maxBlock = environment_->maxBlockLength();
    setInputs(inputs, inputCount, samples);

    bool decoded = false;
    int pos = 0;
    MidiMessage message;
    while (pos < samples) {
        bool popped = midiQueue_.pop(message);
        // Example: 256 samples, maxBlock 128, one message at offset 200. The block is processed as
        // 0–128 and 128–200, the message is decoded, then 200–256 follows. An offset before pos
        // gives an empty segment and is decoded at once.
        int segmentEnd = popped ? std::clamp(message.offset, 0, samples) : samples;
        while (pos < segmentEnd) {
            int n = std::min(maxBlock, segmentEnd - pos);
            bypassProcessor_->process(pos, n, inputs, inputCount, outputs, outputCount);
            pos += n;
        }
        if (popped) {
            decoder_->receiveMidi(message);
            decoded = true;
            // Changes caused by the decoded message (controllers, MIDI learn) take effect before
            // the next segment.
            if (updateDepth_.load() == 0) applyParameterChanges();
        }
    }
    // Messages still queued once the block is done are decoded without audio. With 0 samples,
    // every queued message ends here.
    while (midiQueue_.pop(message)) {
        decoder_->receiveMidi(message);
        decoded = true;
    }
    if (decoded) notifyListener(kMidiReceived, 0);
}

void GenericPlugin::receiveMidi(const MidiMessage& message) {
    // While reception is off, messages are dropped before queueing, so none wait for a later
    // block.
    if (midiReceiveValue_.load(std::memory_order_relaxed) != MidiEnabled) return;
    midiQueue_.pushWithoutGrowing(message);
}

void GenericPlugin::setBypass(bool bypassed) {
    assertAudioThread();
    hostBypass_ = bypassed;
    bool now = isBypassed();
    // Only a change of the combined host and parameter bypass state reaches the bypass processor.
    if (now == bypassProcessor_->bypassed()) return;
    bypassProcessor_->setBypassed(now);
    // Leaving bypass resets the environment, so processing resumes from a cleared state.
    if (!now) environment_->reset();
}

void GenericPlugin::reset() {
    assertAudioThread();
    ControlWordGuard controlWord;
    AudioThreadScope audioThread(*this);
    environment_->reset();
    bypassProcessor_->requestJump();
    musicalPosition_ = 0.0;
    // A zero block length keeps the next setTransport from advancing a stopped clock.
    blockLength_ = 0;
    if (updateDepth_.load() == 0) applyParameterChanges();
}

void GenericPlugin::setTransport(double tempo, float hostPosition) {
    assertAudioThread();
    // A host position that moved by more than the float epsilon is taken as it is.
    if (std::fabs(hostPosition - lastHostPosition_) > kFloatEpsilon) {
        musicalPosition_ = hostPosition;
    } else {
        // The transport stands still: the clock runs on by the duration of the last block.
        float rate = environment_->sampleRate();
        // Example: 120 BPM, 48000 Hz, 480-sample last block gives 480 * 120 / (48000 * 60) = 0.02
        // quarter notes. A rate of 0 leaves the clock unchanged.
        if (rate > 0.0f) musicalPosition_ += blockLength_ * tempo / (rate * 60.0);
    }
    // Keep the clock inside one 256-quarter-note cycle, whatever position the host reports.
    musicalPosition_ = std::fmod(musicalPosition_, kMusicalWrap);
    if (musicalPosition_ < 0.0) musicalPosition_ += kMusicalWrap;
    // Stored for the next call's comparison; blockLength_ still holds the previous process call's
    // length.
    lastHostPosition_ = hostPosition;
    transportChanged(tempo, musicalPosition_);
}
