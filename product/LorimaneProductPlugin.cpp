#include "product/LorimaneProductPlugin.h"

#include <vector>

#include "framework/DefaultEventReceiver.h"
#include "persistence/PersistenceGlobals.h"

LorimaneProductPlugin::LorimaneProductPlugin() : LorimanePlugin(BuildLater{}), presets_(*this, "BLms") {
    try {
        build();
        setupPresets();
        loadDefaultPreset();
    } catch (...) {
        // No destructor of this class runs after a throw, and the engine's would not reach these
        // overrides: the instance counts itself out here, so that the last one releases the
        // process-wide persistence objects.
        releaseInstance();
        throw;
    }
}

LorimaneProductPlugin::~LorimaneProductPlugin() {
    // The last instance writes the settings and releases the shared preset managers while this
    // class's overrides still exist.
    releaseInstance();
}

void LorimaneProductPlugin::setupPresets() {
    presets_.collectAllParameters();
    presets_.setFreezeParameter(&delayFreeze);
    olderFormats_ = std::make_unique<LorimanePresetFormats>(
        *this, *this, LorimanePresetFormats::Lists{&xlfos, &egs, &midiSources});
    presets_.setOlderFormats(olderFormats_.get());

    // Registration order fixes the kind numbers.
    static constexpr struct {
        const char* folder;
        const char* extension;
    } kKinds[kComponentKinds] = {{"Delays", ".delays"}, {"Filters", ".filters"}, {"XLFO", ".xlfo"},
                                 {"EG", ".eg"},         {"EF", ".ef"},           {"MIDI", ".midi"}};
    for (const auto& kind : kKinds) presets_.registerComponentKind(kind.folder, kind.extension);

    std::vector<AbstractPluginParameter*> section;
    delays.collectParameters(section);
    section.insert(section.end(), {&feedbackLink, &delayLink, &delayReadStyle});
    presets_.addComponentCollection(DelaysKind, section);
    section.clear();
    filters.collectParameters(section);
    section.push_back(&filterRouting);
    presets_.addComponentCollection(FiltersKind, section);
    auto addSets = [&](auto& list, int count, int kind) {
        for (int n = 0; n < count; ++n) {
            section.clear();
            list.set(n).appendParametersTo(section);
            presets_.addComponentCollection(kind, section);
        }
    };
    addSets(xlfos, kXLFOs, XLFOKind);
    addSets(egs, kEGs, EGKind);
    addSets(efs, kEFs, EFKind);
    addSets(midiSources, kMidiSources, MidiKind);

    // Program changes leave the audio thread through the queue; deliverProgramChange loads them.
    // Controllers drive parameters through the map every instance shares.
    if (auto* receiver = dynamic_cast<DefaultEventReceiver*>(&eventReceiver())) {
        receiver->channelReceiver().setProgramChangeHandler(&programChanges_);
        if (PersistenceGlobals* globals = PersistenceGlobals::instance())
            receiver->channelReceiver().setControllerMap(&globals->controllerMap());
    }
}

void LorimaneProductPlugin::initGlobals(const std::string& productName) {
    LorimanePlugin::initGlobals(productName);
    PersistenceGlobals::create(*versionRecord());
}

// The process-wide objects exist unless a bare engine instance came first; then nothing is stored.
bool LorimaneProductPlugin::loadControllerMap() {
    PersistenceGlobals* globals = PersistenceGlobals::instance();
    return globals && globals->loadControllerMap();
}

void LorimaneProductPlugin::loadDefaultControllerMap() {
    if (PersistenceGlobals* globals = PersistenceGlobals::instance()) globals->controllerMap().loadDefault();
}

void LorimaneProductPlugin::loadGlobalSettings(bool firstInstance) {
    if (PersistenceGlobals* globals = PersistenceGlobals::instance())
        globals->readSettings(*sharedSettings(), &settings(), firstInstance);
}

void LorimaneProductPlugin::saveControllerMap() {
    if (PersistenceGlobals* globals = PersistenceGlobals::instance()) globals->saveControllerMapAtExit();
}

void LorimaneProductPlugin::releaseGlobals() {
    if (PersistenceGlobals* globals = PersistenceGlobals::instance())
        globals->writeSettings(*sharedSettings(), &settings());
    LorimanePlugin::releaseGlobals();
    PersistenceGlobals::release();
}

void* LorimaneProductPlugin::getPresetFolder(int index) const {
    PersistenceGlobals* globals = PersistenceGlobals::instance();
    return globals ? globals->presetFolder(index) : nullptr;
}

bool LorimaneProductPlugin::loadPresetFile(const PresetRecord& preset) {
    return presets_.loadPresetFile(preset);
}

bool LorimaneProductPlugin::savePresetFile(const PresetRecord& preset) {
    return presets_.savePresetFile(preset);
}

bool LorimaneProductPlugin::findPreset(const std::string& name, PresetRecord& preset) {
    return presets_.findPreset(name, preset);
}

bool LorimaneProductPlugin::deliverProgramChange() {
    PersistenceGlobals* globals = PersistenceGlobals::instance();
    return globals && programChanges_.deliver(*this, globals->mainPresets());
}
