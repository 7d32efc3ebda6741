/*
 * Gives the accelerated renderer an OpenGL context that draws into an X11Window through GLX.
 * create opens a second connection to the same display and claims it for the window system's error
 * handling. It then picks a double-buffered 8-bit RGB framebuffer configuration whose visual is
 * the window's own, and builds a context on it. makeCurrent, swapBuffers and release all act on
 * that window. The destructor unbinds and destroys the context, then closes and releases the
 * connection.
 */
#include "gui/native/x11/GlxContext.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <string>

#include "gui/gl/AcceleratedRenderer.h"
#include "gui/gl/GlCapabilities.h"
#include "gui/native/WindowInterface.h"
#include "gui/native/x11/X11Window.h"
#include "gui/native/x11/X11WindowSystem.h"

namespace gui::native {

std::unique_ptr<GlxContext> GlxContext::create(X11WindowSystem& system, X11Window& window) {
    // The connection is claimed at once so its errors go through the shared handler; every later
    // failure returns with c built, and its destructor closes and releases this connection.
    Display* display = XOpenDisplay(DisplayString(system.display()));
    if (!display) return nullptr;
    X11WindowSystem::claimConnection(display);
    std::unique_ptr<GlxContext> c(new GlxContext);
    c->display_ = display;
    c->window_ = window.id();
    c->width_ = window.bounds().width();
    c->height_ = window.bounds().height();
    XWindowAttributes attributes;
    int major = 0, minor = 0;
    // GLX 1.3 is the lowest accepted: versions 1.0 to 1.2 lack the framebuffer-configuration calls
    // used below.
    if (!XGetWindowAttributes(display, window.id(), &attributes) || !glXQueryVersion(display, &major, &minor) ||
        (major == 1 && minor < 3))
        return nullptr;
    const int wanted[] = {GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DOUBLEBUFFER, True,
                          GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), wanted, &count);
    // The window keeps the visual it was created with: the configuration must draw to it.
    GLXFBConfig chosen = nullptr;
    // The first configuration whose visual ID matches the window's ends the loop; each visual info
    // is freed whether or not it matched.
    for (int i = 0; i < count && !chosen; ++i) {
        XVisualInfo* info = glXGetVisualFromFBConfig(display, configs[i]);
        if (info && info->visualid == XVisualIDFromVisual(attributes.visual)) chosen = configs[i];
        if (info) XFree(info);
    }
    if (configs) XFree(configs);
    if (!chosen) return nullptr;
    c->context_ = glXCreateNewContext(display, chosen, GLX_RGBA_TYPE, nullptr, True);
    if (!c->context_) return nullptr;
    return c;
}

GlxContext::~GlxContext() {
    if (context_) {
        // Unbound first, so the context is not current on this thread when it is destroyed.
        glXMakeCurrent(display_, None, nullptr);
        glXDestroyContext(display_, static_cast<GLXContext>(context_));
    }
    XCloseDisplay(display_);
    X11WindowSystem::releaseConnection(display_);
}

bool GlxContext::makeCurrent() {
    return glXMakeCurrent(display_, window_, static_cast<GLXContext>(context_));
}

void GlxContext::release() {
    glXMakeCurrent(display_, None, nullptr);
}

void GlxContext::swapBuffers() {
    glXSwapBuffers(display_, window_);
}

bool GlxContext::disableSwapWait() {
    // Software GLX lists the swap control only among the client's extensions.
    std::string extensions;
    // A space joins the two strings, so the last server name and the first client name stay
    // separate words for containsWord.
    if (const char* e = glXQueryExtensionsString(display_, DefaultScreen(display_))) extensions += e;
    if (const char* e = glXGetClientString(display_, GLX_EXTENSIONS)) extensions += std::string(" ") + e;
    auto has = [&](const char* name) { return GlCapabilities::containsWord(extensions, name); };
    if (has("GLX_MESA_swap_control")) {
        using SetIntervalMesa = int (*)(unsigned int);
        auto setInterval = reinterpret_cast<SetIntervalMesa>(procAddress("glXSwapIntervalMESA"));
        // glXSwapIntervalMESA returns 0 on success; any other result falls through to the EXT
        // extension.
        if (setInterval && setInterval(0) == 0) return true;
    }
    if (has("GLX_EXT_swap_control")) {
        auto setInterval = reinterpret_cast<PFNGLXSWAPINTERVALEXTPROC>(procAddress("glXSwapIntervalEXT"));
        if (setInterval) {
            // glXSwapIntervalEXT returns nothing, so finding it counts as success.
            setInterval(display_, window_, 0);
            return true;
        }
    }
    return false;
}

void* GlxContext::procAddress(const char* name) {
    return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

bool enableGlxAcceleration(WindowInterface& ui, X11WindowSystem& system, int setting) {
    // A setting of 0 leaves acceleration off without opening a connection; any other value is
    // passed on to enableAcceleration, which runs only when a context was made.
    if (setting == 0) return false;
    auto context = GlxContext::create(system, static_cast<X11Window&>(ui.window()));
    return context && enableAcceleration(ui, std::move(context), setting);
}

}  // namespace gui::native
