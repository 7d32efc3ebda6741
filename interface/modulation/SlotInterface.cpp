/*
 * A single row of the modulation matrix that edits one slot through a target selector, a
 * horizontal level slider, invert and bypass toggles, a remove button and a warning sign. setIndex
 * unbinds whatever the row was bound to and binds each control to the chosen slot's parameters
 * through the editor. The level slider is bound with its level's target, so it becomes that
 * target's control. bindings_ records every binding, so re-indexing and destruction unbind exactly
 * those. refresh and setHighlight follow the slot controller: the warning shows for a connected
 * slot the controller calls invalid, and the highlight state tints or dims the row.
 */
#include "interface/modulation/SlotInterface.h"

#include <initializer_list>
#include <memory>
#include <string>

#include "framework/AbstractPluginParameter.h"
#include "gui/Bitmap.h"
#include "gui/Canvas.h"
#include "gui/Image.h"
#include "gui/LevelButton.h"
#include "gui/MenuItem.h"
#include "gui/PopupMenu.h"
#include "gui/SelectButton.h"
#include "gui/ToggleButton.h"
#include "interface/modulation/AbstractSlotController.h"
#include "interface/modulation/ModulationArt.h"
#include "interface/modulation/ModulationMatrixPluginInterface.h"
#include "gui/UserInterface.h"
#include "modulation/ModMatrixParamController.h"
#include "modulation/ModulationLayout.h"
#include "modulation/ModulationSlotParameterSetList.h"

namespace {

// Hover texts for the row's controls.
constexpr const char* kTargetHint =
    "The Target button lets you select one of the available modulation targets that will be modulated by the source "
    "of this modulation slot.";
constexpr const char* kLevelHint =
    "The Modulation Level slider determines the amount of modulation for the modulation connection. Drag it "
    "horizontally; hold the linking key to change every slot of the same source together.";
constexpr const char* kBypassHint = "The Bypass button temporarily disables the modulation slot.";
constexpr const char* kInvertHint =
    "The +/\xE2\x80\x93 button for a slot controls whether the modulation signal is inverted or not, before it is "
    "used to modulate the selected target.";
// With these sizes the controls sit at x 0, 106, 148, 168 and 188, and the warning follows at 204.
constexpr int kTargetWidth = 104, kGap = 2;
// Opacity out of 255 for a row whose state is Dimmed; any other state draws at 255.
constexpr int kDimmedOpacity = 110;

// One text per whole plain value from minimum to maximum inclusive, so a range of 0 to 3 gives
// four names. A null parameter gives an empty list.
std::vector<std::string> itemsOf(const AbstractPluginParameter* p) {
    std::vector<std::string> names;
    if (!p) return names;
    for (int v = int(p->minValue()); v <= int(p->maxValue()); ++v) names.push_back(p->plainToText(float(v)));
    return names;
}

}  // namespace

