#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/GenericPlugin.h"
#include "host/vst3/Vst3ParameterList.h"
#include "host/common/AdapterWorker.h"
#include "host/vst3/sdk/Vst3Controller.h"

class PluginStateChunk;
class Vst3EditorView;

// IComponent and IEditController name their state calls alike; each side forwards them to a call
// of its own, so that one object can answer both.
class Vst3ComponentSide : public vst3::IComponent {
public:
    vst3::tresult setState(vst3::IBStream* state) final { return setComponentStateFrom(state); }
    vst3::tresult getState(vst3::IBStream* state) final { return writeComponentState(state); }

protected:
    virtual vst3::tresult setComponentStateFrom(vst3::IBStream* state) = 0;
    virtual vst3::tresult writeComponentState(vst3::IBStream* state) = 0;
};

class Vst3ControllerSide : public vst3::IEditController {
public:
    vst3::tresult setState(vst3::IBStream* state) final { return setControllerState(state); }
    vst3::tresult getState(vst3::IBStream* state) final { return writeControllerState(state); }

protected:
    virtual vst3::tresult setControllerState(vst3::IBStream* state) = 0;
    virtual vst3::tresult writeControllerState(vst3::IBStream* state) = 0;
};

// The plug-in as a VST3 audio effect: one object that is both the processing component and its edit
// controller (hosts ask the component for the controller), so that the controller and the host's
// generic controls read the running plug-in itself and can never drift from it.
//
// Buses: stereo main input and output, a stereo side chain (auxiliary input, off until the host
// turns it on), one event input for MIDI. Each process call applies the host's parameter changes at
// their sample offsets, cutting the block there, and feeds notes and the controllers hosts pass as
// parameters (IMidiMapping) to the plug-in's MIDI input; the plug-in's own changes (MIDI learn, a
// program change's preset) go back to the host as output parameter changes.
//
// Threads: the host's calls are [ui] (its main thread) except process, which is [audio]: it never
// allocates, locks or calls anything of the host's other than the interfaces it was given for the
// block. setParamNormalized may come from either (some hosts call it beside process) and only
// queues. The instance's worker thread performs program loads and the plug-in's deferred work.
class Vst3Plugin final : public Vst3ComponentSide,
                   public vst3::IAudioProcessor,
                   public Vst3ControllerSide,
                   public vst3::IUnitInfo,
                   public vst3::IMidiMapping,
                   public vst3::IProcessContextRequirements {
public:
    using PluginFactory = std::unique_ptr<GenericPlugin> (*)();
    // Set once when the library loads.
    static void setPluginFactory(PluginFactory factory);
    static PluginFactory pluginFactory();

    // The class the factory describes; never changes.
    static constexpr vst3::Uid kClassId{0x4C6F7269, 0x6D616E65, 0x44656C61, 0x79563301};
    static constexpr vst3::ProgramListID kProgramListId = 1;

    // Starts with one reference, which the creator owns.
    Vst3Plugin();

    // --- FUnknown: [any] --------------------------------------------------------------------------
    vst3::tresult queryInterface(const vst3::TUID iid, void** object) override;
    uint32_t addRef() override;
    uint32_t release() override;

    // --- IPluginBase (both sides) -----------------------------------------------------------------
    // Hosts initialise and terminate the object once per side they use, or once for both: the
    // first initialize creates the plug-in, the terminate matching it destroys it.
    vst3::tresult initialize(vst3::FUnknown* context) override;
    vst3::tresult terminate() override;

    // --- IComponent -------------------------------------------------------------------------------
    vst3::tresult getControllerClassId(vst3::TUID classId) override;
    vst3::tresult setIoMode(int32_t mode) override;
    int32_t getBusCount(int32_t type, int32_t direction) override;
    vst3::tresult getBusInfo(int32_t type, int32_t direction, int32_t index, vst3::BusInfo& bus) override;
    vst3::tresult getRoutingInfo(vst3::RoutingInfo& in, vst3::RoutingInfo& out) override;
    vst3::tresult activateBus(int32_t type, int32_t direction, int32_t index, vst3::TBool state) override;
    vst3::tresult setActive(vst3::TBool state) override;

    // --- IAudioProcessor --------------------------------------------------------------------------
    vst3::tresult setBusArrangements(vst3::SpeakerArrangement* inputs, int32_t inputCount,
                                     vst3::SpeakerArrangement* outputs, int32_t outputCount) override;
    vst3::tresult getBusArrangement(int32_t direction, int32_t index, vst3::SpeakerArrangement& arrangement) override;
    vst3::tresult canProcessSampleSize(int32_t symbolicSampleSize) override;
    uint32_t getLatencySamples() override;
    vst3::tresult setupProcessing(vst3::ProcessSetup& setup) override;
    vst3::tresult setProcessing(vst3::TBool state) override;
    // [audio]
    vst3::tresult process(vst3::ProcessData& data) override;
    uint32_t getTailSamples() override;

    // --- IEditController --------------------------------------------------------------------------
    vst3::tresult setComponentState(vst3::IBStream* state) override;
    int32_t getParameterCount() override;
    vst3::tresult getParameterInfo(int32_t index, vst3::ParameterInfo& info) override;
    vst3::tresult getParamStringByValue(vst3::ParamID id, vst3::ParamValue normalized, vst3::String128 text) override;
    vst3::tresult getParamValueByString(vst3::ParamID id, vst3::char16* text, vst3::ParamValue& normalized) override;
    vst3::ParamValue normalizedParamToPlain(vst3::ParamID id, vst3::ParamValue normalized) override;
    vst3::ParamValue plainParamToNormalized(vst3::ParamID id, vst3::ParamValue plain) override;
    vst3::ParamValue getParamNormalized(vst3::ParamID id) override;
    // [ui], or [audio] beside process: only queues.
    vst3::tresult setParamNormalized(vst3::ParamID id, vst3::ParamValue value) override;
    vst3::tresult setComponentHandler(vst3::IComponentHandler* handler) override;
    vst3::IPlugView* createView(vst3::FIDString name) override;

    // --- IUnitInfo: one root unit with the program list ------------------------------------------
    int32_t getUnitCount() override { return 1; }
    vst3::tresult getUnitInfo(int32_t index, vst3::UnitInfo& info) override;
    int32_t getProgramListCount() override;
    vst3::tresult getProgramListInfo(int32_t index, vst3::ProgramListInfo& info) override;
    vst3::tresult getProgramName(vst3::ProgramListID list, int32_t program, vst3::String128 name) override;
    vst3::tresult getProgramInfo(vst3::ProgramListID list, int32_t program, const char* attribute,
                                 vst3::String128 value) override;
    vst3::tresult hasProgramPitchNames(vst3::ProgramListID, int32_t) override { return vst3::kResultFalse; }
    vst3::tresult getProgramPitchName(vst3::ProgramListID, int32_t, int16_t, vst3::String128) override {
        return vst3::kResultFalse;
    }
    vst3::UnitID getSelectedUnit() override { return vst3::kRootUnitId; }
    vst3::tresult selectUnit(vst3::UnitID) override { return vst3::kResultOk; }
    vst3::tresult getUnitByBus(int32_t, int32_t, int32_t, int32_t, vst3::UnitID& unit) override;
    vst3::tresult setUnitProgramData(int32_t, int32_t, vst3::IBStream*) override { return vst3::kNotImplemented; }

    // --- IMidiMapping -----------------------------------------------------------------------------
    vst3::tresult getMidiControllerAssignment(int32_t busIndex, int16_t channel, vst3::CtrlNumber controller,
                                              vst3::ParamID& id) override;

    // --- IProcessContextRequirements --------------------------------------------------------------
    uint32_t getProcessContextRequirements() override;

    // The editor's gestures on a plug-in parameter, passed to the host's component handler as
    // normalized values. While one is open, the parameter's changes are not also reported as output
    // parameter changes. [ui]
    void editorEditBegan(int parameter);
    void editorEditChanged(int parameter, float plain);
    void editorEditEnded(int parameter);
    // A view this object created is being destroyed. [ui]
    void viewGone(Vst3EditorView* view);

    // [any] Null before initialize.
    GenericPlugin* plugin() const { return plugin_.get(); }
    const Vst3ParameterList* parameters() const { return parameters_.get(); }

protected:
    vst3::tresult setComponentStateFrom(vst3::IBStream* state) override;
    vst3::tresult writeComponentState(vst3::IBStream* state) override;
    vst3::tresult setControllerState(vst3::IBStream* state) override;
    vst3::tresult writeControllerState(vst3::IBStream* state) override;

private:
    ~Vst3Plugin();
    void releasePlugin();

    // The plug-in's interface back to the host: changes it made itself are marked for the next
    // block's output parameter changes. [ui] [worker]
    class HostInterface : public GenericPlugin::Adapter {
    public:
        explicit HostInterface(Vst3Plugin& owner) : owner_(owner) {}
        void latencyChanged() override {}
        void parametersChanged(int index) override;
        void presetLoaded() override;

    private:
        Vst3Plugin& owner_;
    };

    // One parameter's queue in the block being processed.
    struct PendingQueue {
        vst3::IParamValueQueue* queue;
        const Vst3ParameterList::Entry* entry;
        int32_t points;
        int32_t next;        // the next point to apply
        int32_t nextOffset;  // its sample offset
    };

    // [audio]
    void applyPoint(const Vst3ParameterList::Entry& entry, double value, int32_t offset);
    void feedEvents(vst3::IEventList* events, int32_t& cursor, int32_t eventCount, int32_t from, int32_t to);
    void reportChanges(vst3::IParameterChanges* out);
    // [ui] [worker]
    void performWork();
    void collectPrograms();
    double programNormalized(int program) const;

    std::atomic<uint32_t> references_{1};
    int initializations_ = 0;
    HostInterface hostInterface_{*this};
    std::unique_ptr<GenericPlugin> plugin_;
    std::unique_ptr<PluginStateChunk> stateChunk_;
    std::unique_ptr<Vst3ParameterList> parameters_;
    std::unique_ptr<AdapterWorker> worker_;
    vst3::IComponentHandler* handler_ = nullptr;
    std::vector<Vst3EditorView*> views_;  // the views alive, attached or not [ui]

    // The programs: the preset list's entries in program-change order, as they were at start.
    std::vector<GenericPlugin::PresetRecord> programs_;
    std::atomic<int> currentProgram_{0};
    std::atomic<int> requestedProgram_{-1};
    // Loads and saves of the whole state (the host's, on its main thread; a program's, on the
    // worker) one at a time. Never taken on the audio thread.
    std::mutex stateMutex_;

    // Processing state.
    double sampleRate_ = 48000.0;
    bool sideChainActive_ = false;
    bool resetPending_ = true;
    std::atomic<bool> bypass_{false};
    std::vector<PendingQueue> queues_;  // capacity for every parameter, reserved at set-up
    // Each MIDI controller's last value, normalised, as the host reads it back.
    std::unique_ptr<std::atomic<float>[]> midiValues_;
    // Changes made inside the plug-in, by plug-in parameter index, waiting for the next block.
    std::unique_ptr<std::atomic<bool>[]> changed_;
    // By plug-in parameter index: the editor's open gestures, which the component handler carries.
    std::unique_ptr<std::atomic<int>[]> editorGestures_;
    std::atomic<bool> anyChanged_{false};
    std::atomic<bool> programChanged_{false};  // a program was loaded: the host's selector follows
};
