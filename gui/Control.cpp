/*
 * Keeps a tree of controls consistent as their properties change. Changes to bounds, opacity,
 * visibility, opaqueness and parent update the parent's child lists, dirty areas and child layout,
 * and are reported through childChanged. Invalidation collects a dirty rectangle in local
 * coordinates, which update() hands on to the parent after moving it by the control's position.
 * Input enters at the top: each dispatch method hit-tests children from the topmost down, passes
 * the event on in child coordinates, or else calls the control's own virtual handler; mouse
 * capture always goes through the root control. paintTree paints a control and then its children
 * under nested canvas clips and origins.
 */
#include "gui/Control.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gui/RootControl.h"
#include "gui/UserInterface.h"

namespace gui {

Control::Control(UserInterface* ui) : Component(ui) {}

// Setting a child's parent to null runs the child's propertyChanged, which calls removeChild here
// and shrinks children_. The loop therefore ends once every child is detached; the children are
// not deleted.
Control::~Control() {
    while (!children_.empty()) children_.back()->parent = nullptr;
    // Capture and the remembered wheel control are dropped through the root, except while the user
    // interface is torn down and for the root itself.
    if (!isUiDestroying()) {
        RootControl* r = root();
        if (r && static_cast<Control*>(r) != this) {
            if (captureState_ != NoCapture) r->setCapture(nullptr);
            r->forgetWheelControl(this);
        }
    }
    clearing_ = true;
    parent = nullptr;
}

void Control::released() {
    Component::released();
    if (!isUiDestroying()) {
        RootControl* r = root();
        if (r && static_cast<Control*>(r) != this) {
            // The gesture's end (and the capture's) still reach the control, which is whole here.
            if (captureState_ != NoCapture) r->setCapture(nullptr);
            r->forgetWheelControl(this);
        }
    }
    // Leaving the parent here takes the control out of the tree at once, even while its destructor
    // still waits for a dispatch to end. Dispatch code detects this through isReleased and
    // currentParent_.
    parent = nullptr;
}

RootControl* Control::root() const {
    UserInterface* ui = userInterface();
    return ui ? ui->getRootControl() : nullptr;
}

bool Control::isUiDestroying() const {
    UserInterface* ui = userInterface();
    return !ui || ui->isDestroying();
}

void Control::releaseCaptureThroughRoot() {
    if (isUiDestroying()) return;
    if (RootControl* r = root()) r->setCapture(nullptr);
}

void Control::propertyChanged(AbstractProperty* property) {
    if (property == &bounds) {
        const Rect old = cachedBounds_;
        const Rect now = bounds.get();
        beginUpdate();
        // The old area is invalidated while localRect_ still has the old size, so the place the
        // control leaves gets repainted.
        invalidate(localRect_);
        localRect_ = {0, 0, now.width(), now.height()};
        // dirty_ stays pinned to the same place in the parent. Moving from left 0 to left 10 turns
        // dirty {0,0,50,20} into {-10,0,40,20}, which invalidateInParent later maps back to parent
        // x 0..50.
        if (!dirty_.isEmpty()) dirty_ = dirty_.movedBy(old.left - now.left, old.top - now.top);
        cachedBounds_ = now;
        invalidate(localRect_);
        // Children are laid out only on a size change; a pure move keeps them where they are
        // relative to this control.
        if (old.width() != now.width() || old.height() != now.height()) {
            layoutChildren(old.width(), old.height());
            resized();
        }
        tellParentAndListeners(BoundsChanged);
        endUpdate();
    } else if (property == &opacity) {
        if (visible) {
            dirty_ = localRect_;
            requestUpdate();
        }
        tellParentAndListeners(OpacityChanged);
    } else if (property == &visible) {
        if (opacity > 0) {
            dirty_ = localRect_;
            requestUpdate();
        }
        tellParentAndListeners(VisibilityChanged);
    } else if (property == &opaque) {
        tellParentAndListeners(OpaqueChanged);
    } else if (property == &parent) {
        // currentParent_ mirrors the parent property, so the old parent can still be reached after
        // the property has changed. Only listeners are told here, since the two parents get
        // ChildRemoved and ChildAdded.
        if (currentParent_) currentParent_->removeChild(this);
        currentParent_ = parent.get();
        if (currentParent_) currentParent_->addChild(this);
        tellListeners(ParentChanged);
    }
}

void Control::tellListeners(int kind) {
    // The index loop re-reads the size on each pass, so a listener added by a handler is also
    // reached and no iterator goes stale. Listeners that are not controls are skipped.
    for (size_t i = 0; i < listeners_.size(); ++i) {
        if (auto* c = dynamic_cast<Control*>(listeners_[i])) c->childChanged(this, kind);
    }
}

void Control::tellParentAndListeners(int kind) {
    if (currentParent_) currentParent_->childChanged(this, kind);
    tellListeners(kind);
}

// Called when a linked component is destroyed, so a destroyed listener leaves listeners_.
void Control::linkRemoved(Component* component) {
    std::erase(listeners_, component);
}

void Control::addListener(Component* listener) {
    // Null and duplicate listeners are ignored. The link tells each side when the other is
    // destroyed.
    if (!listener || std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) return;
    listeners_.push_back(listener);
    link(listener);
}

void Control::addChild(Control* child) {
    // An insertionIndex_ outside 0..size-1 appends, which puts the child on top: childAt tests
    // from the back, and paintTree paints in list order.
    if (insertionIndex_ < 0 || insertionIndex_ >= static_cast<int>(children_.size()))
        children_.push_back(child);
    else
        children_.insert(children_.begin() + insertionIndex_, child);
    if (child->opaque) opaqueChildren_.push_back(child);
    invalidate(child->cachedBounds_);
    if (child->hoverTarget_) hoverTarget_ = child;
    childChanged(child, ChildAdded);
}

void Control::removeChild(Control* child) {
    // During deleteAllChildren the child has already been taken out of the lists, and one
    // invalidateAll follows.
    if (clearing_) return;
    std::erase(children_, child);
    std::erase(opaqueChildren_, child);
    if (hoverTarget_ == child) hoverTarget_ = this;
    if (focusChild_ == child) focusChild_ = nullptr;
    invalidate(child->cachedBounds_);
    childChanged(child, ChildRemoved);
}

void Control::bringToFront(Control* child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    children_.erase(it);
    children_.push_back(child);
    child->invalidateAll();
}

namespace {

// Hears which of the components linked to it go away.
class GoneWatch : public Component {
public:
    explicit GoneWatch(UserInterface* ui) : Component(ui) {}
    void linkRemoved(Component* component) override { gone.push_back(component); }
    bool isGone(const Component* component) const {
        return std::find(gone.begin(), gone.end(), component) != gone.end();
    }
    std::vector<const Component*> gone;
};

// A control goes before its children, so that its destructor can still release what it holds on
// them (bindings, handlers); the children it leaves behind go after it, the same way.
void deleteFromTop(Control* control) {
    // The children are copied first because deleting the control detaches them. The watch is
    // linked to each child, so a child destroyed as part of the control's deletion is reported
    // through linkRemoved and is not deleted again. A child whose destruction is deferred is not
    // reported, and deleting it again has no effect.
    const std::vector<Control*> children = control->children();
    GoneWatch watch(control->userInterface());
    for (Control* c : children) watch.link(c);
    delete control;
    for (Control* c : children)
        if (!watch.isGone(c)) deleteFromTop(c);
}

}  // namespace

void Control::deleteAllChildren() {
    // clearing_ makes removeChild return at once when a child's parent becomes null during its
    // deletion; the child is taken out of the lists here instead, before it is deleted.
    clearing_ = true;
    while (!children_.empty()) {
        Control* child = children_.back();
        std::erase(opaqueChildren_, child);
        if (hoverTarget_ == child) hoverTarget_ = this;
        if (focusChild_ == child) focusChild_ = nullptr;
        std::erase(children_, child);
        deleteFromTop(child);
    }
    clearing_ = false;
    invalidateAll();
    // A single ChildRemoved with a null source stands for every removed child.
    childChanged(nullptr, ChildRemoved);
}

void Control::layoutChildren(int oldWidth, int oldHeight) {
    const int dW = localRect_.right - oldWidth;
    const int dH = localRect_.bottom - oldHeight;
    // Copy: a child's bounds change may reorder nothing, but handlers may attach or detach.
    const std::vector<Control*> kids = children_;
    for (Control* child : kids) {
        const int f = child->layoutFlags;
        // Exactly AttachLeft|AttachTop keeps the child fixed. AttachRight moves the right edge by
        // the width change, and the left edge too unless AttachLeft is set; with neither flag the
        // child moves by half. Example, width 200 to 300: AttachRight alone moves it 100,
        // AttachLeft|AttachRight widens it by 100, and neither flag moves it 50. Heights follow
        // the same rule.
        if (f == (AttachLeft | AttachTop)) continue;
        Rect b = child->bounds.get();
        if (f & AttachRight) {
            b.right += dW;
            if (!(f & AttachLeft)) b.left += dW;
        } else if (!(f & AttachLeft)) {
            // Integer halving truncates toward zero: dW = -5 moves the child by -2.
            b.left += dW / 2;
            b.right += dW / 2;
        }
        if (f & AttachBottom) {
            b.bottom += dH;
            if (!(f & AttachTop)) b.top += dH;
        } else if (!(f & AttachTop)) {
            b.top += dH / 2;
            b.bottom += dH / 2;
        }
        // Assigning bounds runs the child's propertyChanged, which lays out the child's own
        // children when its size changed.
        child->bounds = b;
    }
}

void Control::update() {
    fireDeferredNotifications();
    if (!dirty_.isEmpty()) {
        const Rect r = dirty_;
        // dirty_ is emptied before it is handed on, so an invalidation that arrives while the
        // parent is told starts a new area instead of being wiped.
        dirty_ = {};
        invalidateInParent(r);
    }
}

void Control::invalidate(const Rect& rect) {
    // Hidden or fully transparent controls collect nothing. Otherwise requestUpdate runs even when
    // the rectangle misses the control.
    if (!visible || opacity <= 0) return;
    const Rect r = rect.intersection(localRect_);
    if (!r.isEmpty()) dirty_ = dirty_.united(r);
    requestUpdate();
}

void Control::invalidateInParent(const Rect& rect) {
    if (currentParent_) currentParent_->invalidate(rect.movedBy(cachedBounds_.left, cachedBounds_.top));
}

Control* Control::childAt(Point point) const {
    // The search runs from the last child back, so the child painted on top is hit first; the
    // point is moved into each child's coordinates.
    for (size_t i = children_.size(); i > 0; --i) {
        Control* c = children_[i - 1];
        if (c->contains(point - c->cachedBounds_.topLeft())) return c;
    }
    return nullptr;
}

bool Control::contains(Point point) const {
    if (!visible || !interactive || !localRect_.contains(point)) return false;
    // Both sides are on a 0..255*255 scale. With hitThreshold 128 and opacity 255, a hitAlpha of
    // 128 gives 32640 < 32640 and misses, while 129 hits.
    return hitThreshold * 255 < opacity * hitAlpha(point);
}

bool Control::isShowing() const {
    const UserInterface* ui = userInterface();
    Rect r = localRect_;
    const Control* c = this;
    for (;;) {
        // r is the part still visible, cut down by each ancestor's local rectangle in turn, and
        // the walk stops at the topmost ancestor.
        if (!c->visible || c->opacity <= 0 || r.isEmpty()) return false;
        const Control* p = c->currentParent_;
        if (!p) break;
        r = r.movedBy(c->cachedBounds_.left, c->cachedBounds_.top).intersection(p->localRect_);
        c = p;
    }
    // A tree that is not attached to the window's root is not on screen.
    return !ui || !ui->getRootControl() || c == static_cast<const Control*>(ui->getRootControl());
}

bool Control::isPointShowing(Point point) const {
    const UserInterface* ui = userInterface();
    const Control* c = this;
    for (;;) {
        if (!c->visible || c->opacity <= 0 || !c->localRect_.contains(point)) return false;
        const Control* p = c->currentParent_;
        if (!p) break;
        point = point + c->cachedBounds_.topLeft();
        c = p;
    }
    return !ui || !ui->getRootControl() || c == static_cast<const Control*>(ui->getRootControl());
}

Point Control::toRoot(Point point) const {
    for (const Control* c = this; c && c->currentParent_; c = c->currentParent_)
        point = point + c->cachedBounds_.topLeft();
    return point;
}

Point Control::centreInRoot() const {
    return toRoot({localRect_.right / 2, localRect_.bottom / 2});
}

// Default behaviour of the virtual operations.

void Control::cancelMouse() {
    // A release at x = -32 lies left of localRect_, which starts at 0, so contains() fails. The
    // pending flags are cleared and mouseUpEvent fires, but no click follows.
    mouseUp(0, {-32, 0}, 0);
}

void Control::clicked() {
    clickEvent.fire(this);
}

void Control::dragStateChanged(int) {}

Rect Control::getLocalBounds() const {
    return localRect_;
}

void Control::paintInState(Canvas& canvas, int) {
    paint(canvas);
}

void Control::rightClicked() {
    rightClickEvent.fire(this);
}

void Control::doubleClicked(int, Point, int) {
    doubleClickEvent.fire(this);
}

int Control::hitAlpha(Point) const {
    return 255;
}

void Control::mouseDown(int button, Point point, int flags) {
    lastMousePosition_ = point;
    if (button == 0) {
        if (movable) {
            moving_ = true;
            pressPosition_ = point;
        }
        // A double-click press calls doubleClicked instead of arming a click, so its release does
        // not click as well.
        if ((flags & DoubleClick) && doubleClickEnabled)
            doubleClicked(button, point, flags);
        else
            clickPending_ = true;
    } else if (button == 1) {
        rightClickPending_ = true;
    }
    mouseDownEvent.fire(this);
}

void Control::mouseEntered() {
    mouseEnterEvent.fire(this);
}

void Control::mouseExited() {
    mouseExitEvent.fire(this);
}

void Control::mouseMove(Point point, int) {
    if (!moving_ || !currentParent_) return;
    const Rect& b = cachedBounds_;
    const int pw = currentParent_->width();
    const int ph = currentParent_->height();
    // The clamp keeps the pressed point inside the parent: its parent x, b.left + pressPosition_.x
    // + dx, stays within 0..pw. Example: with b.left 10, pressPosition_.x 5 and pw 100, dx stays
    // within -15..85.
    const int dx =
        std::clamp(point.x - pressPosition_.x, -b.left - pressPosition_.x, pw - b.left - pressPosition_.x);
    const int dy =
        std::clamp(point.y - pressPosition_.y, -b.top - pressPosition_.y, ph - b.top - pressPosition_.y);
    bounds = b.movedBy(dx, dy);
}

void Control::mouseUp(int, Point point, int) {
    moving_ = false;
    lastMousePosition_ = point;
    // Take the pending flags first: a click handler may delete this control.
    const bool click = clickPending_;
    const bool rightClick = rightClickPending_;
    clickPending_ = false;
    rightClickPending_ = false;
    mouseUpEvent.fire(this);
    // This test runs after mouseUpEvent, whose handlers may have changed the control.
    if (!contains(point)) return;
    if (click)
        clicked();
    else if (rightClick)
        rightClicked();
}

bool Control::wheel(int phase, Point, int flags, float speedX, float speedY, float pixelsX, float pixelsY) {
    if (phase != WheelChange) return false;
    // Step speeds come first, and the first axis that takes one ends the event. Otherwise both
    // pixel axes get a chance, and either one taking it counts. Values within kWheelEpsilon of
    // zero count as none.
    if (std::fabs(speedX) > kWheelEpsilon && wheelStep(flags, speedX, 0)) return true;
    if (std::fabs(speedY) > kWheelEpsilon && wheelStep(flags, speedY, 1)) return true;
    bool handled = false;
    if (std::fabs(pixelsX) > kWheelEpsilon) handled = wheelScroll(flags, pixelsX, 0) || handled;
    if (std::fabs(pixelsY) > kWheelEpsilon) handled = wheelScroll(flags, pixelsY, 1) || handled;
    return handled;
}

bool Control::wheelStep(int, float, int) {
    return false;
}

bool Control::wheelScroll(int, float, int) {
    return false;
}

void Control::childChanged(Control* source, int kind) {
    if (kind != OpaqueChanged || !source) return;
    // The child is erased and then re-added, so it is listed at most once and only while opaque.
    std::erase(opaqueChildren_, source);
    if (source->opaque) opaqueChildren_.push_back(source);
}

void Control::paint(Canvas&) {}

void Control::resized() {}

void Control::setFocus(Control* control) {
    // Each ancestor records the child on the path down to the focused control.
    focusChild_ = control;
    if (currentParent_) currentParent_->setFocus(this);
}

// Input dispatch.

// Every handler a dispatch step calls may delete controls (this one, a child, an ancestor). A
// deleted control stays whole until the dispatch returns (see Component) but has left the tree, so
// after each call a step checks that the controls it goes on with are still there.

void Control::dispatchMouseMove(Point point, int flags) {
    if (captureState_ == WheelCapture) {
        const Point r = toRoot(point);
        // The wheel capture ends once the pointer strays more than 4 pixels on either axis from
        // the root-space point that dispatchWheel stored.
        if (std::abs(r.x - pressPosition_.x) > 4 || std::abs(r.y - pressPosition_.y) > 4)
            releaseCaptureThroughRoot();
        if (isReleased()) return;
    }
    if (captureState_ == NoCapture) {
        if (Control* child = childAt(point)) {
            setHover(child);
            // setHover runs handlers that may delete this control or the child, or move the child
            // elsewhere; if so, the event stops.
            if (isReleased() || child->isReleased() || child->currentParent_ != this) return;
            child->dispatchMouseMove(point - child->cachedBounds_.topLeft(), flags);
            return;
        }
    }
    setHover(this);
    if (isReleased()) return;
    mouseMove(point, flags);
}

void Control::dispatchMouseDown(int button, Point point, int flags) {
    if (captureState_ == WheelCapture) {
        releaseCaptureThroughRoot();
        if (isReleased()) return;
    }
    // A press reaches the child under the point even while this control holds a capture.
    if (Control* child = childAt(point)) {
        child->dispatchMouseDown(button, point - child->cachedBounds_.topLeft(), flags);
        return;
    }
    // Button 0 focuses the control and, unless a capture is already held, captures the mouse
    // through the root for the rest of the gesture.
    if (button == 0) {
        setFocus(this);
        if (captureState_ == NoCapture && !isUiDestroying())
            if (RootControl* r = root()) r->setCapture(this);
        if (isReleased()) return;
    }
    if (UserInterface* ui = userInterface(); ui && ui->hintsEnabled()) ui->clearHint();
    if (isReleased()) return;
    mouseDown(button, point, flags);
}

void Control::dispatchMouseUp(int button, Point point, int flags) {
    if (captureState_ == NoCapture) {
        if (Control* child = childAt(point)) {
            child->dispatchMouseUp(button, point - child->cachedBounds_.topLeft(), flags);
            return;
        }
    }
    // The capture is released before mouseUp, whose click handlers may delete the control.
    if (button == 0 && captureState_ != NoCapture) {
        releaseCaptureThroughRoot();
        if (isReleased()) return;
    }
    mouseUp(button, point, flags);
}

void Control::dispatchHover(Point point) {
    if (captureState_ == NoCapture) {
        if (Control* child = childAt(point)) {
            setHover(child);
            if (isReleased() || child->isReleased() || child->currentParent_ != this) return;
            child->dispatchHover(point - child->cachedBounds_.topLeft());
            return;
        }
    }
    setHover(this);
}

bool Control::dispatchWheel(int phase, Point point, int flags, float speedX, float speedY, float pixelsX,
                            float pixelsY) {
    if (captureState_ == NoCapture) {
        if (Control* child = childAt(point)) {
            if (child->dispatchWheel(phase, point - child->cachedBounds_.topLeft(), flags, speedX, speedY,
                                     pixelsX, pixelsY))
                return true;
            // A child that let the event pass may have taken its parent with it.
            if (isReleased()) return true;
        }
    }
    const bool handled = wheel(phase, point, flags, speedX, speedY, pixelsX, pixelsY);
    // A control that deleted itself handled the event; nothing more is done with it.
    if (isReleased()) return true;
    if (handled && phase == WheelChange && !isUiDestroying()) {
        if (RootControl* r = root()) r->wheelHandledBy(this);
    }
    // A handled change that is not the gesture's end takes a wheel capture, so the rest of the
    // gesture stays with this control. This happens only if no capture is held and the pointer is
    // over the control. setCapture may run handlers, so the control is checked again before
    // captureState_ is written.
    if (handled && phase != WheelEnd) {
        if (captureState_ == NoCapture && hoverTarget_ && !isUiDestroying()) {
            if (RootControl* r = root()) {
                r->setCapture(this);
                if (isReleased()) return true;
                captureState_ = WheelCapture;
                pressPosition_ = toRoot(point);
            }
        }
        if (UserInterface* ui = userInterface(); ui && ui->hintsEnabled()) ui->clearHint();
    }
    return handled;
}

void Control::setHover(Control* target) {
    if (target == hoverTarget_) return;
    Control* old = hoverTarget_;
    hoverTarget_ = target;
    // The old target is told first, so mouseExited runs down the branch that loses the pointer.
    // This control fires its own events only when its target goes to or from null; moving between
    // two children tells only the child that is left.
    if (old && old != this) old->setHover(nullptr);
    if (isReleased()) return;
    UserInterface* ui = userInterface();
    if (!target) {
        // Leaving clears the hint whether or not hints are enabled; entering shows it only when
        // they are.
        if (ui && !hint.get().empty()) ui->clearHint();
        mouseExited();
        hoverChangedEvent.fire(this);
    } else if (!old) {
        mouseEntered();
        if (ui && !hint.get().empty() && ui->hintsEnabled()) ui->setHint(hint);
        hoverChangedEvent.fire(this);
    }
}

void Control::paintTree(Canvas& canvas) {
    const Rect r = localRect_.intersection(canvas.clip());
    if (r.isEmpty()) return;
    // The control's opacity multiplies the inherited one: 128 under 128 gives 128 * 128 / 255 =
    // 64. For a child, the caller's restoreState undoes the change.
    canvas.setOpacity(opacity * canvas.opacity() / 255);

    // Opaque children that cover a full-height or full-width strip at an edge of the area hide
    // that strip from this control's own paint.
    Rect v = r;
    // Each fully opaque, visible, opaque child that covers the whole height or width of the
    // remaining area at one of its edges trims that strip. Example: v {0,0,100,50} and a child at
    // {0,0,30,50} leave {30,0,100,50}. A child in the middle trims nothing, and each child is
    // tried once, in list order.
    for (Control* child : opaqueChildren_) {
        if (!child->visible || child->opacity != 255) continue;
        const Rect i = v.intersection(child->cachedBounds_);
        if (i.isEmpty()) continue;
        if (i.top == v.top && i.bottom == v.bottom) {
            if (i.left == v.left)
                v.left = i.right;
            else if (i.right == v.right)
                v.right = i.left;
        } else if (i.left == v.left && i.right == v.right) {
            if (i.top == v.top)
                v.top = i.bottom;
            else if (i.bottom == v.bottom)
                v.bottom = i.top;
        }
    }
    if (!v.isEmpty()) {
        canvas.setClip(v);
        paint(canvas);
    }

    // Children get the whole visible area, not the trimmed one, since the opaque children must
    // paint the strips hidden from this control.
    canvas.setClip(r);
    for (size_t k = 0; k < children_.size(); ++k) {
        Control* child = children_[k];
        if (!child->visible || child->opacity <= 0) continue;
        const Canvas::State saved = canvas.saveState();
        const Point at = child->cachedBounds_.topLeft();
        // The clip is moved into child coordinates but not cut to the child, because the child's
        // paintTree intersects it with its own localRect_.
        canvas.setClip(canvas.clip().movedBy(-at.x, -at.y));
        canvas.setOrigin(canvas.origin() + at);
        child->paintTree(canvas);
        canvas.restoreState(saved);
    }
}

}  // namespace gui