// The target selector. Its menu groups the targets by section and source ("Delay 1", "XLFO 2", "Slot
// Levels"), in target order, so that any target is two moves away; the targets of sources that are
// not in use cannot be chosen, and a group with none to choose is greyed as a whole.
class SlotInterface::TargetButton : public gui::SelectButton {
public:
    TargetButton(gui::UserInterface* ui, const gui::Button::Style* style, ModulationMatrixPluginInterface& editor)
        : gui::SelectButton(ui, style), editor_(editor) {}

protected:
    gui::PopupMenu* menuForPress() override {
        // The menu object is reused but its items are rebuilt on each press, so the enabled states
        // reflect which targets are in use at that moment.
        if (!menu_) menu_ = userInterface()->createPopupMenu();
        menu_->clearItems();
        // Cleared together with the items, so leafChosen only matches items of the current build.
        leaves_.clear();
        const std::vector<std::string>& names = items();
        // Item 0 is "no target"; item i is target i - 1.
        if (!names.empty()) addLeaf(*menu_, 0, names[0], true);
        // Counts targets across all groups in layout order. Target t is shown by names[t + 1],
        // because name 0 is "no target".
        int target = 0;
        for (int g = 0; g < modulationlayout::kTargetGroupCount; ++g) {
            const modulationlayout::TargetGroup& group = modulationlayout::kTargetGroups[g];
            const int per = modulationlayout::itemCount(group);
            const bool slots = g == modulationlayout::SlotTargets;
            // Slot levels get a single submenu, with one item per set labelled by the set's own
            // label. Every other group gets one submenu per set, built inside the loop.
            auto* submenu = slots ? new gui::MenuItem("Slot Levels") : nullptr;
            for (int set = 0; set < group.sets; ++set) {
                const std::string label = *group.prefix ? group.prefix + (" " + std::to_string(set + 1)) : "";
                // A group without a prefix (the input and output levels) lists its items alone.
                if (!slots) submenu = *group.prefix ? new gui::MenuItem(label) : new gui::MenuItem("Input and Output");
                for (int item = 0; item < per; ++item, ++target) {
                    // Stops filling a set when the parameter has fewer names than the layout
                    // counts.
                    if (target + 1 >= int(names.size())) break;
                    const std::string& full = names[std::size_t(target + 1)];
                    // Inside its group a target goes by its own name: "Time" under "Delay 1".
                    std::string shown = full;
                    if (slots)
                        shown = label;
                    else if (!label.empty() && full.rfind(label + " ", 0) == 0)
                        shown = full.substr(label.size() + 1);
                    // The item's index is target + 1, while isTargetInUse takes the 0-based
                    // target.
                    addLeaf(*submenu, target + 1, shown, editor_.isTargetInUse(target));
                }
                if (!slots) addGroup(submenu);
            }
            if (slots) addGroup(submenu);
        }
        return menu_.get();
    }

private:
    // index is the item's position in the button's list, so it is compared with value - minimum
    // and turned back with minimum + index on choice.
    void addLeaf(gui::Menu& menu, int index, const std::string& name, bool enabled) {
        auto* item = new gui::MenuItem(name);
        item->enabled = enabled;
        // No item is marked while the button stands for several values.
        item->checkMark = !multiple && index == value - minimum;
        item->chosenEvent.addHandler(this, &TargetButton::leafChosen);
        menu.addItem(item);
        leaves_.emplace_back(item, index);
    }
    // An empty submenu is deleted rather than added. A filled one is enabled when any of its
    // leaves is.
    void addGroup(gui::MenuItem* group) {
        if (group->itemCount() == 0) {
            delete group;
            return;
        }
        bool any = false, marked = false;
        for (int i = 0; i < group->itemCount(); ++i) {
            any = any || group->itemAt(i)->enabled;
            marked = marked || group->itemAt(i)->checkMark.get();
        }
        group->enabled = any;
        // The group of the chosen target carries its mark too, so the way to it shows.
        group->checkMark = marked;
        menu_->addItem(group);
    }
    void leafChosen(void* sender) {
        for (const auto& [item, index] : leaves_)
            if (item == sender) {
                editTo(minimum + index);
                // The chosen item now stands for every value the button showed.
                multiple = false;
                return;
            }
    }

    ModulationMatrixPluginInterface& editor_;
    std::unique_ptr<gui::PopupMenu> menu_;
    // The chosen item's index in the button's list, by menu item.
    std::vector<std::pair<gui::MenuItem*, int>> leaves_;
};

