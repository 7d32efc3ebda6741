/*
 * Builds the Lorimane plug-in's modulation section and answers its requests. buildSection makes
 * this factory, then a SourceController that calls back into it. It registers five source kinds,
 * ties each source set's targets to the set that owns them, and then hands the factory to the
 * section. After that, the section asks the factory for add buttons, per-kind panels, slot rows
 * and default presets. It also lets the factory show an envelope set under a single indicator.
 */
#include "interface/modulation/LorimaneSourceFactory.h"

#include "gui/RootControl.h"
#include "interface/modulation/ModulationIndicator.h"
#include "interface/modulation/ModulationIndicatorManager.h"
#include "interface/modulation/ModulationMatrixPluginInterface.h"
#include "interface/modulation/SlotInterface.h"
#include "interface/modulation/SourceSlotController.h"
#include "interface/modulation/XYSourceInterface.h"
#include "interface/sources/EFSourceInterface.h"
#include "interface/sources/EGController.h"
#include "interface/sources/EGSourceInterface.h"
#include "interface/sources/MidiSourceInterface.h"
#include "interface/sources/XLFOSourceInterface.h"
#include "persistence/ComponentPresetHandler.h"
#include "product/LorimaneProductPlugin.h"

LorimaneSourceFactory::LorimaneSourceFactory(ModulationMatrixPluginInterface& editor,
                                             LorimaneProductPlugin& plugin)
    : editor_(editor), plugin_(plugin), art_(&editor.userInterface()), layout_(plugin) {}

// Returns null for a plug-in that is not a LorimaneProductPlugin, or for an editor with no root
// control; in that case no section is ever built.
SourceController* LorimaneSourceFactory::buildSection(ModulationMatrixPluginInterface& editor) {
    auto* plugin = dynamic_cast<LorimaneProductPlugin*>(&editor.plugin());
    gui::RootControl* root = editor.userInterface().getRootControl();
    if (!plugin || !root) return nullptr;
    // The factory comes first because the section's constructor takes it by reference. section_ is
    // filled right after, so that createSlotInterface and showSet can reach the section.
    auto factory = std::make_unique<LorimaneSourceFactory>(editor, *plugin);
    auto* section = new SourceController(&editor.userInterface(), editor, *factory, factory->art_);
    factory->section_ = section;
    section->visible = false;
    section->parent = root;

    // XY passes -1 where the other kinds pass a plug-in preset kind; createSourceInterface
    // likewise gives XY panels no preset handler.
    section->addSourceKind(&plugin->xyControllers, "XY Controller", -1, 2);
    section->addSourceKind(&plugin->xlfos, "XLFO", LorimaneProductPlugin::XLFOKind, 1);
    section->addSourceKind(&plugin->egs, "Envelope Generator", LorimaneProductPlugin::EGKind, 1);
    section->addSourceKind(&plugin->efs, "Envelope Follower", LorimaneProductPlugin::EFKind, 1);
    section->addSourceKind(&plugin->midiSources, "MIDI Source", LorimaneProductPlugin::MidiKind, 1);

    // Targets of sources: choosable only while their source is in use.
    const SourceLayout& layout = factory->layout_;
    // Afterwards isTargetInUse counts a target of set n as in use only while more than n sets are
    // active. For example, with one XLFO active, the second XLFO's frequency, glide and
    // phase-offset targets are not in use.
    for (int n = 0; n < layout.setCount(SourceLayout::XLFOKind); ++n)
        for (int t : {layout.xlfo(n).frequencyTarget, layout.xlfo(n).glideTarget, layout.xlfo(n).phaseOffsetTarget})
            editor.setTargetOwner(t, &plugin->xlfos, n);
    for (int n = 0; n < layout.setCount(SourceLayout::EGKind); ++n)
        for (int t : layout.eg(n).stageTarget) editor.setTargetOwner(t, &plugin->egs, n);
    for (int n = 0; n < layout.setCount(SourceLayout::EFKind); ++n)
        for (int t : {layout.ef(n).attackTarget, layout.ef(n).releaseTarget}) editor.setTargetOwner(t, &plugin->efs, n);

    // The preset lambdas below capture this factory's this pointer, so the factory must outlive
    // the panels the section creates.
    section->adoptFactory(std::move(factory));
    return section;
}

