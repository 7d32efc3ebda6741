/*
 * Runs the modulation section: a selection bar on top and a horizontally scrolling strip of source
 * panels, one per active set of each registered source kind. It creates a slot controller and an
 * indicator manager and registers both with the editor as target listeners. Each kind is added
 * through addSourceKind with a "New …" menu item placed before the trailing sort item, so menu
 * item k stands for kind k. parameterChanged steers updates: a count change or a full refresh (-1)
 * rebuilds the panels, other source parameters refresh the bar, and the rest refresh the slots.
 * Adding raises the count in one edit and lets the next rebuild scroll to the new panel. Removing
 * fades the panel and acts only when the removal timer fires and nothing has changed in between.
 */
#include "interface/modulation/SourceController.h"

#include <algorithm>
#include <functional>

#include "framework/AbstractParameterSetList.h"
#include "gui/Canvas.h"
#include "gui/Label.h"
#include "gui/MenuItem.h"
#include "gui/PopupMenu.h"
#include "gui/ScrollArea.h"
#include "gui/ScrollButton.h"
#include "gui/ScrollStrip.h"
#include "gui/Text.h"
#include "gui/Timer.h"
#include "gui/UserInterface.h"
#include "interface/modulation/ModulationArt.h"
#include "interface/modulation/ModulationIndicatorManager.h"
#include "interface/modulation/ModulationMatrixPluginInterface.h"
#include "interface/modulation/SourceContainer.h"
#include "interface/modulation/SourceInterface.h"
#include "interface/modulation/SourceSelectionBar.h"
#include "interface/modulation/SourceSlotController.h"
#include "interface/sources/LorimaneSourceInterface.h"
#include "modulation/ModMatrixParamController.h"
#include "modulation/ModulationSlotEditor.h"
#include "modulation/ModulationSlotParameterSetList.h"

namespace {

// Fills the section below its top margin.
constexpr gui::Rgba kBackground{34, 38, 44, 255};
constexpr gui::Rgba kHintInk{150, 156, 164, 255};
// The hint keeps to the visible strip: it wraps into lines no narrower than this.
constexpr int kHintMinimumWidth = 180;
constexpr int kHintGap = 12;
// The section's top edge stays clear for the Modulation button above it.
constexpr int kTopMargin = 2;

// The strip's content: the panels side by side; it lays them out again when one changes size.
class SourceRow : public gui::Control {
public:
    SourceRow(gui::UserInterface* ui, std::function<void()> relayout) : gui::Control(ui), relayout_(std::move(relayout)) {}
    // busy is set while layoutRow moves the panels. Without that check, each BoundsChanged it
    // causes would start another layout from inside the first.
    void childChanged(gui::Control* source, int kind) override {
        gui::Control::childChanged(source, kind);
        if (!busy && kind == BoundsChanged && relayout_) relayout_();
    }
    void paint(gui::Canvas& canvas) override {
        // Solid for the hit test: a click on the row's empty part clears the highlight.
        canvas.fillRect(localRect(), gui::Rgba{0, 0, 0, 1});
        gui::Control::paint(canvas);
    }
    bool busy = false;

private:
    std::function<void()> relayout_;
};

// The values of every parameter of a list, to tell whether anything changed it.
std::vector<float> snapshotOf(AbstractParameterSetList* list) {
    std::vector<AbstractPluginParameter*> parameters;
    list->collectParameters(parameters);
    std::vector<float> values;
    values.reserve(parameters.size());
    for (AbstractPluginParameter* p : parameters) values.push_back(p->value());
    return values;
}

}  // namespace

// By default a panel is just pointed at the set.
void SourceController::Listener::showSet(LorimaneSourceInterface& panel, int set) {
    panel.setIndex(set);
}

