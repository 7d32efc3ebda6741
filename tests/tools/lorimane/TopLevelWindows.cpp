/*
 * Wraps an Xlib display connection so tests can inspect and close another program's windows. The
 * constructor opens the connection and the destructor closes it. find matches titles among the
 * root window's direct children, viewable reads a window's map state, askToClose sends the client
 * message a window manager sends on close, and pixels copies a rectangle through XGetImage with X
 * errors silenced. Every method except connected dereferences display_, which is null when the
 * open failed, so connected must be checked first.
 */
#include "TopLevelWindows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

TopLevelWindows::TopLevelWindows(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}

TopLevelWindows::~TopLevelWindows() {
    if (display_) XCloseDisplay(display_);
}

unsigned long TopLevelWindows::find(const std::string& name) const {
    Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr, found = 0;
    unsigned count = 0;
    // XQueryTree overwrites root with the root it reports and lists only the root's direct
    // children, not their descendants; a zero status means no window can be found.
    if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return 0;
    // XQueryTree lists children bottom-most first, so with two windows of the same title the lower
    // one in the stacking order is returned.
    for (unsigned i = 0; i < count && !found; ++i) {
        char* title = nullptr;
        // XFetchName can succeed and still leave title null when the window has no name, so both
        // are tested before comparing.
        if (XFetchName(display_, children[i], &title) && title) {
            if (name == title) found = children[i];
            XFree(title);
        }
    }
    if (children) XFree(children);
    return found;
}

void TopLevelWindows::askToClose(unsigned long window) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // With format 32 the five data slots are read as longs: the protocol atom in the first slot
    // and the timestamp in the second.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window, which is the
    // program being closed.
    XSendEvent(display_, window, False, NoEventMask, &event);
    // No reply is awaited, so without the flush the request could stay in Xlib's output buffer.
    XFlush(display_);
}

bool TopLevelWindows::viewable(unsigned long window) const {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
}

std::vector<unsigned long> TopLevelWindows::pixels(unsigned long window, int x, int y, int width,
                                                   int height) const {
    std::vector<unsigned long> found;
    // A window that is gone or not shown makes the request fail: ignore the error, answer nothing.
    auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XImage* image = XGetImage(display_, window, x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    // The sync forces any error from XGetImage to arrive while the silent handler is installed;
    // restoring the previous handler first would pass that error to it.
    XSync(display_, False);
    XSetErrorHandler(previous);
    if (!image) return found;
    // Pixels are stored row by row, so (column, row) sits at row * width + column; with width 3,
    // pixel (2, 1) is at index 5.
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) found.push_back(XGetPixel(image, column, row));
    XDestroyImage(image);
    return found;
}
