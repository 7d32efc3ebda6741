/*
 * Runs one drag as an overlay over a fixed list of target controls. begin takes the mouse from the
 * source, mouseMove tracks which target the pointer is over, a dwell timer reports a pointer
 * resting on one, and mouseUp ends the drag and closes the stage. Targets and the source are
 * linked, so deleting one clears the stage's pointer to it. The optional shared flag is true from
 * begin until the drag ends or the stage is deleted mid-drag.
 */
#include "gui/DragStage.h"

#include <algorithm>

#include "gui/RootControl.h"
#include "gui/Timer.h"
#include "gui/UserInterface.h"

namespace gui {

DragStage::DragStage(UserInterface* ui, std::vector<Control*> targets, bool* dragFlag)
    : Overlay(ui), targets_(std::move(targets)), dragFlag_(dragFlag), dwellTimer_(ui->createTimer()) {
    doubleClickEnabled = false;
    dwellTimer_->interval = kDwellMs;
    dwellTimer_->firedEvent.setOwnerHandler(this, &DragStage::dwelled);
    for (Control* t : targets_) link(t);
}

DragStage::~DragStage() {
    // A stage deleted mid-drag still clears the shared flag; after mouseUp it was already cleared
    // there.
    if (finished_ == Running && dragFlag_) *dragFlag_ = false;
    UserInterface* ui = userInterface();
    if (!ui->isDestroying()) delete dwellTimer_;
}

void DragStage::linkRemoved(Component* component) {
    Overlay::linkRemoved(component);
    // The component is half destroyed: compared as what it still is, never cast to a control.
    std::replace_if(
        targets_.begin(), targets_.end(), [component](const Control* c) { return c == component; }, nullptr);
    if (component == source_) source_ = nullptr;
}

Control* DragStage::hoveredControl() const {
    return hovered_ >= 0 && hovered_ < static_cast<int>(targets_.size()) ? targets_[hovered_] : nullptr;
}

int DragStage::highlightState(int index) const {
    // The hovered target gets state 2 and every other target 1; a hovered_ of -1 matches no index.
    return index == hovered_ ? 2 : 1;
}

void DragStage::collectTargets() {
    for (Control* t : targets_) {
        if (!t) continue;
        addHighlight(t);
        t->dragStateChanged(DragStarted);
    }
}

void DragStage::begin(Control* source, std::unique_ptr<DragObject> object, int) {
    if (dragFlag_) *dragFlag_ = true;
    source_ = source;
    if (source_) link(source_);
    object_ = std::move(object);
    collectTargets();
    show();
    // End the source's press without a click, then take the mouse with a press of our own.
    const Point outside{-1, -1};
    if (source_) {
        // With no capture on the source, the release goes to its child at the outside point, given
        // in the child's coordinates; otherwise the capture is released through the root before
        // the source hears the release.
        Control* child = source_->captureState() == NoCapture ? source_->childAt(outside) : nullptr;
        if (child) {
            child->mouseUp(0, outside - child->bounds.get().topLeft(), 0);
        } else {
            releaseCaptureThroughRoot();
            source_->mouseUp(0, outside, 0);
        }
    }
    if (RootControl* r = root()) r->dispatchMouseDown(0, {0, 0}, 0);
}

// Entering and leaving tell the hovered target, repaint it and start or stop the dwell timer. Any
// other kind, a drop included, answers false here, so mouseUp records Cancelled.
bool DragStage::targetEvent(int kind, Point, int) {
    Control* target = hoveredControl();
    switch (kind) {
        case TargetEntered:
            if (target) {
                target->dragStateChanged(DragEntered);
                target->invalidateAll();
            }
            dwellTimer_->running = true;
            return true;
        case TargetLeft:
            if (target) {
                target->dragStateChanged(DragLeft);
                target->invalidateAll();
            }
            dwellTimer_->running = false;
            return true;
        default:
            return false;
    }
}

void DragStage::mouseMove(Point point, int flags) {
    Overlay::mouseMove(point, flags);
    if (finished_ != Running) return;
    const int target = targetAt(point);
    if (target == hovered_) return;
    // The old target is left before hovered_ changes and the new one entered after it, because
    // targetEvent finds its control through hovered_.
    if (hovered_ >= 0) targetEvent(TargetLeft, point, flags);
    hovered_ = target;
    if (hovered_ >= 0) targetEvent(TargetEntered, point, flags);
}

void DragStage::dwelled(void*) {
    // Stopping the timer makes the dwell fire once per entry; the next entry starts it again.
    dwellTimer_->running = false;
    if (Control* target = hoveredControl()) target->dragStateChanged(DragDwelled);
}

void DragStage::mouseUp(int, Point point, int flags) {
    if (finished_ != Running) return;
    const bool accepted = targetEvent(TargetDrop, point, flags);
    // The state leaves Running first, so later moves and releases are ignored and the destructor
    // leaves the flag alone.
    finished_ = accepted ? Dropped : Cancelled;
    if (dragFlag_) *dragFlag_ = false;
    dwellTimer_->running = false;
    // Every surviving target hears the end, not only the hovered one, as every target heard
    // DragStarted in collectTargets.
    for (Control* t : targets_)
        if (t) t->dragStateChanged(DragEnded);
    close();
}

void DragStage::close() {
    // Closing is posted to the UI as a deferred message for this stage instead of being done
    // inside the release handler.
    userInterface()->postDeferred(this, 0, 0);
}

}  // namespace gui