SourceController::SourceController(gui::UserInterface* ui, ModulationMatrixPluginInterface& editor, Listener& factory,
                                   const ModulationArt& art)
    : gui::Control(ui), editor_(editor), factory_(factory), art_(art) {
    // The menu starts with only the sort item; addSourceKind inserts each kind's item in front of
    // it.
    menu_ = ui->createPopupMenu();
    menu_->openingEvent.setOwnerHandler(this, &SourceController::menuOpening);
    auto sort = std::make_unique<gui::MenuItem>(kSortSlots);
    sort->chosenEvent.setOwnerHandler(this, &SourceController::menuItemChosen);
    menu_->addItem(std::move(sort));

    strip_ = new gui::ScrollStrip(ui, art.scrollLeft, art.scrollRight);
    strip_->parent = this;
    editor_.dragManager().addDragItem(&strip_->leftButton(), true, true);
    editor_.dragManager().addDragItem(&strip_->rightButton(), true, true);
    // Records the registration so releaseDragItems removes the two buttons only once.
    stripDragItems_ = true;
    auto* row = new SourceRow(ui, [this] { layoutRow(); });
    row_ = row;
    row_->clickEvent.setOwnerHandler(this, &SourceController::stripClicked);
    row_->parent = &strip_->area();
    hint_ = new gui::Label(ui);
    hint_->text().colour = kHintInk;
    hint_->text().size = 9;
    hint_->interactive = false;
    hint_->visible = false;
    hint_->parent = row_;

    slots_ = std::make_unique<SourceSlotController>(ui, editor_, *this);
    // Built after slots_ because it takes the slot controller, and it also listens to it.
    indicators_ = std::make_unique<ModulationIndicatorManager>(ui, editor_, *slots_);
    slots_->addListener(indicators_.get());
    editor_.addTargetListener(slots_.get());
    editor_.addTargetListener(indicators_.get());

    bar_ = new SourceSelectionBar(ui, *this);
    bar_->parent = this;

    removalTimer_ = ui->createTimer();
    removalTimer_->interval = kRemovalMs;
    removalTimer_->firedEvent.setOwnerHandler(this, &SourceController::removalFinished);
    additionTimer_ = ui->createTimer();
    additionTimer_->interval = kAdditionTimeoutMs;
    additionTimer_->firedEvent.setOwnerHandler(this, &SourceController::additionExpired);
}

SourceController::~SourceController() {
    // Both are unregistered before the interface check, so even in teardown the editor keeps no
    // pointer to them.
    editor_.removeTargetListener(slots_.get());
    editor_.removeTargetListener(indicators_.get());
    if (isUiDestroying()) return;
    releaseDragItems();
    // The lists are emptied before the panels are deleted with the children, so no dangling
    // pointer stays in kinds_.
    for (Kind& k : kinds_) k.shown.clear();
    deleteAllChildren();
    delete removalTimer_;
    delete additionTimer_;
}

void SourceController::releaseDragItems() {
    if (!stripDragItems_) return;
    stripDragItems_ = false;
    editor_.dragManager().removeDragItem(&strip_->leftButton());
    editor_.dragManager().removeDragItem(&strip_->rightButton());
}

// A null list is ignored, and sourcesPerSet is raised to at least 1. Inserting before the last
// item keeps the sort item at index kindCount().
void SourceController::addSourceKind(AbstractParameterSetList* list, const std::string& typeName, int presetKind,
                                     int sourcesPerSet) {
    if (!list) return;
    kinds_.push_back({list, typeName, presetKind, std::max(1, sourcesPerSet), {}});
    auto item = std::make_unique<gui::MenuItem>("New " + typeName);
    item->chosenEvent.setOwnerHandler(this, &SourceController::menuItemChosen);
    menu_->insertItem(menu_->itemCount() - 1, std::move(item));
}

AbstractParameterSetList* SourceController::list(int kind) const {
    return kind >= 0 && kind < kindCount() ? kinds_[std::size_t(kind)].list : nullptr;
}

// Adds the maximum source count of each earlier kind, then the set's offset. With kind 0 at 4 sets
// × 2 sources and kind 1 at 3 × 1, firstSourceOf(1, 2) is 8 + 2 = 10 with a count of 1. An unknown
// kind counts 1 source per set.
int SourceController::firstSourceOf(int kind, int set, int* count) const {
    int first = 0;
    for (int k = 0; k < kind && k < kindCount(); ++k)
        first += kinds_[std::size_t(k)].list->maximumCount() * kinds_[std::size_t(k)].sourcesPerSet;
    const int perSet = kind >= 0 && kind < kindCount() ? kinds_[std::size_t(kind)].sourcesPerSet : 1;
    if (count) *count = perSet;
    return first + set * perSet;
}

// In kind order and then set order, which is the order layoutRow places them in.
std::vector<SourceInterface*> SourceController::interfaces() const {
    std::vector<SourceInterface*> all;
    for (const Kind& k : kinds_) all.insert(all.end(), k.shown.begin(), k.shown.end());
    return all;
}

