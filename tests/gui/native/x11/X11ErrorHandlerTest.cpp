#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "XvfbServer.h"
#include "gui/native/x11/X11WindowSystem.h"

// Last: Xlib's macros would rename words the headers above use.
#include <X11/Xlib.h>

namespace gui::test {
namespace {

std::atomic<int> hostErrors{0};

int hostToolkitHandler(Display*, XErrorEvent*) {
    hostErrors.fetch_add(1);
    return 0;
}

// Inside a host whose toolkit installed an error handler of its own: the toolkit keeps hearing of
// the errors on its connection and of none on ours, and its handler is back when our last
// connection closes.
TEST(X11ErrorHandler, TheHostsHandlerHearsItsOwnErrorsAndComesBackAfterOurs) {
    XvfbServer server;
    std::string why;
    if (!server.start(why)) GTEST_SKIP() << why;
    const XErrorHandler before = XSetErrorHandler(hostToolkitHandler);
    Display* host = XOpenDisplay(server.display().c_str());
    ASSERT_NE(host, nullptr);
    auto system = native::X11WindowSystem::open(server.display().c_str());
    ASSERT_TRUE(system);
    const ::Window noSuchWindow = 0x1fffff;

    XMapWindow(host, noSuchWindow);
    XSync(host, False);
    EXPECT_EQ(hostErrors.load(), 1);
    XMapWindow(system->display(), noSuchWindow);
    system->sync();
    EXPECT_EQ(hostErrors.load(), 1) << "an error on our connection reached the host";

    system.reset();
    EXPECT_EQ(XSetErrorHandler(before), &hostToolkitHandler);
    XCloseDisplay(host);
}

}  // namespace
}  // namespace gui::test
