#pragma once

#include <X11/Xlib.h>

#include <string>

namespace gui::test {

// The first window named title under the window, depth first; 0 when there is none.
inline Window findByTitle(Display* display, Window under, const std::string& title) {
    char* name = nullptr;
    if (XFetchName(display, under, &name) && name) {
        const bool match = title == name;
        XFree(name);
        if (match) return under;
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, under, &root, &parent, &children, &count))
        for (unsigned i = 0; i < count && !found; ++i) found = findByTitle(display, children[i], title);
    if (children) XFree(children);
    return found;
}

}  // namespace gui::test