// Null for a kind or set out of range, including a set whose panel is not built yet.
SourceInterface* SourceController::interfaceOf(int kind, int set) const {
    if (kind < 0 || kind >= kindCount() || set < 0) return nullptr;
    const auto& shown = kinds_[std::size_t(kind)].shown;
    return set < int(shown.size()) ? shown[std::size_t(set)] : nullptr;
}

// --- adding and removing -------------------------------------------------------------------------

void SourceController::menuOpening(void*) {
    // A kind whose list is full can take no more: its item is greyed.
    for (int k = 0; k < kindCount() && k < menu_->itemCount(); ++k) {
        const AbstractParameterSetList* l = kinds_[std::size_t(k)].list;
        menu_->itemAt(k)->enabled = l->activeCount() < l->maximumCount();
    }
}

void SourceController::menuItemChosen(void* sender) {
    const int index = menu_->indexOf(static_cast<gui::MenuItem*>(sender));
    // Item index k is kind k, and index kindCount() is the sort item.
    if (index >= 0 && index < kindCount())
        addSource(index);
    else if (index == kindCount())
        sortSlots();
}

void SourceController::addSource(int kind) {
    // Only one addition or removal runs at a time.
    if (additionPending() || removalPending()) return;
    AbstractParameterSetList* l = list(kind);
    if (!l) return;
    const int active = l->activeCount();
    if (active >= l->maximumCount()) return;
    // The new set's index is the old active count: with 2 active, set 2 is added.
    pendingAdd_ = {kind, active};
    // Stopping and starting again restarts the timeout for this addition.
    additionTimer_->running = false;
    additionTimer_->running = true;
    const int countIndex = l->numActiveParameter().index();
    const AbstractPluginParameter& count = l->numActiveParameter();
    // The new source and its default settings are one step for undo.
    editor_.beginEdit(countIndex);
    editor_.setNormalized(countIndex, count.plainToNormalized(float(active + 1)));
    const int presetKind = kinds_[std::size_t(kind)].presetKind;
    // The controls are refreshed here only when no default preset was applied.
    const bool applied = presetKind >= 0 && factory_.applyDefaultPreset(presetKind, active);
    editor_.endEdit(countIndex);
    if (!applied) editor_.refreshControls();
}

void SourceController::removeSource(int kind, int set) {
    if (additionPending() || removalPending()) return;
    SourceInterface* shown = interfaceOf(kind, set);
    AbstractParameterSetList* l = list(kind);
    // Needs a built panel and a set within the active count.
    if (!shown || !l || set >= l->activeCount()) return;
    pendingRemove_ = {kind, set};
    removing_ = shown;
    removalSnapshot_ = snapshotOf(l);
    // The panel fades while the removal waits.
    shown->interactive = false;
    shown->opacity = 96;
    removalTimer_->running = true;
}

// The pending state is cleared before anything else, so the rebuild below sees no removal in
// progress.
void SourceController::removalFinished(void*) {
    removalTimer_->running = false;
    const Pending pending = pendingRemove_;
    pendingRemove_ = {};
    SourceInterface* shown = removing_;
    removing_ = nullptr;
    AbstractParameterSetList* l = list(pending.kind);
    if (!l) return;
    // A preset load, undo or automation since the click may have moved the sets: the click meant
    // a set that is no longer there, so nothing is removed.
    const bool unchanged = snapshotOf(l) == removalSnapshot_ && interfaceOf(pending.kind, pending.set) == shown;
    removalSnapshot_.clear();
    // A panel still listed gets its look back. The rebuild then matches panels to the current
    // sets.
    if (!unchanged) {
        if (shown && std::find(kinds_[std::size_t(pending.kind)].shown.begin(),
                               kinds_[std::size_t(pending.kind)].shown.end(),
                               shown) != kinds_[std::size_t(pending.kind)].shown.end()) {
            shown->interactive = true;
            shown->opacity = 255;
        }
        rebuild();
        return;
    }
    // The panel leaves the list before removeAt, so the rebuild re-indexes the remaining panels at
    // their new places.
    auto& list = kinds_[std::size_t(pending.kind)].shown;
    std::erase(list, shown);
    delete shown;
    const int countIndex = l->numActiveParameter().index();
    editor_.beginEdit(countIndex);
    // Framed by an edit of the count parameter, as in addSource.
    l->removeAt(pending.set);
    editor_.endEdit(countIndex);
    rebuild();
    editor_.refreshControls();
}

