/*
 * Routes platform mouse and wheel input from window coordinates to the event target. It owns the
 * capture, runs the wheel gesture's begin, change and end phases, and gathers invalidated
 * rectangles for the platform layer. It also counts nested window messages around a single hold of
 * the LockedObject lock. Input handlers copy the alive token before dispatching and check it
 * between steps, since a handler can destroy the root. A wheel gesture stays open while its 500 ms
 * timer runs.
 */
#include "gui/RootControl.h"

#include <algorithm>
#include <cmath>

#include "gui/Bitmap.h"
#include "gui/Timer.h"
#include "gui/UserInterface.h"

namespace gui {

RootControl::RootControl(UserInterface* ui) : Control(ui) {}

RootControl::~RootControl() {
    // Handlers still on the stack and RootMessageScope see the cleared token and stop touching the
    // root or its lock.
    alive_->alive = false;
    // The captured control is told it no longer holds the capture, since the root that granted it
    // is going away.
    if (capture_) capture_->captureState_ = NoCapture;
    capture_ = nullptr;
    eventTarget_ = this;
    if (wheelTimer_ && !isUiDestroying()) delete wheelTimer_;
    wheelTimer_ = nullptr;
}

void RootControl::paint(Canvas& canvas) {
    UserInterface* ui = userInterface();
    // A background bitmap is drawn unscaled at the origin; without one the window is filled light
    // grey.
    const Bitmap* background = ui ? ui->backgroundBitmap() : nullptr;
    if (background && !background->isEmpty())
        canvas.drawBitmap(*background, background->bounds(), {0, 0});
    else
        canvas.fillRect(localRect(), Rgba{192, 192, 192, 255});
}

void RootControl::setFocus(Control* control) {
    Control::setFocus(control);
    platformFocus();
}

void RootControl::invalidateInParent(const Rect& rect) {
    // The union grows until takePendingWindowRect clears it.
    pendingWindowRect_ = pendingWindowRect_.united(rect);
    platformInvalidate(rect);
}

Rect RootControl::takePendingWindowRect() {
    const Rect r = pendingWindowRect_;
    pendingWindowRect_ = {};
    return r;
}

void RootControl::setCapture(Control* control) {
    if (control == capture_) return;
    Control* old = capture_;
    if (old) {
        // The gesture ends while the old capture is still the event target, so that control
        // receives the WheelEnd.
        if (wheelTimer_ && wheelTimer_->running) endWheelGesture();
        old->captureState_ = NoCapture;
    }
    capture_ = control;
    eventTarget_ = control ? control : this;
    if (control) control->captureState_ = MouseCapture;
    // The platform hears only of changes between no capture and some capture, not of a move from
    // one control to another.
    if (!old && control)
        platformCaptureChanged(true);
    else if (old && !control)
        platformCaptureChanged(false);
}

void RootControl::releaseForShutdown() {
    // Only the thread holding the lock gives it up. lockDepth_ is kept, and lockHeld_ false stops
    // leaveMessage from leaving a second time.
    if (lockHeld_ && lockOwner_ == std::this_thread::get_id()) {
        lockHeld_ = false;
        leave();
    }
}

Point RootControl::toTarget(Point windowPoint) const {
    // The target's root origin is subtracted, so the target receives its own coordinates.
    return windowPoint - eventTarget_->toRoot({0, 0});
}

bool RootControl::handleMouseDown(int button, Point point, int flags) {
    const UserInterface::DispatchScope scope(userInterface());
    if (UserInterface* ui = userInterface()) {
        if (UserInterface::MouseHook* hook = ui->mouseHook();
            hook && !hook->mousePressed(button, point, flags))
            return false;
    }
    // Only the left button counts as held for cancelMode.
    if (button == 0) buttonHeld_ = true;
    // A handler may close the window; the root is then gone before the second dispatch.
    const std::shared_ptr<AliveToken> alive = alive_;
    // The move comes first so hover state is current when the press arrives.
    eventTarget_->dispatchMouseMove(toTarget(point), flags);
    if (alive->alive) eventTarget_->dispatchMouseDown(button, toTarget(point), flags);
    return true;
}

void RootControl::handleMouseMove(Point point, int flags) {
    const UserInterface::DispatchScope scope(userInterface());
    eventTarget_->dispatchMouseMove(toTarget(point), flags);
}

void RootControl::handleMouseUp(int button, Point point, int flags) {
    const UserInterface::DispatchScope scope(userInterface());
    // Only the left button's release ends the held press that cancelMode looks after.
    if (button == 0) buttonHeld_ = false;
    const std::shared_ptr<AliveToken> alive = alive_;
    eventTarget_->dispatchMouseMove(toTarget(point), flags);
    if (alive->alive) eventTarget_->dispatchMouseUp(button, toTarget(point), flags);
    // A drag released elsewhere leaves its control now, not when the pointer next moves.
    if (alive->alive) eventTarget_->dispatchHover(toTarget(point));
}

void RootControl::cancelMode() {
    if (!buttonHeld_) return;
    const UserInterface::DispatchScope scope(userInterface());
    buttonHeld_ = false;
    Control* target = eventTarget_;
    const Point outside{-1, -1};
    // A target holding a capture takes the release itself. Otherwise it goes to whatever childAt
    // reports for (-1,-1), translated into that child's coordinates.
    Control* child = target->captureState_ != NoCapture ? nullptr : target->childAt(outside);
    if (!child) {
        setCapture(nullptr);
        // Ending the wheel gesture with the capture may have deleted the target.
        if (!target->isReleased()) target->mouseUp(0, outside, 0);
    } else {
        child->dispatchMouseUp(0, outside - child->bounds.get().topLeft(), 0);
    }
}

void RootControl::handleWheel(Point point, int flags, float speedX, float speedY, float pixelsX,
                              float pixelsY) {
    // A wheel event with negligible pixel deltas on both axes neither begins nor extends a
    // gesture.
    if (std::fabs(pixelsX) <= kWheelEpsilon && std::fabs(pixelsY) <= kWheelEpsilon) return;
    const UserInterface::DispatchScope scope(userInterface());
    UserInterface* ui = userInterface();
    if (!wheelTimer_) {
        if (!ui) return;
        // The timer is created on the first wheel event that counts and then kept.
        wheelTimer_ = ui->createTimer();
        wheelTimer_->interval = 500;
        wheelTimer_->firedEvent.setOwnerHandler(this, &RootControl::wheelTimerFired);
    }
    const std::shared_ptr<AliveToken> alive = alive_;
    if (!wheelTimer_->running) {
        eventTarget_->dispatchWheel(WheelBegin, toTarget(point), flags, 0, 0, 0, 0);
        if (!alive->alive) return;
    } else {
        // The timer stops while the change is dispatched. It runs again only if the change is
        // handled and the root survives; otherwise the next event begins a new gesture.
        wheelTimer_->running = false;
    }
    // Only the speeds are clamped to [-1, 1]; the pixel deltas pass through unchanged.
    speedX = std::clamp(speedX, -1.0f, 1.0f);
    speedY = std::clamp(speedY, -1.0f, 1.0f);
    // The begin phase may have captured a control, which then is the target of the change.
    if (eventTarget_->dispatchWheel(WheelChange, toTarget(point), flags, speedX, speedY, pixelsX, pixelsY) &&
        alive->alive)
        wheelTimer_->running = true;
}

void RootControl::wheelTimerFired(void*) {
    endWheelGesture();
}

void RootControl::endWheelGesture() {
    if (wheelTimer_) wheelTimer_->running = false;
    Control* target = eventTarget_;
    const Point zero{0, 0};
    Control* handler = wheelControl_;
    // Cleared before dispatching, so a control that goes away during the end is not kept.
    wheelControl_ = nullptr;
    // A control that handled the gesture without taking the capture is not the event target: the
    // end goes to it, not to whatever lies at the target's origin.
    if (handler && handler != target && handler->captureState_ == NoCapture) {
        handler->wheel(WheelEnd, zero, 0, 0, 0, 0, 0);
        return;
    }
    if (target->captureState_ == NoCapture) {
        // With no capture, the child at the target's origin gets the end first, and the target
        // gets it only if that child does not handle it.
        if (Control* child = target->childAt(zero)) {
            if (child->dispatchWheel(WheelEnd, zero - child->bounds.get().topLeft(), 0, 0, 0, 0, 0)) return;
        }
    }
    target->wheel(WheelEnd, zero, 0, 0, 0, 0, 0);
}

void RootControl::enterMessage() {
    // Only the outermost message takes the lock: depth 0 to 1 enters, while 1 to 2 only counts.
    if (lockDepth_++ == 0) {
        enter();
        lockHeld_ = true;
        lockOwner_ = std::this_thread::get_id();
    }
}

void RootControl::leaveMessage() {
    // An unmatched leave is ignored, so the depth never goes negative.
    if (lockDepth_ <= 0) return;
    // lockHeld_ may already be false after releaseForShutdown, and then leave is not called again.
    if (--lockDepth_ == 0 && lockHeld_) {
        lockHeld_ = false;
        leave();
    }
}

int RootControl::releaseLockCompletely() {
    // The depth is returned so restoreLock can rebuild the same nesting after a modal loop.
    const int depth = lockDepth_;
    if (lockHeld_) {
        lockHeld_ = false;
        leave();
    }
    lockDepth_ = 0;
    return depth;
}

void RootControl::restoreLock(int depth) {
    // A depth of 0 takes nothing and leaves the lock free.
    if (depth > 0) {
        enter();
        lockHeld_ = true;
        lockOwner_ = std::this_thread::get_id();
    }
    lockDepth_ = depth;
}

}  // namespace gui
