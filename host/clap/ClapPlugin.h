#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/GenericPlugin.h"
#include "host/clap/ClapEditor.h"
#include "host/clap/ClapParameterList.h"
#include "host/clap/sdk/ClapExtensions.h"
#include "host/clap/sdk/ClapPresetDiscovery.h"
#include "host/common/AdapterWorker.h"

class PluginStateChunk;

// The plug-in as a CLAP audio effect: the clap::Plugin a host creates through the factory, with the
// extensions for its ports, parameters, state, latency and tail.
//
// The editor comes through the GUI extension (ClapEditor), embedded in the host's X11 window and
// served by the host's timer and file-descriptor support; its gestures reach the host as gesture
// and value events of the next process or flush call.
//
// Ports: stereo main input and output, a stereo side-chain input, one note input that takes MIDI
// (and CLAP notes, passed on as MIDI). Each process call applies the host's parameter events at
// their sample offsets, cutting the block there, and feeds notes and MIDI to the plug-in's MIDI
// input, which does the triggering, the MIDI sources, MIDI learn and program changes. Presets the
// host found through the preset-discovery factory load through the preset-load extension. Changes made
// inside the plug-in (MIDI learn, a program change's preset, the editor, undo) go back to the host as
// parameter value events of the next process or flush call.
//
// Threads, as the host calls: [main] the host's main thread; [audio] process, and flush while not
// processing: never allocates, locks or calls the host. The instance's worker thread performs
// program loads and the plug-in's deferred work and delivers reports of changes made on the audio
// thread; from there, and from the main thread, the adapter asks the host for a flush and a main
// thread callback (both callable from any thread but the audio thread).
class ClapPlugin {
public:
    using PluginFactory = std::unique_ptr<GenericPlugin> (*)();
    // Set once when the library loads.
    static void setPluginFactory(PluginFactory factory);
    static PluginFactory pluginFactory();

    // [main] Null when the host is not one we can work with (no host, an interface version of
    // another major).
    static ClapPlugin* create(const clap::Host* host, const clap::PluginDescriptor* descriptor);

    // The object the host holds; its pluginData points back here.
    const clap::Plugin* clapPlugin() const { return &plugin_; }
    static ClapPlugin* from(const clap::Plugin* plugin) {
        return plugin ? static_cast<ClapPlugin*>(plugin->pluginData) : nullptr;
    }

    // [any] Null before init.
    GenericPlugin* plugin() const { return generic_.get(); }
    const ClapParameterList* parameters() const { return parameters_.get(); }

    // [main] Null before init. For tests.
    ClapEditor* editor() const { return editor_.get(); }

    // State container tag.
    static constexpr char kStateTag[5] = "LMCL";

private:
    ClapPlugin(const clap::Host* host, const clap::PluginDescriptor* descriptor);
    ~ClapPlugin();