gui::Button* LorimaneSourceFactory::createSourceButton(int kind) {
    // Only the two add buttons are made here; any other kind yields null.
    if (kind != SourceController::AddSourceButton && kind != SourceController::AddSlotButton) return nullptr;
    auto* b = new gui::Button(&editor_.userInterface(), art_.add);
    b->iconOverride[0] = b->iconOverride[1] = ModulationArt::image("IconAdd");
    b->iconAlignment = gui::Button::Left;
    b->iconMargin = 4;
    b->textOffsetX = 7;
    b->text().size = 7;
    b->setText(kind == SourceController::AddSourceButton ? "Add Source" : "Add Slot");
    b->setSize(kind == SourceController::AddSourceButton ? 84 : 64, 18);
    return b;
}

// The set argument is unused, because a panel is switched between sets through showSet. XY returns
// at once without a preset handler, the other four share the handler set-up after the switch, and
// an unknown kind gives null.
LorimaneSourceInterface* LorimaneSourceFactory::createSourceInterface(int kind, int) {
    gui::UserInterface* ui = &editor_.userInterface();
    LorimaneSourceInterface* panel = nullptr;
    int presetKind = -1;
    switch (kind) {
        case SourceLayout::XYKind: return new XYSourceInterface(ui, editor_, layout_);
        case SourceLayout::XLFOKind:
            panel = new XLFOSourceInterface(ui, editor_, layout_);
            presetKind = LorimaneProductPlugin::XLFOKind;
            break;
        case SourceLayout::EGKind:
            panel = new EGSourceInterface(ui, editor_, layout_);
            presetKind = LorimaneProductPlugin::EGKind;
            break;
        case SourceLayout::EFKind:
            panel = new EFSourceInterface(ui, editor_, layout_);
            presetKind = LorimaneProductPlugin::EFKind;
            break;
        case SourceLayout::MidiKind:
            panel = new MidiSourceInterface(ui, editor_, layout_);
            presetKind = LorimaneProductPlugin::MidiKind;
            break;
        default: return nullptr;
    }
    // The panel's Preset button reaches the kind's section presets for the set it shows.
    panel->setPresetHandlerFactory([this, presetKind](int set) {
        // Each call makes a fresh handler for the captured kind and the requested set. Its
        // messages reach the editor as notices that always show and fade out.
        return std::make_unique<ComponentPresetHandler>(plugin_, plugin_.presets(), presetKind, set,
                                                        [this](const std::string& text) {
                                                            editor_.showMessage(text, GenericPluginInterface::ShowAlways |
                                                                                          GenericPluginInterface::FadeOut);
                                                        });
    });
    return panel;
}

// Null until buildSection has stored section_, since slot rows are built over the section's slots.
SlotInterface* LorimaneSourceFactory::createSlotInterface() {
    if (!section_) return nullptr;
    return new SlotInterface(&editor_.userInterface(), section_->slots(), &art_);
}

// Non-envelope panels, and sets outside the envelope count, only switch sets. For an envelope,
// suppression makes the stage controls bound during setIndex get no indicators of their own. Then
// one indicator on the envelope display covers the set's range: firstTarget 40 and lastTarget 47
// give count 8. An indicator already on the display is retargeted rather than duplicated.
void LorimaneSourceFactory::showSet(LorimaneSourceInterface& panel, int set) {
    auto* eg = dynamic_cast<EGSourceInterface*>(&panel);
    if (!eg || !section_ || set < 0 || set >= layout_.setCount(SourceLayout::EGKind)) {
        panel.setIndex(set);
        return;
    }
    ModulationIndicatorManager& indicators = section_->indicators();
    indicators.suppress(true);
    panel.setIndex(set);
    indicators.suppress(false);
    const SourceLayout::EG& targets = layout_.eg(set);
    const int first = targets.firstTarget, count = targets.lastTarget - targets.firstTarget + 1;
    if (ModulationIndicator* shown = indicators.indicatorOn(&eg->envelope()))
        indicators.retarget(shown, first, count);
    else
        indicators.addIndicator(&eg->envelope(), first, count);
}

// Passes on the plug-in preset store's result for loading the kind's default component preset into
// the set.
bool LorimaneSourceFactory::applyDefaultPreset(int presetKind, int set) {
    return plugin_.presets().loadDefaultComponentPreset(presetKind, set);
}
