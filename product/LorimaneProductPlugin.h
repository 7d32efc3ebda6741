#pragma once

#include <memory>
#include <string>

#include "engine/LorimanePlugin.h"
#include "persistence/PluginPresets.h"
#include "persistence/PluginPresetsOwner.h"
#include "persistence/ProgramChangeQueue.h"
#include "product/LorimanePresetFormats.h"

// The delay as the product ships it: the engine with its preset files (full presets, the older
// layouts, one component kind per section), the process-wide persistence objects (preset managers,
// MIDI controller map, stored settings) and the hand-off of MIDI program changes to a preset load.
//
// Construction runs in the order of the frame: the engine's parameters, then the presets object,
// then the engine's build (which counts the instance in and so reaches this class's overrides of the
// process-wide operations), then the preset collections and the default preset.
class LorimaneProductPlugin : public LorimanePlugin, public PluginPresetsOwner {
public:
    // Component preset kinds, in the order they are registered.
    enum ComponentKind { DelaysKind, FiltersKind, XLFOKind, EGKind, EFKind, MidiKind, kComponentKinds };

    // [ui] May throw when the plug-in cannot start (callers at a host boundary catch).
    LorimaneProductPlugin();
    ~LorimaneProductPlugin() override;

    // --- process-wide objects: [ui], under the frame's instance lock -------------------------------
    void initGlobals(const std::string& productName) override;
    bool loadControllerMap() override;
    void loadDefaultControllerMap() override;
    void loadGlobalSettings(bool firstInstance) override;
    void saveControllerMap() override;
    void releaseGlobals() override;

    // --- preset files: [ui] [worker] -------------------------------------------------------------
    void* getPresetFolder(int index) const override;
    bool loadPresetFile(const PresetRecord& preset) override;
    bool savePresetFile(const PresetRecord& preset) override;
    bool findPreset(const std::string& name, PresetRecord& preset) override;
    PluginPresets& presets() override { return presets_; }

    // --- program changes -------------------------------------------------------------------------
    // [ui] [worker] Loads the preset of the latest MIDI program change, if one arrived since the last
    // call; the host's idle or the editor's timer calls it. False when nothing was loaded.
    bool deliverProgramChange();
    // [any], [audio] included.
    bool deferredWorkPending() const override { return programChanges_.pending(); }
    // [ui] [worker]
    void performDeferredWork() override { deliverProgramChange(); }

private:
    void setupPresets();

    PluginPresets presets_;
    std::unique_ptr<LorimanePresetFormats> olderFormats_;
    ProgramChangeQueue programChanges_;
};
