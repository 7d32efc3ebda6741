#include <gtest/gtest.h>

#include "framework/GenericPlugin.h"
#include "gui/RootControl.h"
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

}  // namespace
