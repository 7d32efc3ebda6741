/*
 * Provides the shared base of one modulation source panel: a title row, an optional Preset button,
 * factories for child controls and a record of every parameter binding. setIndex drives the flow:
 * it releases the old bindings, renames the panel, rebuilds the Preset button for the new set,
 * then calls the subclass's bindSet, whose controls are bound through bindParameter so that
 * releaseBindings can undo them all. Children are parented to the panel and deleted with it by
 * deleteAllChildren. The Preset button is rebuilt from the factory whenever the set or the factory
 * changes.
 */
#include "interface/sources/LorimaneSourceInterface.h"

#include "framework/AbstractPluginParameter.h"
#include "gui/Image.h"
#include "gui/Knob.h"
#include "gui/SelectButton.h"
#include "gui/ToggleButton.h"
#include "gui/UserInterface.h"
#include "interface/ParameterEditor.h"
#include "interface/delay/SectionPresetButton.h"
#include "interface/sources/SourceTitles.h"
#include "persistence/ComponentPresetHandler.h"

LorimaneSourceInterface::LorimaneSourceInterface(gui::UserInterface* ui, ParameterEditor& editor,
                                                 const SourceLayout& layout, int kind)
    : gui::Control(ui), editor_(editor), layout_(layout), art_(std::make_unique<SourceArt>(ui)), kind_(kind) {
    // The title sits in the title row's band and takes no input, so presses fall through to the
    // panel.
    title_ = new gui::Label(ui);
    title_->text().bold = true;
    title_->text().size = 8;
    title_->text().colour = SourceArt::kInk;
    title_->setBounds(4, 1, 120, kTitleHeight - 2);
    title_->interactive = false;
    title_->parent = this;
}

LorimaneSourceInterface::~LorimaneSourceInterface() {
    // The editor frame goes before the user interface; when the interface is torn down there is
    // nobody left to unbind from.
    if (isUiDestroying()) return;
    releaseBindings();
    deleteAllChildren();
}

void LorimaneSourceInterface::setIndex(int set) {
    // Bindings of the old set must go before set_ changes, or they would stay tied to the previous
    // set's parameters.
    releaseBindings();
    set_ = set;
    title_->text().text = sourcetitles::title(kind_, set);
    displayName_ = sourcetitles::displayName(kind_, set);
    // Comes after set_ is updated, since the factory is asked for the new set's handler.
    makePresetButton();
    // A set outside the layout's count leaves the controls unbound, though the title and name
    // still change.
    if (set >= 0 && set < layout_.setCount(kind_)) bindSet(set);
    refresh();
    invalidateAll();
}

void LorimaneSourceInterface::setPresetHandlerFactory(PresetHandlerFactory factory) {
    presetHandlers_ = std::move(factory);
    makePresetButton();
}

void LorimaneSourceInterface::makePresetButton() {
    // A handler serves one set: the button is made again for each set the panel shows.
    std::unique_ptr<ComponentPresetHandler> handler;
    if (presetHandlers_ && set_ >= 0) handler = presetHandlers_(set_);
    // The same handler instance means the same presets, so the existing button stays and the new
    // handler is dropped.
    if (presetButton_ && handler && handler->instance() == presetButton_->handler().instance()) return;
    // Without a handler for this set the panel ends with no Preset button.
    delete presetButton_;
    presetButton_ = nullptr;
    if (!handler) return;
    presetButton_ = new SectionPresetButton(userInterface(), std::move(handler), art_->button);
    presetButton_->iconOverride[0] = presetButton_->iconOverride[1] = SourceArt::image("IconSave");
    presetButton_->hint = kPresetHint;
    presetButton_->doubleClickEnabled = false;
    // At the top right; whoever lays out the title row places it beside the remove button.
    presetButton_->setBounds(width() - kPresetButtonSize - 4, 1, kPresetButtonSize, kPresetButtonSize);
    presetButton_->parent = this;
}

void LorimaneSourceInterface::bindParameter(int index, gui::ValueControl* control, const std::string& hint) {
    // Invalid input is skipped and nothing is recorded, so releaseBindings never sees it.
    if (!control || index < 0) return;
    if (!hint.empty())
        control->hint = hint;
    else if (AbstractPluginParameter* p = parameter(index))
        control->hint = p->helpText();
    editor_.bindControl(index, control);
    // The pair is kept so releaseBindings can unbind exactly what was bound.
    bindings_.emplace_back(index, control);
}

