/*
 * Keeps the registry of components, the two event FIFOs with their deferred calls, the hint timer
 * and the background bitmap. Events posted from any thread are drained on the UI thread by
 * processEvents, parameter FIFO first, and a special general-FIFO event runs the deferred calls
 * queued under deferredMutex_. Components deleted during a dispatch are parked in the shared
 * DispatchState and destroyed when the outermost DispatchScope on that thread ends. The queue is
 * reference-counted and the state is held by shared_ptr, so a handler may destroy the user
 * interface mid-dispatch.
 */
#include "gui/UserInterface.h"

#include <algorithm>

#include "gui/Bitmap.h"
#include "gui/Component.h"
#include "gui/RootControl.h"
#include "gui/Timer.h"

namespace gui {

UserInterface::UserInterface()
    : queue_(new EventQueue),
      uiThread_(std::this_thread::get_id()),
      dispatch_(std::make_shared<DispatchState>()) {
    queue_->owner = this;
    dispatch_->owner = this;
}

UserInterface::~UserInterface() {
    destroyComponents();
    background_.reset();
    dispatch_->owner = nullptr;
    queue_->owner = nullptr;
    // A processEvents that is still running holds a second reference and deletes the queue itself
    // when it finishes.
    if (--queue_->referenceCount == 0) delete queue_;
}

void UserInterface::destroyComponents() {
    destroying_ = true;
    // Destructors set their own entries to none; entries added meanwhile are visited too. A
    // component waiting for a dispatch to return goes now as well.
    for (size_t i = 0; i < components_.size(); ++i) {
        // Indexing instead of iterators: while destroying_ is set, unregisterComponent nulls the
        // entry instead of erasing it, so indices stay valid. The size is read again on each pass,
        // so components created during teardown are reached too.
        if (Component* c = components_[i]) delete c;
    }
    components_.clear();
    // Drops the parked pointers so that no later scope end destroys them again.
    dispatch_->released.clear();
    hintTimer_ = nullptr;
    frameTimers_.clear();
}

void UserInterface::registerComponent(Component* component) {
    components_.push_back(component);
}

void UserInterface::unregisterComponent(Component* component) {
    {
        std::lock_guard<std::mutex> lock(deferredMutex_);
        // Dropping its queued deferred calls keeps runDeferredCalls from calling into the deleted
        // component.
        std::erase_if(deferred_, [component](const DeferredCall& d) { return d.component == component; });
    }
    if (component == hintTimer_) hintTimer_ = nullptr;
    auto it = std::find(components_.begin(), components_.end(), component);
    if (it == components_.end()) return;
    // During destroyComponents the vector is being indexed, so the entry is nulled rather than
    // erased.
    if (destroying_)
        *it = nullptr;
    else
        components_.erase(it);
}

UserInterface::DispatchScope::DispatchScope(UserInterface* ui) {
    if (!ui) return;
    state_ = ui->dispatch_;
    const std::thread::id self = std::this_thread::get_id();
    if (state_->depth == 0) state_->thread = self;
    // A dispatch on another thread (not serialised with this one) neither waits nor is waited for.
    if (state_->thread != self) return;
    ++state_->depth;
    counted_ = true;
}

UserInterface::DispatchScope::~DispatchScope() {
    if (!counted_) return;
    // Only the outermost scope on the dispatching thread destroys the parked components.
    if (--state_->depth == 0) destroyReleased(state_);
}

void UserInterface::destroyReleased(const std::shared_ptr<DispatchState>& state) {
    // Destructors may delete further components (at once now) or release waiting ones themselves.
    while (state->owner && state->depth == 0 && !state->released.empty()) {
        Component* c = state->released.front();
        // Removed before destroying, so a destructor that opens and closes its own scope (which
        // calls this again) cannot destroy it twice. The loop rechecks owner and depth on each
        // pass, since a destructor may destroy the user interface or run inside a new dispatch.
        state->released.erase(state->released.begin());
        Component::destroy(c);
    }
}

bool UserInterface::defersDestruction() const {
    return !destroying_ && dispatch_->depth > 0 && dispatch_->thread == std::this_thread::get_id();
}

size_t UserInterface::releasedCount() const {
    return dispatch_->released.size();
}

void UserInterface::keepReleased(Component* component) {
    dispatch_->released.push_back(component);
    // It takes no deferred calls any more, as if it were gone.
    std::lock_guard<std::mutex> lock(deferredMutex_);
    std::erase_if(deferred_, [component](const DeferredCall& d) { return d.component == component; });
}

bool UserInterface::takeReleased(Component* component) {
    auto& list = dispatch_->released;
    auto it = std::find(list.begin(), list.end(), component);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

std::string UserInterface::modifierName(int flag) const {
    switch (flag) {
        case 1:
            return "Shift";
        case 2:
            return "Alt";
        case 4:
            return "Ctrl";
        default:
            return std::string();
    }
}

std::string UserInterface::modifiersText(int flags) const {
    std::string text;
    // The order is Ctrl, Shift, Alt, then 128, joined by "+": flags 5 gives "Ctrl+Shift". Flag 128
    // has no name in this base modifierName, so only an override gives it text.
    for (int flag : {4, 1, 2, 128}) {
        if (!(flags & flag)) continue;
        if (!text.empty()) text += "+";
        text += modifierName(flag);
    }
    return text;
}

bool UserInterface::postEvent(int32_t code, int32_t value, bool parameterFifo, bool mayGrow) {
    const Event e{code, value};
    LockFreeFifo<Event>& fifo = parameterFifo ? queue_->parameter : queue_->general;
    return mayGrow ? fifo.push(e) : fifo.pushWithoutGrowing(e);
}

void UserInterface::postDeferred(Component* component, int code, int value) {
    {
        std::lock_guard<std::mutex> lock(deferredMutex_);
        deferred_.push_back({component, code, value});
    }
    // The wake-up event is posted after the call is queued, so it never finds the call missing.
    // One event runs every call queued by then, and later events may find the deque empty.
    postEvent(kDeferredCallCode, 0);
}

size_t UserInterface::pendingDeferredCalls() const {
    std::lock_guard<std::mutex> lock(deferredMutex_);
    return deferred_.size();
}

void UserInterface::processEvents() {
    DispatchScope scope(this);
    EventQueue* q = queue_;
    // The extra reference keeps the queue alive if a listener destroys the user interface; the
    // destructor then only drops its own reference.
    ++q->referenceCount;
    drain(q, q->parameter);
    drain(q, q->general);
    if (--q->referenceCount == 0) delete q;
}

void UserInterface::drain(EventQueue* q, LockFreeFifo<Event>& fifo) {
    Event e;
    // A count below 2 means the user interface's reference is gone, so draining stops.
    while (q->referenceCount.load() >= 2 && fifo.pop(e)) {
        if (e.code == kDeferredCallCode) {
            runDeferredCalls(q);
            continue;
        }
        // Iterates backwards by index and rechecks the size, because a listener may remove itself
        // or others while handling the event.
        for (size_t i = q->listeners.size(); i > 0; --i) {
            if (!q->owner.load()) return;
            if (i <= q->listeners.size()) q->listeners[i - 1]->eventReceived(e.code, e.value);
        }
    }
}

void UserInterface::runDeferredCalls(EventQueue* q) {
    for (;;) {
        UserInterface* ui = q->owner.load();
        if (!ui) return;
        DeferredCall call;
        {
            std::lock_guard<std::mutex> lock(ui->deferredMutex_);
            if (ui->deferred_.empty()) return;
            call = ui->deferred_.front();
            ui->deferred_.pop_front();
        }
        // Called outside the lock, so the call may post further deferred calls, which this loop
        // then also runs.
        call.component->deferredCall(call.code, call.value);
    }
}

void UserInterface::addListener(Listener* listener) {
    if (std::find(queue_->listeners.begin(), queue_->listeners.end(), listener) == queue_->listeners.end())
        queue_->listeners.push_back(listener);
}

void UserInterface::removeListener(Listener* listener) {
    std::erase(queue_->listeners, listener);
}

void UserInterface::setHint(const std::string& text) {
    if (!hintTimer_) {
        if (destroying_) return;
        hintTimer_ = createTimer();
        if (!hintTimer_) return;
        hintTimer_->interval = kHintDelayMs;
        hintTimer_->firedEvent.setOwnerHandler(this, &UserInterface::hintTimerFired);
    }
    if (!text.empty()) {
        hintText_ = text;
        hintTimer_->running = false;
        // Switching off and then on restarts the delay, so the hint shows kHintDelayMs after the
        // last non-empty setHint.
        hintTimer_->running = true;
        return;
    }
    hintTimer_->running = false;
    if (hintText_.empty()) return;
    hintText_.clear();
    // Iterates a copy, since showHint may add or remove listeners.
    const std::vector<Listener*> listeners = queue_->listeners;
    for (size_t i = listeners.size(); i > 0; --i) listeners[i - 1]->showHint(hintText_);
}

void UserInterface::hintTimerFired(void*) {
    // Stopping the timer here makes each hint a single tick.
    hintTimer_->running = false;
    const std::vector<Listener*> listeners = queue_->listeners;
    for (size_t i = listeners.size(); i > 0; --i) listeners[i - 1]->showHint(hintText_);
}

bool UserInterface::setBackgroundImage(const uint8_t* data, size_t size) {
    std::unique_ptr<Bitmap> decoded = createBitmap();
    if (!decoded || !decoded->load(data, size)) return false;
    RootControl* root = getRootControl();
    // Without a root control the image's own size is the target, so the image is used as decoded.
    const int W = root ? root->width() : decoded->width();
    const int H = root ? root->height() : decoded->height();
    if (decoded->width() == W && decoded->height() == H) {
        background_ = std::move(decoded);
        return true;
    }
    // Reuses the previous background bitmap, resized, when there is one.
    std::unique_ptr<Bitmap> fitted = background_ ? std::move(background_) : createBitmap();
    fitted->setSize(W, H);
    Canvas& canvas = fitted->canvas();
    canvas.drawBitmap(*decoded, decoded->bounds(), {0, 0});
    // Fill the width by repeating the image's rightmost columns. An image less than half as wide
    // as the root repeats its whole width as often as needed.
    const int w = decoded->width();
    // Worked through with an image 100 wide and a root 250 wide: the first pass has n 100 and
    // copies columns from offset 0 into 100–200, and the second has n 50 and copies columns 50–99
    // into 200–250. The w > 0 test keeps an empty image from looping forever.
    for (int x = w; w > 0 && x < W;) {
        const int n = std::min(w, W - x);
        canvas.drawBitmap(*decoded, Rect{x, 0, x + n, decoded->height()}, {w - n, 0});
        x += n;
    }
    fitted->requestUpdate();
    background_ = std::move(fitted);
    return true;
}

void UserInterface::addFrameTimer(Timer* timer) {
    if (std::find(frameTimers_.begin(), frameTimers_.end(), timer) == frameTimers_.end())
        frameTimers_.push_back(timer);
}

void UserInterface::removeFrameTimer(Timer* timer) {
    std::erase(frameTimers_, timer);
}

void UserInterface::tickFrameTimers() {
    // Iterates a copy and fires only timers still listed, since a tick may stop or delete other
    // timers.
    const std::vector<Timer*> timers = frameTimers_;
    for (Timer* t : timers) {
        if (std::find(frameTimers_.begin(), frameTimers_.end(), t) != frameTimers_.end()) t->fire();
    }
}

}  // namespace gui