void SourceController::additionExpired(void*) {
    // Stops waiting: a later rebuild no longer scrolls to the added panel.
    additionTimer_->running = false;
    pendingAdd_ = {};
}

void SourceController::sortSlots() {
    ModMatrixParamController* c = editor_.slotController();
    ModulationSlotParameterSetList* slots = editor_.slotList();
    if (!c || !slots) return;
    const int countIndex = slots->numActiveParameter().index();
    editor_.beginEdit(countIndex);
    // The controller's update calls bracket the whole sort, inside an edit of the slot count
    // parameter.
    c->beginUpdate();
    ModulationSlotEditor(*c).sortSlots(slots->activeCount(), nullptr);
    c->endUpdate();
    editor_.endEdit(countIndex);
    editor_.refreshControls();
}

// --- following the parameters --------------------------------------------------------------------

int SourceController::kindOfList(int parameterIndex) {
    // The first kind whose list holds the parameter; -1 for none.
    for (int k = 0; k < kindCount(); ++k)
        if (kinds_[std::size_t(k)].list->containsParameter(parameterIndex)) return k;
    return -1;
}

void SourceController::parameterChanged(int index) {
    // -1 stands for a full refresh.
    if (index == -1) {
        rebuild();
        return;
    }
    const int kind = kindOfList(index);
    if (kind < 0) {
        slots_->refreshSlots(index);
        return;
    }
    // Only the count parameter changes how many panels there are; any other source parameter only
    // affects the bar.
    if (index == kinds_[std::size_t(kind)].list->numActiveParameter().index())
        rebuild();
    else
        bar_->refresh();
}

void SourceController::rebuild() {
    // Guards against calls made while a rebuild is already running.
    if (rebuilding_) return;
    rebuilding_ = true;
    SourceInterface* added = nullptr;
    for (int k = 0; k < kindCount(); ++k) {
        Kind& kind = kinds_[std::size_t(k)];
        const int active = kind.list->activeCount();
        for (int set = 0; set < active; ++set) {
            if (set >= int(kind.shown.size())) {
                LorimaneSourceInterface* panel = factory_.createSourceInterface(k, set);
                // If the factory gives no panel, this kind stops building panels for the rest of
                // this rebuild.
                if (!panel) break;
                auto* shown = new SourceInterface(userInterface(), *this, panel, k, kind.sourcesPerSet);
                shown->parent = row_;
                kind.shown.push_back(shown);
                // The panel built for the pending addition, so it can be scrolled into view.
                if (pendingAdd_.kind == k && pendingAdd_.set == set) added = shown;
            }
            SourceInterface* shown = kind.shown[std::size_t(set)];
            // Every panel is re-indexed, since a removal shifts the sets after it.
            shown->setIndex(set, firstSourceOf(k, set));
            shown->refresh();
        }
        // Panels beyond the count go; the one whose removal is running stays until it ends.
        while (int(kind.shown.size()) > active) {
            SourceInterface* extra = kind.shown.back();
            if (extra == removing_) break;
            kind.shown.pop_back();
            delete extra;
        }
    }
    layoutRow();
    slots_->refreshSlots(-1);
    // Scrolls only when the added panel was built in this rebuild.
    if (added) scrollToSource(pendingAdd_.kind, pendingAdd_.set);
    pendingAdd_ = {};
    additionTimer_->running = false;
    rebuilding_ = false;
}

// A slot change can change the panels' sizes and whether the hint applies.
void SourceController::slotsUpdated(int) {
    layoutRow();
    updateHint();
    bar_->refresh();
}

void SourceController::updateHint() {
    const std::string text = hintText();
    hint_->text().text = text;
    hint_->visible = !text.empty();
    layoutRow();
}

std::string SourceController::hintText() const {
    int shown = 0;
    for (const Kind& k : kinds_) shown += int(k.shown.size());
    // No hint is shown with any active slot or more than one panel. One panel gets the no-slots
    // hint and none gets the no-sources hint.
    if (slots_->activeSlotCount() > 0 || shown > 1) return {};
    return shown == 1 ? kHintNoSlots : kHintNoSources;
}

// --- layout --------------------------------------------------------------------------------------

