/*
 * Embeds the plug-in's editor under a host's X11 window on its own X connection and passes the
 * editor's requests on to the format's Listener. open() builds the object, and openUnder()
 * connects to the display, checks the parent, hooks this thread's event queue into the window
 * system, creates the window and then the editor; the destructor tears these down in reverse
 * order. service() handles the X events and posted work that are ready, then reports the new
 * values of parameters in an open gesture. The gestures_ list is shared by editBegan, editEnded,
 * reportGestureChanges and endOpenGestures: one entry per parameter being edited, with its nesting
 * depth and last reported value.
 */
#include "host/common/EmbeddedEditor.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <exception>

#include "framework/GenericPlugin.h"
#include "gui/native/WindowInterface.h"
#include "gui/native/x11/GlxContext.h"
#include "gui/native/x11/X11Window.h"
#include "gui/native/x11/X11WindowSystem.h"
#include "platform/AsyncEventQueue.h"

namespace {

// Hosts that wrap the window read its size from the hints: the editor's sizes are its own.
void setFixedSize(Display* display, unsigned long window, int width, int height) {
    // XAllocSizeHints returns null when it cannot allocate; the window then just gets no size
    // hints.
    XSizeHints* size = XAllocSizeHints();
    if (!size) return;
    // Equal minimum, maximum and base sizes pin the window: 400x300 sets all three to 400x300.
    size->flags = PSize | PMinSize | PMaxSize;
    size->width = size->min_width = size->max_width = width;
    size->height = size->min_height = size->max_height = height;
    XSetWMNormalHints(display, window, size);
    XFree(size);
}

}  // namespace

EmbeddedEditor::Size EmbeddedEditor::preferredSize(GenericPlugin& plugin) {
    int width = plugin.getEditorWidth(), height = plugin.getEditorHeight();
    // If either editor dimension is unset, both are replaced by the defaults, and each default
    // falls back on its own: editor 800x0 with defaults 0x500 opens at 640x500.
    if (width <= 0 || height <= 0) {
        width = plugin.getDefaultEditorWidth() > 0 ? plugin.getDefaultEditorWidth() : 640;
        height = plugin.getDefaultEditorHeight() > 0 ? plugin.getDefaultEditorHeight() : 320;
    }
    return {width, height};
}

EmbeddedEditor::EmbeddedEditor(GenericPlugin& plugin, Listener& listener, bool hostRunsDeferredWork)
    : plugin_(plugin), listener_(listener), hostRunsDeferredWork_(hostRunsDeferredWork) {}

std::unique_ptr<EmbeddedEditor> EmbeddedEditor::open(GenericPlugin& plugin, unsigned long parent, Listener& listener,
                                                     bool hostRunsDeferredWork, std::string& error,
                                                     const char* display) {
    // A zero id is refused before any X connection is made.
    if (parent == 0) {
        error = "no parent window";
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it. On every failing return the
    // unique_ptr deletes the half-opened editor, and its destructor closes whatever openUnder had
    // set up.
    std::unique_ptr<EmbeddedEditor> self(new EmbeddedEditor(plugin, listener, hostRunsDeferredWork));
    try {
        if (!self->openUnder(parent, display, error)) return nullptr;
    } catch (const std::exception& e) {
        // Nothing crosses into the host: the editor simply does not open.
        error = e.what();
        return nullptr;
    }
    return self;
}

bool EmbeddedEditor::openUnder(unsigned long parent, const char* display, std::string& error) {
    system_ = gui::native::X11WindowSystem::open(display);
    if (!system_) {
        error = "cannot open the X display";
        return false;
    }
    // A window that does not exist (a stale or made-up id) would take the editor out of sight.
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(system_->display(), parent, &attributes)) {
        error = "the parent window does not exist";
        return false;
    }
    // Work posted to this thread's queues (the editor's notices) is delivered in service().
    queue_ = AsyncEventQueue::create();
    // The queue belongs to the thread that opens the editor (the host's UI thread), and the window
    // system dispatches it when the queue's descriptor is ready.
    system_->watch(queue_->eventFd(), [] { AsyncEventQueue::dispatchForCurrentThread(); });

    const Size size = preferredSize(plugin_);
    // The parent id is passed through as an opaque pointer, and the window starts at the preferred
    // size at the parent's origin.
    ui_ = std::make_unique<gui::WindowInterface>(*system_, reinterpret_cast<void*>(parent),
                                                 gui::Rect{0, 0, size.width, size.height});
    // A nonzero graphics mode turns on GLX acceleration for the window; zero keeps the default
    // drawing.
    if (int mode = editorGraphicsMode(); mode != 0) gui::native::enableGlxAcceleration(*ui_, *system_, mode);

    Display* x = system_->display();
    const unsigned long window = windowId();
    // The name tools and window managers find the editor by.
    XStoreName(x, window, "Lorimane");
    // XClassHint takes non-const char pointers, so the literals are cast.
    XClassHint hint{const_cast<char*>("lorimane"), const_cast<char*>("Lorimane")};
    XSetClassHint(x, window, &hint);
    setFixedSize(x, window, size.width, size.height);
    system_->sync();

    // The editor is created last, with this object as its EditorHost, so its gesture and resize
    // calls arrive at the overrides below.
    editor_ = createLorimaneEditor(plugin_, *ui_, *this);
    return true;
}

