/*
 * Builds one delay line's time controls inside a strip section: a time knob and an offset knob in
 * the same place, a sync arc knob seen through a small clipping panel, a millisecond label bound
 * to the time, and one hot spot button per factor around the offset knob. Every control is
 * parented to the section, or to the arc panel, and the knobs and arc are bound through the
 * section, so the section's destructor unbinds and deletes them. showSync switches between the
 * free time knob and the synchronised offset knob with its hot spots, and refreshLabel redraws the
 * label's text.
 */
#include "interface/delay/SyncControls.h"

#include <cmath>
#include <numbers>

#include "framework/AbstractPluginParameter.h"
#include "gui/Knob.h"
#include "interface/ParameterEditor.h"
#include "interface/delay/HotspotButton.h"
#include "interface/delay/StripSection.h"
#include "interface/delay/StyleTable.h"
#include "interface/sources/FloatValueLabel.h"
#include "product/LorimaneProductPlugin.h"

namespace {

constexpr int kArcMargin = 30;
constexpr int kArcPanelRight = 57;
constexpr int kArcPanelUp = 14;
constexpr int kHotspotGap = 3;
constexpr int kLabelWidth = 50;
constexpr int kLabelHeight = 11;
constexpr int kLabelX = 5;

}  // namespace

SyncControls::SyncControls(StripSection& section, int delay, int knobX, int knobY, int labelY) {
    gui::UserInterface* ui = section.userInterface();
    const DelayParameterSet& set = section.plugin().delays.set(delay);
    // Time and offset share one place; showSync keeps just one of them visible.
    time_ = section.addKnob(knobX, knobY, StyleTable::LargeKnob, set.time.index());
    offset_ = section.addKnob(knobX, knobY, StyleTable::LargeKnob, set.offset.index());

    // The arc is concentric with the time knob; only its right-hand part shows through the panel.
    arcPanel_ = new gui::Control(ui);
    const gui::Point panelAt = section.local(knobX + kArcPanelRight, knobY - kArcPanelUp);
    // The panel starts 57 right and 14 up from the knob's top-left corner.
    arcPanel_->setBounds(panelAt.x, panelAt.y, kArcPanelWidth, kArcPanelHeight);
    arcPanel_->parent = &section;
    arc_ = new gui::Knob(ui, section.styles().knob(StyleTable::SyncArc));
    arc_->sweep = kArcSweep;
    arc_->rotationOffset = kArcRotation;
    // In panel coordinates (-87, -16), so the arc's corner lies at the knob's corner moved by
    // (-30, -30), concentric with a knob 60 smaller.
    arc_->setPosition({-kArcMargin - kArcPanelRight, -kArcMargin + kArcPanelUp});
    arc_->parent = arcPanel_;
    // Bound through the section so its destructor unbinds the arc too.
    section.bind(set.sync.index(), arc_);

    label_ = new FloatValueLabel(ui, section.editor());
    const gui::Point labelAt = section.local(knobX + kLabelX, labelY);
    label_->setBounds(labelAt.x, labelAt.y, kLabelWidth, kLabelHeight);
    label_->text().colour = gui::Rgba{60, 60, 60, 255};
    label_->text().size = 7;
    label_->unit = " ms";
    // A light plate behind the dark digits, so that they read on the strip's dark ground.
    label_->backgroundColour = gui::Rgba{236, 238, 241, 255};
    label_->bind(set.time.index());
    label_->parent = &section;

    // Each hot spot sits just outside the offset knob, at the knob's angle for its factor.
    const AbstractPluginParameter& offset = set.offset;
    // Just outside the knob's rim: a knob 50 wide gives 25 + 3 = 28.
    const float radius = float(offset_->width()) / 2.0f + kHotspotGap;
    const gui::Point centre = section.local(knobX + offset_->width() / 2, knobY + offset_->height() / 2);
    for (std::size_t i = 0; i < kFactors.size(); ++i) {
        auto* spot = new HotspotButton(ui, section.editor(), set.offset.index(), kFactors[i],
                                       section.styles().button(StyleTable::Hotspot));
        // Moves out by half the spot's width, to the spot's centre.
        const float r = radius + float(spot->width()) / 2.0f;
        // The offset is normalised from the factor's log2: a factor of 2 gives 1, a factor of 0.5
        // gives -1.
        const double normal = offset.plainToNormalized(std::log2(kFactors[i]));
        // The knob's angle for that value, as a fraction of a turn, converted to radians on the
        // next line.
        const double turns = offset_->angleOfValue(offset_->fromNormalized(normal));
        const double a = 2.0 * std::numbers::pi * turns;
        // Angle 0 points up and angles grow clockwise, since y grows downward: a quarter turn
        // gives cx = centre.x + r and cy = centre.y.
        const int cx = centre.x + int(std::lround(r * std::sin(a)));
        const int cy = centre.y - int(std::lround(r * std::cos(a)));
        // Centres the spot on the computed point.
        spot->setPosition({cx - spot->width() / 2, cy - spot->height() / 2});
        spot->parent = &section;
        hotspots_[i] = spot;
    }
}

void SyncControls::showSync(bool synchronised) {
    // Free time shows the time knob; synchronised shows the offset knob and its hot spots instead.
    time_->visible = !synchronised;
    offset_->visible = synchronised;
    for (HotspotButton* spot : hotspots_) spot->visible = synchronised;
    // A synchronised time is the tempo's: the label shows "-" and takes no edits.
    label_->interactive = !synchronised;
}

// Rereads the bound time value into the label's text.
void SyncControls::refreshLabel() { label_->refreshText(); }
