/*
 * Builds one filter's button for the strip's filter section: a non-interactive FilterController
 * fills the button's face and draws that filter as a single dot's curve, the drag axes and reset
 * list are wired to the filter's parameter set, and a title sits beside the enable switch. The
 * constructor records the index range from the filter's frequency to its enable parameter, and
 * showParameter uses that range to skip changes to other parameters. For each change it does pass
 * on, showParameter refreshes the curve and fades it while the face is disabled. resized keeps the
 * curve under the switch, and paintFace draws the title.
 */
#include "interface/delay/FilterButton.h"

#include <string>

#include "engine/LorimanePlugin.h"
#include "gui/Canvas.h"
#include "gui/ToggleButton.h"
#include "interface/delay/StyleTable.h"
#include "interface/filter/FilterController.h"
#include "interface/sources/SourceArt.h"

namespace {

constexpr int kCurveBorder = 8;
constexpr int kSwitchMargin = 4;
constexpr int kSwitchSize = 14;

}  // namespace

FilterButton::FilterButton(gui::UserInterface* ui, ParameterEditor& editor, LorimanePlugin& plugin,
                           const StyleTable& styles, ComponentDisplay* display, int component, int filter,
                           gui::DragManager* dragManager)
    : ModulationComponentButton(ui, editor, display, component, dragManager,
                                styles.button(StyleTable::ComponentEnabled)),
      filter_(filter) {
    // showParameter counts every index from freq's to enabled's, inclusive, as this filter's own,
    // so the set's other parameters must lie in that range to redraw the curve.
    const FilterParameterSet& set = plugin.filters.set(filter);
    firstParameter_ = set.freq.index();
    lastParameter_ = set.enabled.index();
    enabledParameter_ = set.enabled.index();
    hint = kHelp;

    curve_ = new FilterController(ui, &editor);
    curve_->border = kCurveBorder;
    curve_->gridColour = gui::Rgba{0, 0, 0, 0};
    curve_->lineColour = gui::Rgba{69, 69, 69, 255};
    curve_->activeFill = curve_->inactiveFill = gui::Rgba{SourceArt::kTeal.red, SourceArt::kTeal.green,
                                                          SourceArt::kTeal.blue, 150};
    // Not hit by the pointer, so drags and clicks over the curve reach the button itself.
    curve_->interactive = false;
    // The enabled slot is -1 and pan is given, the reverse of the panel display's dots, which take
    // enabled and leave pan at -1.
    curve_->addDot(set.freq.index(), set.peak.index(), set.response.index(), set.slope.index(), -1, set.pan.index(),
                   set.characteristic.index());
    curve_->parent = this;
    link(curve_);

    setParameter(Horizontal, set.freq.index());
    setParameter(Vertical, set.peak.index());
    setParameter(AlternateHorizontal, set.pan.index());
    setParameter(AlternateVertical, set.response.index());
    // Slope and characteristic are on no drag axis; listing them here adds them to what the button
    // resets.
    addResetParameter(set.slope.index());
    addResetParameter(set.characteristic.index());
    setEnableParameter(set.enabled.index(), styles.button(StyleTable::Enable));

    title_.text = "FILTER " + std::to_string(filter + 1);
    title_.size = 7;
    title_.bold = true;
    // Light enough to read on the button's dark face at its small size.
    title_.colour = gui::Rgba{200, 205, 212, 255};
    // Places the curve and the enable switch for the button's current size.
    resized();
}

void FilterButton::showParameter(int parameter) {
    // Only the filter's own parameters concern the button.
    if (parameter != -1 && (parameter < firstParameter_ || parameter > lastParameter_)) return;
    ModulationComponentButton::showParameter(parameter);
    if (curve_) {
        curve_->refreshDots();
        // Dimmed to kDisabledOpacity while the face is disabled, fully opaque otherwise.
        curve_->opacity = isFaceDisabled() ? kDisabledOpacity : 255;
        curve_->invalidateAll();
    }
}

void FilterButton::resized() {
    ModulationComponentButton::resized();
    if (curve_) curve_->setBounds(0, 0, width(), height());
    if (enableSwitch()) {
        enableSwitch()->setBounds(kSwitchMargin, kSwitchMargin, kSwitchSize, kSwitchSize);
        // Above the curve.
        bringToFront(enableSwitch());
    }
}

void FilterButton::paintFace(gui::Canvas& canvas) {
    // Beside the enable switch, clear of the modulation indicator in the top-right corner.
    const int left = kSwitchMargin + kSwitchSize + 4;
    // The right-hand kSwitchSize is kept free; a button 80 wide leaves 80 - 22 - 14 = 44 for the
    // title.
    title_.maximumWidth = width() - left - kSwitchSize;
    // Centres the title on the switch's row: a title 9 high lands at y = 4 + (14 - 9) / 2 = 6
    // (integer division).
    canvas.drawText(title_, {left, kSwitchMargin + (kSwitchSize - title_.getHeight()) / 2});
}
