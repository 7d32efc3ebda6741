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

TEST(LorimaneEditor, OpensAndClosesOverALivePlugIn) {
    gui::native::HeadlessWindowSystem system;
    std::unique_ptr<GenericPlugin> plugin = makeProductPlugin();
    gui::WindowInterface ui(system, nullptr, gui::Rect(0, 0, plugin->getEditorWidth(), plugin->getEditorHeight()));
    AcceptingHost host;
    auto editor = createLorimaneEditor(*plugin, ui, host);
    ASSERT_NE(editor, nullptr);
    system.advance(100);
    editor.reset();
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
