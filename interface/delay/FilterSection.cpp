/*
 * Builds the strip's filter section: three stacked routing diagrams, L/R captions for the
 * per-channel diagram, the two filter buttons, the routing select and the preset button.
 * parameterChanged rounds the routing value to pick the one visible diagram and the buttons'
 * places. It swaps the captions between L/R and M/S with the channel mode, then hands every change
 * to both buttons, which filter out the parameters that are not theirs.
 */
#include "interface/delay/FilterSection.h"

#include <cmath>

#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/SelectButton.h"
#include "interface/delay/FilterButton.h"
#include "interface/delay/StyleTable.h"
#include "product/LorimaneProductPlugin.h"

namespace {

// Indexed by the rounded routing value: 0 serial, 1 parallel, 2 per channel.
constexpr const char* kRoutingImages[3] = {"FilterSerialBack", "FilterParallelBack", "FilterPerChannelBack"};

}  // namespace

FilterSection::FilterSection(gui::UserInterface* ui, ParameterEditor& editor, LorimaneProductPlugin& plugin,
                             const StyleTable& styles, ComponentDisplay* strip, int panelComponent,
                             gui::DragManager* dragManager,
                             ComponentPresetHandler::MessageFunction showMessage)
    : StripSection(ui, editor, plugin, styles, kLeft, kWidth) {
    // All three share one place; parameterChanged leaves just one of them visible.
    for (int r = 0; r < 3; ++r) routing_[std::size_t(r)] = addImage(325, 94, kRoutingImages[r]);
    // Above the two channels' lines of the per-channel diagram, at its left end.
    channels_[0] = addCaption(333, 106, "L");
    channels_[1] = addCaption(333, 196, "R");
    for (int f = 0; f < 2; ++f) {
        // Each button gets panelComponent as its component.
        auto* button = new FilterButton(ui, editor, plugin, styles, strip, panelComponent, f, dragManager);
        button->parent = this;
        buttons_[std::size_t(f)] = button;
    }
    buttons_[0]->linkWith(buttons_[1]);
    addSelect(398, 40, StyleTable::DarkMenu, 80, plugin.filterRouting.index());

    presets_ = addPresetButton(480, 40, LorimaneProductPlugin::FiltersKind, std::move(showMessage));
    // Shows the current routing, channel mode and curves.
    parameterChanged(-1);
}

void FilterSection::parameterChanged(int index) {
    const int routingIndex = plugin().filterRouting.index();
    if (index == -1 || index == routingIndex) {
        // Rounded to the nearest choice: a value of 2.0 shows the per-channel diagram, makes the
        // captions visible and stacks the buttons.
        const int routing = int(std::lround(value(routingIndex)));
        for (int r = 0; r < 3; ++r) routing_[std::size_t(r)]->visible = r == routing;
        for (gui::Label* channel : channels_) channel->visible = routing == 2;
        // Only serial (0) puts the buttons side by side; parallel and per channel both use
        // kStacked.
        const ButtonPlaces& places = routing == 0 ? kSerial : kStacked;
        buttons_[0]->setPosition(places.first);
        buttons_[1]->setPosition(places.second);
    }
    const int modeIndex = plugin().channelMode.index();
    if (index == -1 || index == modeIndex) {
        // A channel mode value of 1 or more counts as Mid/Side.
        const bool midSide = value(modeIndex) >= 1.0f;
        channels_[0]->text().text = midSide ? "M" : "L";
        channels_[1]->text().text = midSide ? "S" : "R";
        for (gui::Label* channel : channels_) channel->invalidateAll();
    }
    // Every index goes to both buttons, which ignore those outside their filter.
    for (FilterButton* b : buttons_) b->showParameter(index);
}
