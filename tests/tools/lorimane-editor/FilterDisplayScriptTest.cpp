// The filter panel's display driven by scripts as a user drives it, in the Wide layout where the
// panel opens beside the other sections: the clicks and drags reach the dots through the whole
// editor, and the values and undo steps they leave are read back as the script prints them.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "tools/lorimane-editor/EditorSession.h"
#include "tools/lorimane-editor/ScriptRunner.h"

namespace {

// The display's plot: a border of 10 inside 286 x 263, the peak axis over the upper half.
constexpr int kBorder = 10;
constexpr float kPlotWidth = 286 - 2 * kBorder;
constexpr float kPeakHeight = 263 / 2 - kBorder;

class FilterDisplayScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        EditorSession::Options options;
        options.wide = true;
        std::string error;
        session = EditorSession::open(options, out, error);
        ASSERT_TRUE(session) << error;
        runner = std::make_unique<ScriptRunner>(*session, out);
        // A click on the first filter's button, clear of its switch, opens the panel (unless the
        // stored setting opened it already).
        if (run("setting ExpandedSection\n") != "ExpandedSection = 1\n") click(locate("The filter buttons show"));
        ASSERT_EQ(run("setting ExpandedSection\n"), "ExpandedSection = 1\n");
        display = locate("With the interactive filter display");
        ASSERT_EQ(display.w, 286);
    }

    // The panel closes again, so that the stored setting is as other tests expect it.
    void TearDown() override {
        if (session) click(locate("The Hide button closes"));
    }

    struct Rect {
        int x = 0, y = 0, w = 0, h = 0;
    };
    // A click low in the middle of a control, clear of a switch in its top-left corner.
    void click(const Rect& r) {
        run("click " + std::to_string(r.x + r.w / 2) + " " + std::to_string(r.y + r.h - 8) + "\nwait 600\n");
    }
    // Runs a script that must succeed; answers what it printed.
    std::string run(const std::string& script) {
        out.str("");
        err.str("");
        std::istringstream in(script);
        EXPECT_EQ(runner->runScript(in, err), 0) << err.str();
        return out.str();
    }
    Rect locate(const std::string& name) {
        std::istringstream words(run("locate " + name + "\n").substr(name.size() + 4));
        Rect r;
        words >> r.x >> r.y >> r.w >> r.h;
        return r;
    }
    // The normalised frequency and peak of both filters as the script prints them.
    std::map<std::string, float> values() {
        std::istringstream lines(run("print-normal Filter 1 Freq\nprint-normal Filter 1 Peak\n"
                                     "print-normal Filter 2 Freq\nprint-normal Filter 2 Peak\n"));
        std::map<std::string, float> v;
        for (std::string line; std::getline(lines, line);) {
            const std::size_t eq = line.find(" = ");
            v[line.substr(0, eq)] = std::stof(line.substr(eq + 3));
        }
        return v;
    }
    // Where a dot with these normalised values stands, moved by dx, dy, as script coordinates.
    std::string dotAt(float freq, float peak, int dx = 0, int dy = 0) const {
        const int x = display.x + kBorder + int(std::lround(kPlotWidth * freq)) + dx;
        const int y = display.y + kBorder + int(std::lround((1.0f - peak) * kPeakHeight)) + dy;
        return std::to_string(x) + " " + std::to_string(y);
    }
    int undoSteps() {
        std::istringstream words(run("undo\n").substr(5));
        int steps = 0;
        words >> steps;
        return steps;
    }

    std::ostringstream out, err;
    std::unique_ptr<EditorSession> session;
    std::unique_ptr<ScriptRunner> runner;
    Rect display;
};

