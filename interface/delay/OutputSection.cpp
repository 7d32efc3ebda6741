/*
 * Builds the strip's output section: dry and wet level knobs set inside their pan rings, two
 * DrySwitch halves bound to the one dry parameter, and a BackgroundDimmer over the dry controls.
 * parameterChanged shows the dimmer only while the dry value is exactly zero.
 */
#include "interface/delay/OutputSection.h"

#include "gui/Knob.h"
#include "interface/delay/BackgroundDimmer.h"
#include "interface/delay/DrySwitch.h"
#include "interface/delay/StyleTable.h"
#include "product/LorimaneProductPlugin.h"

OutputSection::OutputSection(gui::UserInterface* ui, ParameterEditor& editor, LorimaneProductPlugin& plugin,
                             const StyleTable& styles)
    : StripSection(ui, editor, plugin, styles, kLeft, kWidth) {
    // Each level knob sits 8 right and 8 down from its pan ring, inside it.
    addKnob(567, 68, StyleTable::OuterRing, plugin.dryPan.index());
    dryLevel_ = addKnob(575, 76, StyleTable::InnerKnob, plugin.dryLevel.index());
    addKnob(567, 201, StyleTable::OuterRing, plugin.wetPan.index());
    wetLevel_ = addKnob(575, 209, StyleTable::InnerKnob, plugin.wetLevel.index());
    dryLevel_->joinGroup(wetLevel_);

    // Two halves that read as one switch, both bound to the dry signal's switch.
    const gui::Button::Style* style = styles.button(StyleTable::Dry);
    // Per half its x in the strip and its second constructor value; the first half gets offset 0,
    // the second 598 - 576 = 22.
    const int halves[2][2] = {{576, 22}, {598, 23}};
    for (int h = 0; h < 2; ++h) {
        auto* half = new DrySwitch(ui, style, halves[h][0] - halves[0][0], halves[h][1]);
        // local(576, 40) gives (56, 6) with the section's left 520 and kStripTop 34.
        half->setPosition(local(halves[h][0], 40));
        half->parent = this;
        // Both halves bind to the same parameter, so either half switches the dry signal.
        bind(plugin.dryEnabled.index(), half);
        dry_[std::size_t(h)] = half;
    }

    dryDimmer_ = new BackgroundDimmer(ui, *this);
    // local(562, 66) gives (42, 32).
    const gui::Point dimAt = local(562, 66);
    dryDimmer_->setBounds(dimAt.x, dimAt.y, 74, 86);
    dryDimmer_->opacity = kDryDimmerAlpha;
    dryDimmer_->parent = this;
    parameterChanged(-1);
}

void OutputSection::parameterChanged(int index) {
    const int dry = plugin().dryEnabled.index();
    // Visible only while the dry parameter's value is exactly 0.
    if (index == -1 || index == dry) dryDimmer_->visible = value(dry) == 0.0f;
}