EmbeddedEditor::~EmbeddedEditor() {
    // Open gestures are ended first, while the plug-in, the listener and the window still exist,
    // so the format never sees a began without an ended.
    endOpenGestures();
    editor_.reset();  // before the user interface it lives in
    ui_.reset();
    // After a failed open, either the window system or the queue may be null.
    if (system_ && queue_) system_->unwatch(queue_->eventFd());
    queue_.reset();
    system_.reset();
}

std::vector<int> EmbeddedEditor::descriptors() const {
    // The X connection's descriptor always comes first; this needs a successful open.
    std::vector<int> fds{ConnectionNumber(system_->display())};
    for (int fd : system_->watchedDescriptors()) fds.push_back(fd);
    return fds;
}

bool EmbeddedEditor::service() {
    // Once the server has gone, service() keeps returning false and never touches the connection
    // again.
    if (!connected_) return false;
    // A zero timeout means only what is already ready gets handled.
    if (!system_->processEvents(0)) connected_ = false;
    // Gesture values are reported even on the call that loses the connection, after the events
    // that may have changed them.
    reportGestureChanges();
    return connected_;
}

unsigned long EmbeddedEditor::windowId() const {
    return static_cast<gui::native::X11Window&>(ui_->window()).id();
}

EmbeddedEditor::Size EmbeddedEditor::size() const {
    const gui::Rect b = ui_->window().bounds();
    return {b.width(), b.height()};
}

bool EmbeddedEditor::setSize(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    const Size now = size();
    // The same size succeeds without touching the window, so the host's setSize after an accepted
    // resizeRequested changes nothing.
    if (now.width == width && now.height == height) return true;
    gui::native::Window& window = ui_->window();
    const gui::Rect b = window.bounds();
    // Only the size changes; left and top are kept.
    window.setBounds(gui::Rect{b.left, b.top, b.left + width, b.top + height});
    // The fixed-size hints follow the new size; otherwise a wrapping host would keep reading the
    // old one.
    setFixedSize(system_->display(), windowId(), width, height);
    system_->sync();
    return true;
}

void EmbeddedEditor::reportGestureChanges() {
    // The listener may end a gesture (a host that answers within a call): walk by index.
    for (std::size_t i = 0; i < gestures_.size(); ++i) {
        // The reference is taken fresh each round, because a listener call in an earlier round may
        // have erased from gestures_. A value moving 0.5, then 0.7, then staying 0.7 over three
        // calls is reported as 0.7 once.
        Gesture& g = gestures_[i];
        const float value = plugin_.getParameter(g.parameter)->value();
        if (value == g.lastReport) continue;
        g.lastReport = value;
        listener_.editChanged(g.parameter, value);
    }
}

void EmbeddedEditor::endOpenGestures() {
    // Final values go out before any end, and then the gestures end newest first.
    reportGestureChanges();
    while (!gestures_.empty()) {
        const int parameter = gestures_.back().parameter;
        gestures_.pop_back();
        listener_.editEnded(parameter);
    }
}

void EmbeddedEditor::editBegan(int parameter) {
    // Out-of-range indices are dropped before they reach the plug-in or the format.
    if (parameter < 0 || parameter >= plugin_.getParameterCount()) return;
    auto open = std::find_if(gestures_.begin(), gestures_.end(),
                             [&](const Gesture& g) { return g.parameter == parameter; });
    // A nested began on a parameter already in a gesture only deepens it, so the format hears one
    // began.
    if (open != gestures_.end()) {
        ++open->depth;
        return;
    }
    // The starting value becomes lastReport, so only changes after the began are reported.
    gestures_.push_back({parameter, 1, plugin_.getParameter(parameter)->value()});
    listener_.editBegan(parameter);
}

void EmbeddedEditor::editEnded(int parameter) {
    auto open = std::find_if(gestures_.begin(), gestures_.end(),
                             [&](const Gesture& g) { return g.parameter == parameter; });
    if (open == gestures_.end()) return;  // an end without a beginning reaches nobody
    // The gesture's last value before its end.
    reportGestureChanges();
    // The search runs again because reportGestureChanges calls the listener, which may have
    // changed gestures_ and invalidated the iterator.
    open = std::find_if(gestures_.begin(), gestures_.end(), [&](const Gesture& g) { return g.parameter == parameter; });
    // Depth 2 drops to 1 and nothing is sent; only the outermost end erases the gesture and
    // reports editEnded.
    if (open == gestures_.end() || --open->depth > 0) return;
    gestures_.erase(open);
    listener_.editEnded(parameter);
}

bool EmbeddedEditor::resizeRequested(int width, int height) {
    // A nonpositive size, or an editor without a window, never reaches the host.
    if (width <= 0 || height <= 0 || !ui_) return false;
    // The host decides, and the window takes the size through setSize only if the host accepts.
    if (!listener_.resizeRequested(width, height)) return false;
    return setSize(width, height);
}