// With no art, every control gets a null style. The target items are read once from the first
// slot's target parameter and kept for whichever slot setIndex later assigns.
SlotInterface::SlotInterface(gui::UserInterface* ui, AbstractSlotController& slots, const ModulationArt* art)
    : gui::Control(ui), slots_(slots), editor_(slots.editor()) {
    setSize(kWidth, kHeight);
    ModulationSlotParameterSetList* list = editor_.slotList();
    target_ = new TargetButton(ui, art ? art->slotTarget : nullptr, editor_);
    if (list && list->getSetCount() > 0) target_->setItems(itemsOf(&list->set(0).target));
    target_->text().size = 7;
    target_->text().wrapMode = gui::Text::Ellipsis;
    target_->textMargin = 3;
    target_->hint = kTargetHint;
    level_ = new gui::LevelButton(ui, art ? art->slotLevel : nullptr);
    level_->horizontal = true;
    level_->hint = kLevelHint;
    level_->iconOverride[0] = level_->iconOverride[1] = ModulationArt::image("ButtonSlotLevelOn");
    invert_ = new gui::ToggleButton(ui, art ? art->slotInner : nullptr);
    invert_->iconOverride[0] = ModulationArt::image("IconPositive");
    invert_->iconOverride[1] = ModulationArt::image("IconNegative");
    invert_->hint = kInvertHint;
    bypass_ = new gui::ToggleButton(ui, art ? art->slotInner : nullptr);
    bypass_->iconOverride[0] = ModulationArt::image("IconSlotBypassedOff");
    bypass_->iconOverride[1] = ModulationArt::image("IconSlotBypassedOn");
    bypass_->hint = kBypassHint;
    remove_ = new gui::Button(ui, art ? art->close : nullptr);
    remove_->iconOverride[0] = remove_->iconOverride[1] = ModulationArt::image("IconCloseSmall");
    remove_->hint = kRemoveHint;
    remove_->clickEvent.setOwnerHandler(this, &SlotInterface::removeClicked);
    const gui::Bitmap* sign = ModulationArt::image("SlotWarning");
    // Without the bitmap the warning is an empty image, so warning_ is never null here.
    warning_ = sign ? new gui::Image(ui, const_cast<gui::Bitmap*>(sign)) : new gui::Image(ui);
    warning_->hint = kWarningHint;
    warning_->visible = false;
    int x = 0;
    target_->setBounds(x, 0, kTargetWidth, kHeight);
    x += kTargetWidth + kGap;
    level_->setBounds(x, 1, 40, 14);
    x += 40 + kGap;
    invert_->setBounds(x, 1, 18, 14);
    x += 18 + kGap;
    bypass_->setBounds(x, 1, 18, 14);
    x += 18 + kGap;
    remove_->setBounds(x, 1, 14, 14);
    // Setting parent makes each control a child of the row, so deleteAllChildren in the destructor
    // frees them.
    for (gui::Control* c : std::initializer_list<gui::Control*>{target_, level_, invert_, bypass_, remove_, warning_})
        c->parent = this;
    layoutExtras();
}

SlotInterface::~SlotInterface() {
    // When the whole interface is going, neither unbinding nor child deletion is done here.
    if (isUiDestroying()) return;
    releaseBindings();
    deleteAllChildren();
}

// A null control or negative parameter index is ignored and not recorded. Each binding made is
// remembered for releaseBindings.
void SlotInterface::bind(int parameter, gui::ValueControl* control, int target) {
    if (!control || parameter < 0) return;
    editor_.bindControl(parameter, control, target);
    bindings_.emplace_back(parameter, control);
}

void SlotInterface::releaseBindings() {
    for (auto [parameter, control] : bindings_) editor_.unbindControl(parameter, control);
    bindings_.clear();
}

void SlotInterface::setIndex(int slot) {
    // Released first, so a row's controls are never bound to two slots at once. An out-of-range
    // slot leaves the row unbound, though slot_ still changes.
    releaseBindings();
    slot_ = slot;
    ModulationSlotParameterSetList* list = editor_.slotList();
    if (!list || slot < 0 || slot >= list->getSetCount()) return;
    ModulationSlotParameterSet& s = list->set(slot);
    bind(s.target.index(), target_);
    bind(s.level.index(), level_, s.level.target());
    bind(s.invert.index(), invert_);
    bind(s.bypass.index(), bypass_);
}

void SlotInterface::layoutExtras() {
    // Two pixels right of the remove button, at the same height.
    if (warning_ && remove_) warning_->setBounds(remove_->bounds.get().right + kGap, 1, 14, 14);
}

void SlotInterface::refresh() {
    if (!warning_) return;
    warning_->visible = warningShown();
    opacity = highlight_ == AbstractSlotController::Dimmed ? kDimmedOpacity : 255;
    invalidateAll();
}

bool SlotInterface::warningShown() const {
    ModMatrixParamController* c = editor_.slotController();
    if (!c || slot_ < 0) return false;
    // Shown only for a slot with both a source and a target, not bypassed, that the controller
    // reports as invalid.
    return c->getSource(slot_) >= 0 && c->getTarget(slot_) >= 0 && !c->isBypassed(slot_) && !c->isSlotValid(slot_);
}

void SlotInterface::setHighlight(int state) {
    // An unchanged state causes no repaint.
    if (state == highlight_) return;
    highlight_ = state;
    invalidateAll();
}

void SlotInterface::removeClicked(void*) {
    // The row may be destroyed by what follows.
    const int slot = slot_;
    slots_.removeSlot(slot);
}

void SlotInterface::paint(gui::Canvas& canvas) {
    // The tint is drawn before the children, so it lies beneath the controls.
    if (highlight_ == AbstractSlotController::Highlighted)
        canvas.fillRect(localRect(), gui::Rgba{72, 192, 204, 60});
    gui::Control::paint(canvas);
}
