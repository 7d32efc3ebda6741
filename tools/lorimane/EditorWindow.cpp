/*
 * Opens the plug-in's editor in an X11 window and runs its event loop. open connects to the
 * display, hooks an async event queue into the loop, sizes and names the window, and only then
 * creates the editor, handing it this object. Every watched descriptor is recorded so the
 * destructor can unwatch it after the editor and user interface are gone. run blocks until quit or
 * a close request stops the window system.
 */
#include "tools/lorimane/EditorWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "gui/native/WindowInterface.h"
#include "gui/native/x11/GlxContext.h"
#include "gui/native/x11/X11Window.h"
#include "gui/native/x11/X11WindowSystem.h"
#include "framework/GenericPlugin.h"
#include "interface/LorimaneEditor.h"
#include "platform/AsyncEventQueue.h"

namespace {
// One handler for the whole process, since Xlib's IO error handler is process-wide;
// setDisplayLostHandler replaces it for every window.
std::function<void()>& displayLostHandler() {
    static std::function<void()> handler;
    return handler;
}

// Xlib ends the process once this returns, so the handler is the last chance to react to a lost
// display.
int displayLost(Display*) {
    if (displayLostHandler()) displayLostHandler()();
    return 0;
}

}  // namespace

std::unique_ptr<EditorWindow> EditorWindow::open(GenericPlugin& plugin, const std::string& title, std::string& error) {
    std::unique_ptr<EditorWindow> self(new EditorWindow());
    self->system_ = gui::native::X11WindowSystem::open();
    if (!self->system_) {
        error = "cannot open the X display (DISPLAY is not set or no server answers); --no-editor runs without it";
        return nullptr;
    }
    XSetIOErrorHandler(displayLost);
    // Work posted to this thread's queues wakes the loop.
    self->queue_ = AsyncEventQueue::create();
    // The queue's eventfd becomes readable when work is posted, and the loop then runs it on this
    // thread.
    self->watch(self->queue_->eventFd(), [] { AsyncEventQueue::dispatchForCurrentThread(); });

    int width = plugin.getEditorWidth(), height = plugin.getEditorHeight();
    // A non-positive editor size falls back to the plug-in's default, and then to 640 × 320.
    if (width <= 0 || height <= 0) {
        width = plugin.getDefaultEditorWidth() > 0 ? plugin.getDefaultEditorWidth() : 640;
        height = plugin.getDefaultEditorHeight() > 0 ? plugin.getDefaultEditorHeight() : 320;
    }
    self->ui_ = std::make_unique<gui::WindowInterface>(*self->system_, nullptr, gui::Rect{0, 0, width, height});
    int mode = editorGraphicsMode();
    if (mode != 0) gui::native::enableGlxAcceleration(*self->ui_, *self->system_, mode);

    auto& window = static_cast<gui::native::X11Window&>(self->ui_->window());
    // Closing the window stops the loop that run waits in; the raw pointer stays valid while
    // system_ lives.
    window.closeRequested = [system = self->system_.get()] { system->quit(); };
    // The window's name, which window managers show and tools find it by.
    XStoreName(self->system_->display(), window.id(), title.c_str());
    XClassHint hint{const_cast<char*>("lorimane"), const_cast<char*>("Lorimane")};
    XSetClassHint(self->system_->display(), window.id(), &hint);
    // Flushes the name and class hint to the server before the editor starts drawing.
    self->system_->sync();

    self->editor_ = createLorimaneEditor(plugin, *self->ui_, *self);
    return self;
}

EditorWindow::~EditorWindow() {
    editor_.reset();  // before the user interface it lives in
    ui_.reset();
    // Skipped when the display never opened, which leaves nothing watched.
    if (system_)
        for (int fd : watched_) system_->unwatch(fd);
}

void EditorWindow::watch(int fd, std::function<void()> ready) {
    system_->watch(fd, std::move(ready));
    // Recorded so the destructor can unwatch it.
    watched_.push_back(fd);
}

void EditorWindow::setDisplayLostHandler(std::function<void()> handler) { displayLostHandler() = std::move(handler); }

bool EditorWindow::run() { return system_->runUntil(nullptr); }

void EditorWindow::quit() { system_->quit(); }

// Keeps the top-left corner and changes only the size; a non-positive size is refused.
bool EditorWindow::resizeRequested(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    gui::native::Window& window = ui_->window();
    gui::Rect b = window.bounds();
    window.setBounds(gui::Rect{b.left, b.top, b.left + width, b.top + height});
    return true;
}
