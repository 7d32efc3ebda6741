/*
 * Builds the delay section of the strip. It holds an input level knob, then for each of the two
 * delay lines the sync controls, feedback, cross-feedback, invert and pan, placed from kPlaces.
 * These are followed by the link, read style and freeze controls and the section's preset button.
 * Matching knobs of the two lines are joined into groups. Three dimmers over the controls are
 * shown or hidden by parameterChanged from the link and freeze parameters, and the constructor
 * calls it with -1 to set every state at once.
 */
#include "interface/delay/DelaySection.h"

#include "gui/Image.h"
#include "gui/Knob.h"
#include "gui/SelectButton.h"
#include "gui/ToggleButton.h"
#include "interface/delay/BackgroundDimmer.h"
#include "interface/delay/StyleTable.h"
#include "interface/delay/SyncControls.h"
#include "interface/sources/SourceArt.h"
#include "product/LorimaneProductPlugin.h"

namespace {

// Per delay line (delay 1, delay 2), editor coordinates.
struct DelayPlaces {
    // The y positions of a line's knobs, labels and toggles. Entry 0 is delay 1 above the link row
    // at y 158, and entry 1 is delay 2 below it.
    int knobY, labelY, feedbackY, crossY, invertY, panY;
    // The middles of the knobs' captions: above the knobs on the upper line, below them on the
    // lower one, so that the two lines mirror each other about the link row.
    int feedbackCaptionY, crossCaptionY, panCaptionY;
};
constexpr DelayPlaces kPlaces[2] = {{68, 44, 45, 109, 40, 76, 41, 103, 70},
                                    {201, 266, 242, 178, 275, 208, 287, 223, 253}};
constexpr int kSmallKnobCentre = 20;  // the normal knob's half width

}  // namespace

DelaySection::DelaySection(gui::UserInterface* ui, ParameterEditor& editor, LorimaneProductPlugin& plugin,
                           const StyleTable& styles, ComponentPresetHandler::MessageFunction showMessage)
    : StripSection(ui, editor, plugin, styles, kLeft, kWidth) {
    addImage(0, 80, "InputBackground");
    addKnob(5, 140, StyleTable::NormalKnob, plugin.inputLevel.index());

    for (int d = 0; d < 2; ++d) {
        const DelayPlaces& at = kPlaces[d];
        const DelayParameterSet& set = plugin.delays.set(d);
        // Each line's sync controls get the section, the line index and the line's places at x
        // 164.
        sync_[std::size_t(d)] = std::make_unique<SyncControls>(*this, d, 164, at.knobY, at.labelY);
        feedback_[std::size_t(d)] = addKnob(82, at.feedbackY, StyleTable::NormalKnob, set.feedback.index());
        crossFeedback_[std::size_t(d)] = addKnob(82, at.crossY, StyleTable::NormalKnob, set.crossFeedback.index());
        addToggle(139, at.invertY, StyleTable::Invert, set.feedbackInvert.index());
        pan_[std::size_t(d)] = addKnob(272, at.panY, StyleTable::NormalKnob, set.pan.index());
        // Short enough to lie within the feedback dimmer's width with the knobs they name.
        addCaption(82 + kSmallKnobCentre, at.feedbackCaptionY, "FEEDBACK");
        addCaption(82 + kSmallKnobCentre, at.crossCaptionY, "CROSS FB");
        addCaption(272 + kSmallKnobCentre, at.panCaptionY, "PAN");
    }

    addToggle(97, 158, StyleTable::Lock, plugin.feedbackLink.index());
    addToggle(187, 158, StyleTable::Lock, plugin.delayLink.index());
    addSelect(216, 158, StyleTable::DarkMenu, 70, plugin.delayReadStyle.index());
    gui::ToggleButton* freeze = addToggle(297, 158, StyleTable::Lock, plugin.delayFreeze.index());
    // The freeze toggle's off and on icons are replaced with the freeze art.
    freeze->iconOverride[0] = SourceArt::image("IconFreezeOff");
    freeze->iconOverride[1] = SourceArt::image("IconFreezeOn");

    presets_ = addPresetButton(306, 40, LorimaneProductPlugin::DelaysKind, std::move(showMessage));

    // Linked pairs: the same movement on both lines; the pans mirrored.
    sync_[0]->timeKnob()->joinGroup(sync_[1]->timeKnob());
    sync_[0]->offsetKnob()->joinGroup(sync_[1]->offsetKnob());
    feedback_[0]->joinGroup(feedback_[1]);
    crossFeedback_[0]->joinGroup(crossFeedback_[1]);
    pan_[0]->joinGroup(pan_[1]);
    pan_[0]->setGroupInverted(true);

    // The dimmers lie over what they dim, in this order.
    feedbackDimmer_ = new BackgroundDimmer(ui, *this);
    const gui::Point dimAt = local(82, 178);
    feedbackDimmer_->setBounds(dimAt.x, dimAt.y, 47, 112);
    feedbackDimmer_->opacity = kDelayDimmerAlpha;
    feedbackDimmer_->parent = this;
    delayDimmer_ = addImage(164, 181, "DelayDimmer");
    delayDimmer_->opacity = kDelayDimmerAlpha;
    freezeDimmer_ = addImage(0, 34, "FreezeDimmer");
    // An index of -1 makes every test in parameterChanged match, so all dimmers and sync displays
    // take their first state.
    parameterChanged(-1);
}

DelaySection::~DelaySection() = default;

void DelaySection::parameterChanged(int index) {
    LorimaneProductPlugin& p = plugin();
    // An index of -1 matches every parameter.
    auto is = [index](const AbstractPluginParameter& parameter) { return index == -1 || index == parameter.index(); };
    if (is(p.feedbackLink) || is(p.delayFreeze)) {
        const bool frozen = value(p.delayFreeze.index()) != 0.0f;
        // The feedback dimmer shows only when the link value is exactly 1 and the delay is not
        // frozen; freezing hides it and shows the freeze dimmer instead.
        feedbackDimmer_->visible = value(p.feedbackLink.index()) == 1.0f && !frozen;
        freezeDimmer_->visible = frozen;
    }
    // The delay dimmer shows only while the delay link value is exactly 1.
    if (is(p.delayLink)) delayDimmer_->visible = value(p.delayLink.index()) == 1.0f;
    for (int d = 0; d < 2; ++d) {
        const DelayParameterSet& set = p.delays.set(d);
        // A change to a line's sync switches its display between modes; a change to its time only
        // refreshes the label.
        if (is(set.sync)) sync_[std::size_t(d)]->showSync(value(set.sync.index()) != 0.0f);
        if (is(set.time)) sync_[std::size_t(d)]->refreshLabel();
    }
}
