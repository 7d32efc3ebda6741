#include <gtest/gtest.h>

#include <sstream>

#include "gui/native/WindowInterface.h"
#include "gui/native/headless/HeadlessWindowSystem.h"
#include "tools/lorimane-editor/EditorSession.h"

namespace {

// An editor left alone, the modulation section shown with two sources and the plug-in processing
// silence: nothing on screen changes, so no frame is drawn. A source whose level moves (a MIDI
// source following the mod wheel) has its button's level light drawn again.
TEST(IdleEditorTest, DrawsFramesOnlyWhileSomethingChanges) {
    struct Case {
        const char* name;
        std::vector<std::string> sources;
        bool modWheel;  // moved once the editor has settled
    };
    const Case cases[] = {
        {"an EG and an EF at rest", {"Num Active EGs=1", "Num Active EFs=1"}, false},
        {"a MIDI source following the mod wheel", {"Num Active MIDI Sources=1", "Num Active EGs=1"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorSession::Options options;
        options.modulation = true;
        options.settings = c.sources;
        std::ostringstream out;
        std::string error;
        auto session = EditorSession::open(options, out, error);
        ASSERT_TRUE(session) << error;
        auto& window = static_cast<gui::native::HeadlessWindow&>(session->ui().window());
        session->advance(7000);  // past the welcome hint's fade
        const int shown = window.presentCount();
        if (c.modWheel) session->sendMidi(0xB0, 1, 100);
        session->advance(3000);
        if (c.modWheel)
            EXPECT_GT(window.presentCount(), shown);
        else
            EXPECT_EQ(window.presentCount(), shown);
    }
}

}  // namespace
