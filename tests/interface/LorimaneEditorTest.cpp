#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "framework/GenericPlugin.h"
#include "gui/RootControl.h"
#include "gui/gl/AcceleratedRenderer.h"
#include "gui/native/egl/EglContext.h"
#include "gui/native/WindowInterface.h"
#include "gui/native/headless/HeadlessWindowSystem.h"
#include "interface/EditorHost.h"
#include "interface/LorimaneEditor.h"
#include "product/ProductPlugin.h"

namespace {

class AcceptingHost : public EditorHost {
public:
    bool resizeRequested(int, int) override { return true; }
};

// Opening fills the root with the editor's controls; closing takes them away and leaves the plug-in
// nothing to call: a parameter change after the close reaches no editor (a listener left behind would
// be a use after free, which the sanitizer builds report).
TEST(LorimaneEditor, OpensWithItsControlsAndClosesLeavingThePlugInNothingToCall) {
    gui::native::HeadlessWindowSystem system;
    std::unique_ptr<GenericPlugin> plugin = makeProductPlugin();
    gui::WindowInterface ui(system, nullptr, gui::Rect(0, 0, plugin->getEditorWidth(), plugin->getEditorHeight()));
    gui::RootControl& root = *ui.getRootControl();
    AcceptingHost host;
    auto editor = createLorimaneEditor(*plugin, ui, host);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(root.children().empty());
    system.advance(100);
    editor.reset();
    EXPECT_TRUE(root.children().empty());
    AbstractPluginParameter* first = plugin->getParameter(0);
    first->setValue(first->maxValue(), 0);
    system.advance(100);
    EXPECT_TRUE(root.children().empty());
}

// A control in the editor's tree that counts the times it went while the render thread was free to
// draw the tree it was leaving.
class TeardownProbe : public gui::Control {
public:
    TeardownProbe(gui::UserInterface* ui, std::atomic<int>& unguarded) : Control(ui), unguarded_(unguarded) {}
    ~TeardownProbe() override {
        if (root()->lockDepth() == 0) ++unguarded_;
    }

private:
    std::atomic<int>& unguarded_;
};

// The window draws on its render thread while the editor opens and closes under it: building and
// tearing down happen under the window's lock, so no frame meets a half-built or half-deleted tree
// (before, closing while a frame was drawn crashed now and then).
TEST(LorimaneEditor, OpensAndClosesWhileTheRenderThreadDraws) {
    gui::native::HeadlessWindowSystem system;
    std::unique_ptr<GenericPlugin> plugin = makeProductPlugin();
    const int w = plugin->getEditorWidth(), h = plugin->getEditorHeight();
    gui::WindowInterface ui(system, nullptr, gui::Rect(0, 0, w, h));
    auto context = gui::native::EglContext::createHeadless(w, h);
    if (!context || !gui::enableAcceleration(ui, std::move(context))) GTEST_SKIP() << "no headless OpenGL";
    gui::RenderThread& thread = static_cast<gui::AcceleratedRenderer*>(ui.renderer())->thread();
    AcceptingHost host;
    std::atomic<int> unguarded{0};
    for (int round = 0; round < 8; ++round) {
        auto editor = createLorimaneEditor(*plugin, ui, host);
        {
            gui::RootMessageScope scope(ui.getRootControl());
            (new TeardownProbe(&ui, unguarded))->parent = ui.getRootControl();
            ui.getRootControl()->invalidateAll();
        }
        const int drawn = thread.framesDrawn();
        system.pump();
        for (int i = 0; i < 400 && thread.framesDrawn() <= drawn; ++i) {
            thread.requestFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_GT(thread.framesDrawn(), drawn) << "round " << round;
        // Closed while the next frames are being asked for.
        thread.requestFrame();
        editor.reset();
    }
    EXPECT_EQ(unguarded.load(), 0);
}

}  // namespace