void SourceController::layoutRow() {
    // row_ is always the SourceRow made in the constructor.
    auto* row = static_cast<SourceRow*>(row_);
    if (row->busy) return;
    row->busy = true;
    int x = 0;
    int height = strip_->area().height();
    for (SourceInterface* shown : interfaces()) {
        // Centred vertically and clamped at 0: a strip 100 high and a panel 80 high give y 10.
        shown->setPosition({x, std::max(0, (height - shown->height()) / 2)});
        x += shown->width() + SourceInterface::kGap * 2;
    }
    if (hint_->visible.get()) {
        // One line when the visible strip has room for it, else wrapped to the room there is.
        gui::Text& t = hint_->text();
        // With the strip 600 wide and panels up to x 300, the room is 600 − 300 − 24 − 2 margins.
        // When the panels fill the strip, room stays at 180 and the hint widens the row, so it
        // scrolls into view.
        const int room = std::max(kHintMinimumWidth, strip_->area().width() - x - 2 * kHintGap -
                                                         2 * gui::MultiLabel::kMargin);
        t.wrapMode = gui::Text::SingleLine;
        t.maximumWidth = 0;
        // Measured as a single line first, and wrapped to the room only when that line is wider.
        if (t.getWidth() > room) {
            t.wrapMode = gui::Text::WordWrap;
            t.maximumWidth = room;
        }
        // The label's margins inside, and room for the descenders.
        const int w = t.getWidth() + 2 * gui::MultiLabel::kMargin + 2;
        const int h = t.getHeight() + 2 * gui::MultiLabel::kMargin + 2;
        hint_->setBounds(x + kHintGap, std::max(0, (height - h) / 2), w, h);
        x += kHintGap + w + kHintGap;
    }
    // At least as wide as the visible strip: a click on the empty part right of the panels lands
    // on the row and clears the highlight.
    row_->setBounds(row_->bounds.get().left, 0, std::max({x, 1, strip_->area().width()}), height);
    row->busy = false;
    // The bar follows the new positions.
    bar_->refresh();
}

void SourceController::resized() {
    // The bar sits under the top margin, and the strip fills what is left below it, never with a
    // negative height.
    bar_->setBounds(0, kTopMargin, width(), kBarHeight);
    strip_->setBounds(0, kTopMargin + kBarHeight + 2, width(), std::max(0, height() - kTopMargin - kBarHeight - 4));
    // A click on an arrow moves the strip by half of what shows.
    const int step = std::max(1, strip_->area().width() / 2);
    // A strip area 500 wide moves 250 pixels per click.
    strip_->leftButton().clickStep = step;
    strip_->rightButton().clickStep = step;
    layoutRow();
}

void SourceController::scrollToSource(int kind, int set) {
    SourceInterface* shown = interfaceOf(kind, set);
    if (!shown) return;
    gui::ScrollArea& area = strip_->area();
    // The panel's left edge relative to the visible area, since the row's left carries the scroll
    // offset.
    const int left = row_->bounds.get().left + shown->bounds.get().left;
    const float centred = area.scrollPosition() + float(left - (area.width() - shown->width()) / 2);
    // Centres a panel that fits: area 600, panel 200 and left 500 scroll by 300, putting the panel
    // at 200. A wider panel is aligned at its left edge instead.
    area.setScrollPosition(shown->width() <= area.width() ? centred : area.scrollPosition() + float(left));
}

void SourceController::scrollToShow(const gui::Control& control) {
    gui::ScrollArea& area = strip_->area();
    // Root coordinates give the control's place within the visible area wherever it is nested.
    const int left = control.toRoot({0, 0}).x - area.toRoot({0, 0}).x;
    const int right = left + control.width();
    // The least movement that shows the control whole, with a little room beside it.
    constexpr int kRoom = 8;
    // A control at left 590 and width 30 in an area 600 wide has right 620, so the strip scrolls
    // by 28.
    if (right + kRoom > area.width())
        area.setScrollPosition(area.scrollPosition() + float(right + kRoom - area.width()));
    else if (left - kRoom < 0)
        area.setScrollPosition(area.scrollPosition() + float(left - kRoom));
}

void SourceController::stripClicked(void*) {
    // A click on the row's empty part clears the slot filter.
    slots_->clearFilter();
}

void SourceController::clicked() {
    slots_->clearFilter();
}

void SourceController::paint(gui::Canvas& canvas) {
    // The top margin is left unpainted.
    canvas.fillRect(gui::Rect::ofSize(0, kTopMargin, width(), std::max(0, height() - kTopMargin)), kBackground);
    gui::Control::paint(canvas);
}
