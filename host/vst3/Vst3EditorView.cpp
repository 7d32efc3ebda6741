/*
 * Embeds the plug-in's editor in an X11 window given by the VST3 host and runs it from the host's
 * IRunLoop. attached takes the loop from the frame set by setFrame, opens an EmbeddedEditor, and
 * registers a counted event handler for each editor descriptor plus one timer; both call service.
 * removed unregisters and detaches those handlers and drops the editor, parking it in closing_
 * when called from inside service. The view holds a reference on its Vst3Plugin while it lives and
 * passes the editor's gestures on to it.
 */
#include "host/vst3/Vst3EditorView.h"

#include <cmath>
#include <cstring>
#include <string>

#include "framework/ControlWordGuard.h"
#include "host/vst3/Vst3Plugin.h"

using namespace vst3;

// The run loop's callbacks are small objects of their own: a host may keep a reference to one after
// the view let go of it, so each is counted, and one that outlives its view does nothing.
template <typename Interface>
class Vst3CountedHandler : public Interface {
public:
    explicit Vst3CountedHandler(Vst3EditorView* view) : view_(view) {}
    tresult queryInterface(const TUID iid, void** object) override {
        if (!object) return kInvalidArgument;
        if (FUnknown::iid == iid || Interface::iid == iid) {
            *object = static_cast<Interface*>(this);
            addRef();
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    uint32_t addRef() override { return ++references_; }
    uint32_t release() override {
        const uint32_t left = --references_;
        if (left == 0) delete this;
        return left;
    }
    // The view lets go: later calls do nothing.
    void detach() { view_ = nullptr; }

protected:
    virtual ~Vst3CountedHandler() = default;
    Vst3EditorView* view_;

private:
    // Starts at 1, the reference the view takes with new and gives back in unregisterAll or
    // service.
    std::atomic<uint32_t> references_{1};
};

class Vst3EditorView::EventHandler final : public Vst3CountedHandler<IEventHandler> {
public:
    using Vst3CountedHandler::Vst3CountedHandler;
    void onFDIsSet(FileDescriptor) override {
        if (view_) view_->service();
    }
};

class Vst3EditorView::TimerHandler final : public Vst3CountedHandler<ITimerHandler> {
public:
    using Vst3CountedHandler::Vst3CountedHandler;
    void onTimer() override {
        if (view_) view_->service();
    }
};

// The view holds the plug-in for as long as it lives; the destructor gives this reference back
// after viewGone.
Vst3EditorView::Vst3EditorView(Vst3Plugin& owner) : owner_(owner) {
    owner_.addRef();
}

Vst3EditorView::~Vst3EditorView() {
    ControlWordGuard controlWord;
    // A host that releases an attached view without removing it first.
    if (editor_) removed();
    // The owner is told and released only after the editor is gone, since this release may be the
    // last reference to the plug-in.
    if (frame_) frame_->release();
    owner_.viewGone(this);
    owner_.release();
}

tresult Vst3EditorView::queryInterface(const TUID iid, void** object) {
    if (!object) return kInvalidArgument;
    void* found = nullptr;
    if (FUnknown::iid == iid || IPlugView::iid == iid)
        found = static_cast<IPlugView*>(this);
    else if (IPlugViewContentScaleSupport::iid == iid)
        found = static_cast<IPlugViewContentScaleSupport*>(this);
    *object = found;
    if (!found) return kNoInterface;
    addRef();
    return kResultOk;
}

uint32_t Vst3EditorView::addRef() {
    return ++references_;
}

uint32_t Vst3EditorView::release() {
    const uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
}

tresult Vst3EditorView::isPlatformTypeSupported(FIDString type) {
    return type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
}

tresult Vst3EditorView::attached(void* parent, FIDString type) {
    ControlWordGuard controlWord;
    if (isPlatformTypeSupported(type) != kResultTrue) return kResultFalse;
    if (!parent) return kInvalidArgument;
    GenericPlugin* plugin = owner_.plugin();
    // If closing_ is still set, an editor removed during service has not been destroyed yet, so a
    // new attach is refused until it is.
    if (editor_ || closing_ || !plugin) return kResultFalse;
    // The editor runs only in the host's loop; without one there is no editor.
    void* loop = nullptr;
    if (!frame_ || frame_->queryInterface(IRunLoop::iid.bytes, &loop) != kResultOk || !loop) return kResultFalse;
    runLoop_ = static_cast<IRunLoop*>(loop);

    std::string error;
    const auto window = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(parent));
    // The plug-in's worker thread runs its deferred work.
    editor_ = EmbeddedEditor::open(*plugin, window, *this, true, error);
    // A failed registration does not stop the others. Every handler made so far sits in
    // eventHandlers_ or timer_, and removed undoes them all.
    bool registered = editor_ != nullptr;
    if (editor_) {
        for (int fd : editor_->descriptors()) {
            eventHandlers_.push_back(new EventHandler(this));
            if (runLoop_->registerEventHandler(eventHandlers_.back(), fd) != kResultOk) registered = false;
        }
        timer_ = new TimerHandler(this);
        if (runLoop_->registerTimer(timer_, EmbeddedEditor::kTimerPeriodMs) != kResultOk) registered = false;
    }
    if (!registered) {
        // A loop that refuses what the editor needs would leave it frozen: no editor then.
        removed();
        return kResultFalse;
    }
    return kResultOk;
}

void Vst3EditorView::unregisterAll() {
    for (EventHandler* handler : eventHandlers_) {
        handler->detach();
        if (runLoop_) runLoop_->unregisterEventHandler(handler);
        handler->release();
    }
    eventHandlers_.clear();
    if (timer_) {
        timer_->detach();
        if (runLoop_) runLoop_->unregisterTimer(timer_);
        timer_->release();
        timer_ = nullptr;
    }
    if (runLoop_) runLoop_->release();
    runLoop_ = nullptr;
}

tresult Vst3EditorView::removed() {
    ControlWordGuard controlWord;
    // A second removed, with nothing attached, answers kResultFalse.
    const bool wasAttached = editor_ || runLoop_;
    unregisterAll();
    // servicing_ is set only while editor_->service runs. The editor parked in closing_ is
    // destroyed once service returns, after the editor's code has left.
    if (servicing_)
        closing_ = std::move(editor_);  // its code is still running below us
    else
        editor_.reset();
    return wasAttached ? kResultOk : kResultFalse;
}

void Vst3EditorView::service() {
    ControlWordGuard controlWord;
    if (!editor_ || servicing_) return;
    servicing_ = true;
    const bool connected = editor_->service();
    servicing_ = false;
    closing_.reset();
    // A lost X server leaves the connection readable for ever; the host's loop would spin on it.
    if (!connected && editor_) {
        for (EventHandler* handler : eventHandlers_) {
            handler->detach();
            runLoop_->unregisterEventHandler(handler);
            handler->release();
        }
        eventHandlers_.clear();
    }
}

EmbeddedEditor::Size Vst3EditorView::currentSize() const {
    if (editor_) return editor_->size();
    GenericPlugin* plugin = owner_.plugin();
    // Before attached and after removed, the size is the plug-in's preferred one, or 640 by 320
    // without a plug-in.
    return plugin ? EmbeddedEditor::preferredSize(*plugin) : EmbeddedEditor::Size{640, 320};
}

tresult Vst3EditorView::getSize(ViewRect* size) {
    ControlWordGuard controlWord;
    if (!size) return kInvalidArgument;
    const EmbeddedEditor::Size s = currentSize();
    *size = {0, 0, s.width, s.height};
    return kResultOk;
}

tresult Vst3EditorView::onSize(ViewRect* newSize) {
    ControlWordGuard controlWord;
    if (!newSize || newSize->width() <= 0 || newSize->height() <= 0) return kInvalidArgument;
    if (editor_) editor_->setSize(newSize->width(), newSize->height());
    return kResultOk;
}

tresult Vst3EditorView::checkSizeConstraint(ViewRect* rect) {
    if (!rect) return kInvalidArgument;
    const EmbeddedEditor::Size s = currentSize();
    // The editor's size is fixed: the rect keeps its corner and takes the current size. For
    // example, {10, 20, 500, 500} with a 640 by 320 editor becomes {10, 20, 650, 340}.
    rect->right = rect->left + s.width;
    rect->bottom = rect->top + s.height;
    return kResultTrue;
}

tresult Vst3EditorView::setFrame(IPlugFrame* frame) {
    // The new frame is referenced before the old one is released, and setting the same frame
    // returns at once, so this cannot release a frame's last reference while keeping it.
    if (frame == frame_) return kResultOk;
    if (frame) frame->addRef();
    if (frame_) frame_->release();
    frame_ = frame;
    return kResultOk;
}

tresult Vst3EditorView::setContentScaleFactor(ScaleFactor factor) {
    // NaN, infinite, zero and negative factors are refused; a valid one is only stored in scale_.
    if (!std::isfinite(factor) || factor <= 0.0f) return kInvalidArgument;
    scale_ = factor;
    return kResultOk;
}

void Vst3EditorView::editBegan(int parameter) {
    owner_.editorEditBegan(parameter);
}

void Vst3EditorView::editChanged(int parameter, float plain) {
    owner_.editorEditChanged(parameter, plain);
}

void Vst3EditorView::editEnded(int parameter) {
    owner_.editorEditEnded(parameter);
}

bool Vst3EditorView::resizeRequested(int width, int height) {
    // True only means the host accepted the request; the editor changes size when onSize arrives.
    if (!frame_) return false;
    ViewRect rect{0, 0, width, height};
    // The host answers with onSize, at once or later.
    return frame_->resizeView(this, &rect) == kResultOk;
}