void LorimaneSourceInterface::releaseBindings() {
    // Each control is unbound from the very index it was bound to, then the list is emptied.
    for (auto [index, control] : bindings_) editor_.unbindControl(index, control);
    bindings_.clear();
}

AbstractPluginParameter* LorimaneSourceInterface::parameter(int index) const {
    return editor_.parameter(index);
}

void LorimaneSourceInterface::setParameter(int index, float normalized) {
    // A missing parameter is ignored; otherwise the edit is wrapped in begin/end so it counts as
    // one gesture.
    if (!parameter(index)) return;
    editor_.beginEdit(index);
    editor_.setNormalized(index, normalized);
    editor_.endEdit(index);
}

gui::Knob* LorimaneSourceInterface::addKnob(int x, int y, bool ring) {
    auto* knob = new gui::Knob(userInterface(), ring ? art_->ring : art_->knob);
    knob->setPosition({x, y});
    knob->parent = this;
    return knob;
}

gui::ToggleButton* LorimaneSourceInterface::addToggle(int x, int y, const char* iconOn, const char* iconOff,
                                                      const std::string& hint) {
    auto* button = new gui::ToggleButton(userInterface(), art_->button);
    // Slot 0 is the off picture and slot 1 the on picture, which is why the arguments are swapped
    // here.
    button->iconOverride[0] = SourceArt::image(iconOff);
    button->iconOverride[1] = SourceArt::image(iconOn);
    button->setPosition({x, y});
    button->hint = hint;
    button->parent = this;
    return button;
}

gui::SelectButton* LorimaneSourceInterface::addSelector(int x, int y, int width) {
    auto* selector = new gui::SelectButton(userInterface(), art_->button);
    // The height comes from the button art so selectors line up with the other buttons.
    selector->setBounds(x, y, width, art_->button->height);
    selector->text().size = 7;
    selector->text().colour = SourceArt::kInk;
    selector->parent = this;
    return selector;
}

gui::Image* LorimaneSourceInterface::addImage(int x, int y, const char* name) {
    const gui::Bitmap* picture = SourceArt::image(name);
    // The shared pictures are never changed; the image only draws them.
    auto* image = picture ? new gui::Image(userInterface(), const_cast<gui::Bitmap*>(picture))
                          : new gui::Image(userInterface());
    // With no picture found the image keeps default bounds and draws nothing useful.
    if (picture) image->setBounds(x, y, picture->width(), picture->height());
    image->interactive = false;
    image->parent = this;
    return image;
}

void LorimaneSourceInterface::fillItems(gui::SelectButton& selector, const AbstractPluginParameter* p) {
    if (!p) return;
    std::vector<std::string> names;
    // One item per whole value from minimum to maximum: a range of 0 to 3 gives four names, item k
    // being the text of value k plus the minimum.
    for (int v = int(p->minValue()); v <= int(p->maxValue()); ++v) names.push_back(p->plainToText(float(v)));
    selector.setItems(std::move(names));
}

gui::Label* LorimaneSourceInterface::addCaption(int x, int y, int width, const char* text) {
    auto* label = new gui::Label(userInterface());
    label->text().text = text;
    label->text().size = 7;
    label->text().colour = SourceArt::kInkDim;
    label->setBounds(x, y, width, 14);
    label->interactive = false;
    label->parent = this;
    return label;
}

void LorimaneSourceInterface::paint(gui::Canvas& canvas) {
    const gui::Rect r = localRect();
    // Body, darker title band, a separator under the title and an edge on the right.
    canvas.fillRect(r, SourceArt::kPanel);
    canvas.fillRect({0, 0, r.right, kTitleHeight}, SourceArt::kPanelDark);
    canvas.drawHLine(0, kTitleHeight, r.right, SourceArt::kDeep);
    canvas.drawVLine(r.right - 1, 0, r.bottom, SourceArt::kDeep);
}

void LorimaneSourceInterface::resized() {
    // The whole panel is redrawn, since the title band spans the full width.
    gui::Control::resized();
    invalidateAll();
}