// Dots apart: Alt moves both alike, Alt+Ctrl moves the second mirrored through the link point,
// each gesture one undo step; a plain drag past the corner stops at the plot's ends.
TEST_F(FilterDisplayScriptTest, AltMovesBothDotsAltCtrlMirrorsAndDragsStopAtThePlot) {
    run("set Filter 1 Freq=200 Hz\nset Filter 1 Peak=0.25\nset Filter 2 Freq=4000 Hz\nset Filter 2 Peak=0.5\nwait 100\n");
    auto v = values();
    const int steps = undoSteps();
    const float f1 = v["Filter 1 Freq"], p1 = v["Filter 1 Peak"], f2 = v["Filter 2 Freq"], p2 = v["Filter 2 Peak"];

    run("drag " + dotAt(f1, p1) + " " + dotAt(f1, p1, 29) + " 6 20 alt\nwait 100\n");
    v = values();
    EXPECT_NEAR(v["Filter 1 Freq"], f1 + 29 / kPlotWidth, 1e-4f);
    EXPECT_NEAR(v["Filter 2 Freq"], f2 + 29 / kPlotWidth, 1e-4f);
    EXPECT_NEAR(v["Filter 1 Peak"], p1, 1e-4f);
    EXPECT_NEAR(v["Filter 2 Peak"], p2, 1e-4f);
    EXPECT_EQ(undoSteps(), steps + 1);

    // 20 pixels left and 12 down for the first dot: the second goes 20 right and 12 up.
    const float g1 = v["Filter 1 Freq"], g2 = v["Filter 2 Freq"];
    run("drag " + dotAt(g1, p1) + " " + dotAt(g1, p1, -20, 12) + " 4 20 alt+ctrl\nwait 100\n");
    v = values();
    EXPECT_NEAR(v["Filter 1 Freq"], g1 - 20 / kPlotWidth, 1e-4f);
    EXPECT_NEAR(v["Filter 2 Freq"], g2 + 20 / kPlotWidth, 1e-4f);
    EXPECT_NEAR(v["Filter 1 Peak"], p1 - 12 / kPeakHeight, 1e-4f);
    EXPECT_NEAR(v["Filter 2 Peak"], p2 + 12 / kPeakHeight, 1e-4f);
    EXPECT_EQ(undoSteps(), steps + 2);

    // Beyond the left edge and the top: the lowest frequency and the highest peak.
    run("drag " + dotAt(v["Filter 1 Freq"], v["Filter 1 Peak"]) + " " + std::to_string(display.x - 300) + " " +
        std::to_string(display.y - 100) + " 8 20\nwait 100\n");
    EXPECT_EQ(run("print Filter 1 Freq\nprint-normal Filter 1 Peak\n"), "Filter 1 Freq = 4.812 Hz\nFilter 1 Peak = 1\n");
}

// At the defaults both dots and the link point share one spot. Alt+Ctrl on the link point's ring
// grabs no dot: both dots move together. Alt+Ctrl on the spot's centre grabs the first dot, and the
// second leaves the shared spot the opposite way; nothing is written as a number it is not.
TEST_F(FilterDisplayScriptTest, AltCtrlOnCoincidingDotsMovesThemWithFiniteValues) {
    auto v = values();
    const int steps = undoSteps();
    const float f = v["Filter 1 Freq"], p = v["Filter 1 Peak"];
    ASSERT_EQ(f, v["Filter 2 Freq"]);
    ASSERT_EQ(p, v["Filter 2 Peak"]);
    // The ring lies 6 pixels out from the centre.
    run("drag " + dotAt(f, p, -6) + " " + dotAt(f, p, -46, -20) + " 4 20 alt+ctrl\nwait 100\n");
    v = values();
    for (const char* filter : {"Filter 1", "Filter 2"}) {
        EXPECT_NEAR(v[std::string(filter) + " Freq"], f - 40 / kPlotWidth, 1e-4f) << filter;
        EXPECT_NEAR(v[std::string(filter) + " Peak"], p + 20 / kPeakHeight, 1e-4f) << filter;
    }
    EXPECT_EQ(undoSteps(), steps + 1);

    // Both dots on one spot in the middle of the plot, pressed on the spot itself.
    run("set Filter 1 Freq=600 Hz\nset Filter 2 Freq=600 Hz\nset Filter 1 Peak=0.5\nset Filter 2 Peak=0.5\nwait 100\n");
    v = values();
    const float m = v["Filter 1 Freq"], q = v["Filter 1 Peak"];
    run("drag " + dotAt(m, q) + " " + dotAt(m, q, 20, -12) + " 4 20 alt+ctrl\nwait 100\n");
    v = values();
    for (const auto& [name, value] : v) EXPECT_TRUE(std::isfinite(value)) << name;
    EXPECT_NEAR(v["Filter 1 Freq"], m + 20 / kPlotWidth, 1e-4f);
    EXPECT_NEAR(v["Filter 2 Freq"], m - 20 / kPlotWidth, 1e-4f);
    EXPECT_NEAR(v["Filter 1 Peak"], q + 12 / kPeakHeight, 1e-4f);
    EXPECT_NEAR(v["Filter 2 Peak"], q - 12 / kPeakHeight, 1e-4f);
}

}  // namespace
