/*
 * Opens an editor session in a real X11 window on a virtual display and drives it with a script,
 * checking that clicks, menu answers, waits and screenshots act on that window. A popup menu with
 * one item is attached to a button added under the root control, and Choices records the names of
 * the items chosen. Afterwards the window's title and class hint are read back through Xlib.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "TemporaryFolder.h"
#include "gui/Button.h"
#include "gui/MenuItem.h"
#include "gui/PopupMenu.h"
#include "gui/RootControl.h"
#include "gui/native/WindowInterface.h"
#include "gui/native/x11/X11Window.h"
#include "native/x11/XvfbServer.h"
#include "tools/lorimane-editor/EditorSession.h"
#include "tools/lorimane-editor/ScriptRunner.h"

// Last: Xlib defines names as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

struct Choices {
    // The sender is taken to be the MenuItem whose chosen event fired, and its name is recorded.
    void chosen(void* sender) { names.push_back(static_cast<gui::MenuItem*>(sender)->name); }
    std::vector<std::string> names;
};

// On a display the script's input reaches the editor's real window, its answers the menus shown
// there, and time is real: the blocks follow the clock.
TEST(EditorWindow, AScriptDrivesTheEditorInAnX11Window) {
    gui::test::XvfbServer server;
    std::string why;
    // Without a virtual display server the test is skipped rather than failed.
    if (!server.start(why, 1024, 768)) GTEST_SKIP() << why;
    std::ostringstream out, err;
    EditorSession::Options options;
    // Not headless, so the session opens an X11 window on the server's display; the cast to
    // X11Window further down depends on this.
    options.headless = false;
    options.display = server.display();
    std::string error;
    std::unique_ptr<EditorSession> session = EditorSession::open(options, out, error);
    ASSERT_TRUE(session) << error;

    Choices choices;
    std::unique_ptr<gui::PopupMenu> menu = session->ui().createPopupMenu();
    auto* one = new gui::MenuItem("One");
    one->chosenEvent.addHandler(&choices, &Choices::chosen);
    menu->addItem(one);
    auto* button = new gui::Button(&session->ui());
    // The button covers x 20 to 80 and y 20 to 40, so the script's click at 30, 30 lands on it and
    // opens its menu, which the menu One line before it answers.
    button->bounds = gui::Rect::ofSize(20, 20, 60, 20);
    button->popupMenu = menu.get();
    button->parent = session->ui().getRootControl();

    TemporaryFolder folder;
    // Time and block count are taken before the script, so the checks below measure only what the
    // wait 100 line let pass.
    const uint32_t start = session->now();
    const long blocks = session->blocksProcessed();
    ScriptRunner runner(*session, out);
    std::istringstream script("menu One\nclick 30 30\nwait 100\nshot " + folder / "window.png" + "\n");
    ASSERT_EQ(runner.runScript(script, err), 0) << err.str();
    EXPECT_EQ(out.str(), "menu: One\n");
    EXPECT_EQ(choices.names, std::vector<std::string>{"One"});
    EXPECT_GE(session->now() - start, 100u);
    EXPECT_GE(session->blocksProcessed() - blocks, 10);
    EXPECT_TRUE(std::filesystem::exists(folder / "window.png"));

    // The window is named like the standalone application's, for window managers and tools.
    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_TRUE(display);
    const auto id = static_cast<gui::native::X11Window&>(session->ui().window()).id();
    char* title = nullptr;
    // XFetchName returns nonzero only when the window has a name set.
    ASSERT_TRUE(XFetchName(display, id, &title));
    EXPECT_STREQ(title, "Lorimane Editor");
    XFree(title);
    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(display, id, &hint));
    EXPECT_STREQ(hint.res_name, "lorimane-editor");
    EXPECT_STREQ(hint.res_class, "Lorimane");
    XFree(hint.res_name);
    XFree(hint.res_class);
    XCloseDisplay(display);
}

}  // namespace
