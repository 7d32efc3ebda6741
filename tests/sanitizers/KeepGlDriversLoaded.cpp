// Linked into every program of the AddressSanitizer builds (cmake/Sanitizers.cmake): keeps the
// OpenGL driver's module loaded once it has been loaded.
//
// The driver (Mesa's *_dri.so, loaded by libGLX_mesa) sets up state once per process and keeps it
// from its own globals; libGLX_mesa unloads the module when the last display that used it closes.
// LeakSanitizer runs at exit, finds those blocks referenced from nowhere it can still see, and reports
// them as leaks (a few hundred bytes in every test that draws through GLX). They cannot be suppressed by
// name: the driver is built without frame pointers and is gone by then, so the stacks end in an
// unknown module. With the module kept, its globals are scanned and the blocks are reachable, and
// every leak of ours is still reported.
//
// Every dlclose of the process comes here (the program exports the symbol); all but a driver's go to
// the C library's.

#include <dlfcn.h>
#include <link.h>

#include <cstring>

extern "C" int dlclose(void* handle) {
    using Close = int (*)(void*);
    static const Close next = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "dlclose"));
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name) {
        const char* name = std::strrchr(map->l_name, '/');
        name = name ? name + 1 : map->l_name;
        const size_t length = std::strlen(name);
        if (length > 7 && std::strcmp(name + length - 7, "_dri.so") == 0) return 0;
    }
    return next ? next(handle) : -1;
}
