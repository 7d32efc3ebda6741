/*
 * Dims the window around chosen controls and paints those controls again on top in a highlight
 * state. Over the pass-through controls it leaves a rectangular opening, where it neither paints
 * nor takes hits. show attaches it to the root at full size and fades it in. hide fades it out,
 * then deletes it through a deferred call with code 0. linkRemoved keeps both lists free of
 * destroyed controls.
 */
#include "gui/Overlay.h"

#include <algorithm>

#include "gui/Animation.h"
#include "gui/RootControl.h"
#include "gui/UserInterface.h"

namespace gui {

Overlay::Overlay(UserInterface* ui) : AnimatedControl(ui) {
    // An overlay takes the mouse from its first frame: its fade-in starts at an opacity of 1,
    // far below the usual threshold, and clicks must not reach the controls it covers.
    hitThreshold = 0;
}

void Overlay::show() {
    if (RootControl* r = root()) {
        parent = r;
        bounds = r->localRect();
    }
    Animator* a = animator;
    if (!a) return;
    // Starting at 1 rather than 0 makes the overlay hittable at once, given the threshold of 0 set
    // in the constructor.
    opacity = 1;
    auto* fade = new FadeAnimation(a, this, 255);
    fade->duration = kShowFadeMs;
}

void Overlay::hide() {
    Animator* a = animator;
    // With no animator the overlay vanishes at once and is deleted on the deferred call with code
    // 0, which deferredCall treats as deletion.
    if (!a) {
        opacity = 0;
        userInterface()->postDeferred(this, 0, 0);
        return;
    }
    auto* fade = new FadeAnimation(a, this, 0);
    // fadedOut posts the same deferred deletion, so the overlay is not deleted from inside the
    // animation's finished event.
    fade->finishedEvent.addHandler(this, &Overlay::fadedOut);
}

void Overlay::fadedOut(void*) {
    userInterface()->postDeferred(this, 0, 0);
}

void Overlay::deferredCall(int code, int value) {
    if (code == 0) {
        delete this;
        return;
    }
    AnimatedControl::deferredCall(code, value);
}

void Overlay::addHighlight(Control* control) {
    if (!control) return;
    highlights_.push_back(control);
    link(control);
    invalidateAll();
}

void Overlay::addPassThrough(Control* control) {
    if (!control) return;
    passThrough_.push_back(control);
    link(control);
    invalidateAll();
}

// For showing controls at (10,10) and (50,10), each 20 by 20, the opening runs from (10,10) to
// (70,30), so it takes in the gap between them too.
Rect Overlay::opening() const {
    Rect hole;
    for (const Control* c : passThrough_) {
        if (!c || !c->isShowing()) continue;
        const Point at = offsetOf(c);
        const Rect r = Rect::ofSize(at.x, at.y, c->width(), c->height());
        hole = hole.united(r);
    }
    return hole;
}

int Overlay::hitAlpha(Point point) const {
    // Alpha 0 inside the opening falls at the threshold of 0, so the overlay is not hit there and
    // the pointer reaches the controls below.
    return opening().contains(point) ? 0 : AnimatedControl::hitAlpha(point);
}

void Overlay::linkRemoved(Component* component) {
    AnimatedControl::linkRemoved(component);
    // Pass-through entries are erased, since only their union matters, while highlight slots stay
    // so that indices from targetAt keep meaning the same control.
    std::erase_if(passThrough_, [component](const Control* c) { return c == component; });
    // The component is half destroyed: compared as what it still is, never cast to a control.
    std::replace_if(
        highlights_.begin(), highlights_.end(), [component](const Control* c) { return c == component; },
        nullptr);
}

int Overlay::highlightState(int) const {
    return 1;
}

Point Overlay::offsetOf(const Control* control) const {
    // Comparing both origins in root coordinates maps the control into overlay coordinates, so
    // highlights need not be children of the overlay.
    return control->toRoot({0, 0}) - toRoot({0, 0});
}

int Overlay::targetAt(Point point) const {
    // Walks from the last added, so where highlights overlap the one painted on top wins.
    for (size_t i = highlights_.size(); i > 0; --i) {
        const Control* c = highlights_[i - 1];
        if (!c || !c->isShowing() || !c->visible || !c->interactive) continue;
        const Point p = point - offsetOf(c);
        if (c->contains(p) && c->getLocalBounds().contains(p)) return static_cast<int>(i) - 1;
    }
    return -1;
}

void Overlay::paint(Canvas& canvas) {
    const Rect hole = opening().intersection(localRect());
    if (hole.isEmpty()) {
        canvas.fillRect(localRect(), colour);
    } else {
        const Rect all = localRect();
        // The hole is framed by four bands: full-width above and below it, then strips left and
        // right of it between hole.top and hole.bottom, so no pixel is filled twice.
        canvas.fillRect({all.left, all.top, all.right, hole.top}, colour);
        canvas.fillRect({all.left, hole.bottom, all.right, all.bottom}, colour);
        canvas.fillRect({all.left, hole.top, hole.left, hole.bottom}, colour);
        canvas.fillRect({hole.right, hole.top, all.right, hole.bottom}, colour);
    }
    for (size_t i = 0; i < highlights_.size(); ++i) {
        Control* c = highlights_[i];
        if (!c || !c->isShowing()) continue;
        const Point at = offsetOf(c);
        const Canvas::State saved = canvas.saveState();
        // Only within what this repaint covers, so nothing is composed twice.
        const Rect clip = c->localRect().intersection(canvas.clip().movedBy(-at.x, -at.y));
        if (!clip.isEmpty()) {
            // The origin moves to the control and the clip is already in its coordinates, so the
            // control paints as if at its own origin.
            canvas.setOrigin(canvas.origin() + at);
            canvas.setClip(clip);
            c->paintInState(canvas, highlightState(static_cast<int>(i)));
        }
        canvas.restoreState(saved);
    }
}

}  // namespace gui