    // --- clap::Plugin ------------------------------------------------------------------------------
    bool init();                                                  // [main]
    void destroy();                                               // [main]
    bool activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames);  // [main]
    void deactivate();                                            // [main]
    bool startProcessing();                                       // [audio]
    void stopProcessing();                                        // [audio]
    void reset();                                                 // [audio]
    clap::ProcessStatus process(const clap::Process& process);    // [audio]
    const void* extension(const char* id);                        // [any]
    void onMainThread();                                          // [main]

    // --- extensions ------------------------------------------------------------------------------
    uint32_t audioPortCount(bool isInput) const;
    bool audioPortInfo(uint32_t index, bool isInput, clap::AudioPortInfo& info) const;
    uint32_t notePortCount(bool isInput) const;
    bool notePortInfo(uint32_t index, bool isInput, clap::NotePortInfo& info) const;
    bool parameterInfo(uint32_t index, clap::ParamInfo& info);
    bool parameterValue(clap::Id id, double& value);
    bool valueToText(clap::Id id, double value, char* text, uint32_t capacity);
    bool textToValue(clap::Id id, const char* text, double& value);
    // [audio] while not processing, or [main] while inactive.
    void flush(const clap::InputEvents* in, const clap::OutputEvents* out);
    bool saveState(const clap::OutputStream& stream);
    bool loadState(const clap::InputStream& stream);
    uint32_t tail() const;
    // A preset file the host found through the preset-discovery factory.
    bool loadPresetFrom(uint32_t kind, const char* location, const char* loadKey);
    const clap::PluginGui* gui();

    // The editor's gestures, marked for the next process or flush call like the plug-in's own
    // changes. [main]
    class EditorEdits : public EmbeddedEditor::Listener {
    public:
        explicit EditorEdits(ClapPlugin& owner) : owner_(owner) {}
        void editBegan(int parameter) override;
        void editChanged(int parameter, float plain) override;
        void editEnded(int parameter) override;
        bool resizeRequested(int, int) override { return false; }  // the editor asks the host itself

    private:
        void mark(std::unique_ptr<std::atomic<bool>[]>& flags, int parameter);
        ClapPlugin& owner_;
    };

    // The plug-in's interface back to the adapter: its own changes are marked for the next
    // process or flush call. [main] [worker]
    class HostInterface : public GenericPlugin::Adapter {
    public:
        explicit HostInterface(ClapPlugin& owner) : owner_(owner) {}
        void latencyChanged() override {}
        void parametersChanged(int index) override;
        void presetLoaded() override;

    private:
        ClapPlugin& owner_;
    };

    // [audio]
    void handleEvent(const clap::EventHeader& event, uint32_t blockStart);
    void applyValue(const ClapParameterList::Entry& entry, double value);
    void applyModulation(const ClapParameterList::Entry& entry, double amount);
    void reapplyModulation();
    void reportChanges(const clap::OutputEvents* out);
    // [main] [worker]
    void performWork();
    void askForFlush();
    // [any] Whether a parameter's name changed since the host was told; [main] tells it.
    bool namesChanged() const;
    void tellNewNames();
    void releasePlugin();

    clap::Plugin plugin_;
    const clap::Host* host_;
    const clap::HostParams* hostParams_ = nullptr;
    const clap::HostState* hostState_ = nullptr;
    const clap::HostPresetLoad* hostPresetLoad_ = nullptr;
    std::thread::id mainThread_;  // the host's, which called init

    HostInterface hostInterface_{*this};
    EditorEdits editorEdits_{*this};
    std::unique_ptr<GenericPlugin> generic_;
    std::unique_ptr<PluginStateChunk> stateChunk_;
    std::unique_ptr<ClapParameterList> parameters_;
    std::unique_ptr<AdapterWorker> worker_;
    std::unique_ptr<ClapEditor> editor_;
    // Loads and saves of the whole state and the worker's preset loads, one at a time. Never taken
    // on the audio thread.
    std::mutex stateMutex_;

    // Processing state.
    double sampleRate_ = 48000.0;
    bool active_ = false;
    bool resetPending_ = true;
    std::atomic<bool> bypass_{false};
    // The host's modulation of each plug-in parameter, in host units, and the parameters it
    // modulates now (capacity for all of them, reserved at init). [audio]
    std::vector<double> modulation_;
    std::vector<int> modulated_;

    // Changes made inside the plug-in, by plug-in parameter index, waiting for the next block.
    std::unique_ptr<std::atomic<bool>[]> changed_;
    std::atomic<bool> anyChanged_{false};
    // The editor's gestures that began or ended since the last report, by plug-in parameter index.
    std::unique_ptr<std::atomic<bool>[]> gestureBegan_, gestureEnded_;
    // While the host loads a state: it reads the values back itself.
    std::atomic<bool> restoring_{false};
    std::atomic<bool> dirtyPending_{false};  // the host is to hear the state changed
    // Each parameter's name as the host last heard it, and whether it is to hear new ones.
    std::unique_ptr<std::atomic<const std::string*>[]> toldNames_;
    std::atomic<bool> namesPending_{false};  // seen on the audio thread, for the worker
    std::atomic<bool> namesAsked_{false};    // the worker asked for the main thread
};
