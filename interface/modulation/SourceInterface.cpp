/*
 * Builds one source's entry in the strip: the product's panel on the left and a SourceContainer on
 * the right, with a drag button per source and a remove button laid along the panel's title row.
 * setIndex passes the first source number to the container on every call, but it points the panel
 * at a new set, and lays out again, only when the set really changes. The remove button hands this
 * kind and set to the controller's removeSource. layout reruns whenever the panel or the container
 * reports new bounds, and layingOut_ keeps its own moves from starting it again.
 */
#include "interface/modulation/SourceInterface.h"

#include "gui/Button.h"
#include "interface/delay/SectionPresetButton.h"
#include "interface/modulation/ModulationArt.h"
#include "interface/modulation/SourceContainer.h"
#include "interface/modulation/SourceController.h"
#include "interface/modulation/SourceDragButton.h"
#include "interface/sources/LorimaneSourceInterface.h"

namespace {
constexpr int kTitleButtonY = 0;
}

SourceInterface::SourceInterface(gui::UserInterface* ui, SourceController& controller, LorimaneSourceInterface* panel,
                                 int kind, int sourceCount)
    : gui::Control(ui), controller_(controller), panel_(panel), kind_(kind), sourceCount_(sourceCount) {
    panel_->parent = this;
    const ModulationArt& art = controller_.art();
    for (int i = 0; i < sourceCount_; ++i) {
        auto* b = new SourceDragButton(ui, *this, i, art.drag);
        // A one-source panel gets the plain drag icon; with two or more sources, button 0 gets the
        // X icon and every later button the Y icon.
        const char* icon = sourceCount_ == 1 ? "IconSourceDrag" : (i == 0 ? "IconSourceX" : "IconSourceY");
        b->iconOverride[0] = b->iconOverride[1] = ModulationArt::image(icon);
        b->parent = this;
        drag_.push_back(b);
    }
    remove_ = new gui::Button(ui, art.close);
    remove_->iconOverride[0] = remove_->iconOverride[1] = ModulationArt::image("IconCloseSmall");
    remove_->hint = kRemoveHint;
    remove_->clickEvent.setOwnerHandler(this, &SourceInterface::removeClicked);
    remove_->parent = this;
    container_ = new SourceContainer(ui, controller_, sourceCount_, panel_->height());
    container_->parent = this;
    layout();
}

SourceInterface::~SourceInterface() {
    // While the whole UI is being torn down, this skips deleting its children.
    if (isUiDestroying()) return;
    deleteAllChildren();
}

void SourceInterface::setIndex(int set, int firstSource) {
    firstSource_ = firstSource;
    container_->setFirstSource(firstSource);
    // The container takes the first source number before this early return, so a shift in source
    // numbers with an unchanged set still reaches it.
    if (set == set_) return;
    set_ = set;
    controller_.factory().showSet(*panel_, set);
    // The panel's Preset button is made for the set it shows.
    layout();
}

void SourceInterface::refresh() {
    panel_->refresh();
}

void SourceInterface::close() {
    controller_.removeSource(kind_, set_);
}

void SourceInterface::removeClicked(void*) {
    close();
}

void SourceInterface::childChanged(gui::Control* source, int kind) {
    gui::Control::childChanged(source, kind);
    // Without the layingOut_ check, the setPosition and setSize calls inside layout would report
    // BoundsChanged and call layout again.
    if (!layingOut_ && kind == BoundsChanged && (source == panel_ || source == container_)) layout();
}

void SourceInterface::layout() {
    layingOut_ = true;
    const int panelWidth = panel_->width();
    // Title buttons are placed right to left, starting 4 pixels inside the panel's right edge with
    // 2 pixels between neighbours, each centred in an 18-pixel band; for example, a 132-wide panel
    // and a 14-wide remove button put that button at x 114.
    int x = panelWidth - 4 - remove_->width();
    remove_->setPosition({x, kTitleButtonY + (18 - remove_->height()) / 2});
    // The panel's Preset button stands next to the remove button.
    if (gui::Button* presets = panel_->presetButton()) {
        x -= presets->width() + 2;
        presets->setPosition({x, kTitleButtonY + (18 - presets->height()) / 2});
    }
    // Walking backwards leaves drag button 0 leftmost.
    for (int i = sourceCount_ - 1; i >= 0; --i) {
        SourceDragButton* b = drag_[std::size_t(i)];
        x -= b->width() + 2;
        b->setPosition({x, kTitleButtonY});
    }
    panel_->setPosition({0, 0});
    container_->setPosition({panelWidth + kGap, 0});
    // The control spans the panel, the gap and the container, and is exactly as tall as the panel.
    setSize(panelWidth + kGap + container_->width(), panel_->height());
    layingOut_ = false;
}
