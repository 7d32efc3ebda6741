/*
 * Exercises MultiLabel, Label and ImageLabel inside a GuiFixture. The fixture supplies the ui, a
 * simulated system with a clock and an event pump, a test window and its root control. Geometry is
 * checked through segmentRect. Drawing is checked by pumping the system and reading pixels from
 * the window snapshot over a white background. Editing goes through the system's single edit
 * field, which opens with the segment's text, takes typed text and commits on Enter or is
 * dismissed with Escape. Controls are made with new and hung on root() by setting parent; the
 * tests that make several in a row delete each one before making the next.
 */
#include <algorithm>
#include <array>
#include <optional>

#include "GuiFixture.h"
#include "gui/ImageLabel.h"
#include "gui/Label.h"
#include "gui/MultiLabel.h"
#include "gui/TextEditor.h"

namespace gui::test {
namespace {

class MultiLabelTest : public GuiFixture {};

TEST_F(MultiLabelTest, SegmentsShareTheWidthInsideTheMargins) {
    MultiLabel label(ui.get(), 3);
    label.setBounds(0, 0, 106, 20);
    // Rects read as left, top, right, bottom: segment 0 gets 30 columns (3 to 33), segment 1 the
    // fixed 40 (33 to 73) and segment 2 the last 30 (73 to 103), each inset 3 rows from the top
    // and bottom of the 20.
    label.setSegmentWidth(1, 40);
    // 100 pixels inside the margins: 40 fixed, the other two share 60.
    EXPECT_EQ(label.segmentRect(0), (Rect{3, 3, 33, 17}));
    EXPECT_EQ(label.segmentRect(1), (Rect{33, 3, 73, 17}));
    EXPECT_EQ(label.segmentRect(2), (Rect{73, 3, 103, 17}));
}

TEST_F(MultiLabelTest, TextIsDrawnAlignedAndClippedToItsSegment) {
    auto* label = new MultiLabel(ui.get(), 2);
    label->parent = &root();
    label->setBounds(0, 0, 200, 30);
    label->backgroundColour = Rgba{255, 255, 255, 255};
    label->text(0).text = "Left";
    label->text(1).text = "Right";
    label->setSegmentAlignment(1, MultiLabel::AlignRight);
    system.pump();
    const auto& frame = window().snapshot();
    // Counts the pixels in columns from to to-1, over all 30 rows, whose red channel is below 128,
    // that is, dark ink on the white background.
    auto inkIn = [&](int from, int to) {
        int ink = 0;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < 30; ++y) ink += frame.colourAt(x, y).red < 128;
        return ink;
    };
    EXPECT_GT(inkIn(3, 30), 0);     // "Left" at the left of segment 0
    // The two segments split the 194 inner columns into 3..100 and 100..197, so left-aligned text
    // in one and right-aligned text in the other leave this middle band blank.
    EXPECT_EQ(inkIn(60, 150), 0);   // nothing in the middle
    EXPECT_GT(inkIn(170, 197), 0);  // "Right" against the right margin
    // The 3-pixel margin columns at each edge stay free of ink.
    EXPECT_EQ(inkIn(0, 3) + inkIn(197, 200), 0);
}

// A line as tall as the label (its margins leave too little) shows whole: the descenders of
// "gjpqy" are drawn below the bottom margin's edge, not cut off there.
TEST_F(MultiLabelTest, TallTextKeepsItsDescenders) {
    auto* label = new MultiLabel(ui.get(), 1);
    label->parent = &root();
    label->text(0).text = "gjpqy";
    label->text(0).size = 9;
    // The label is made one row taller than the line, so the rows left between the top and bottom
    // margins are fewer than the text needs.
    const int tall = label->text(0).getHeight();
    label->setBounds(0, 0, 100, tall + 1);
    label->backgroundColour = Rgba{255, 255, 255, 255};
    system.pump();
    const auto& frame = window().snapshot();
    // Holds the lowest row with any dark pixel, and stays -1 if nothing is drawn.
    int lowest = -1;
    for (int y = 0; y < tall + 1; ++y)
        for (int x = 0; x < 100; ++x)
            if (frame.colourAt(x, y).red < 160) lowest = std::max(lowest, y);
    EXPECT_GE(lowest, tall + 1 - MultiLabel::kMargin) << "descenders cut at the margin";
}

TEST_F(MultiLabelTest, EditableSegmentIsEditedInPlace) {
    auto* label = new Label(ui.get());
    label->parent = &root();
    // The label covers x 20..120 and y 10..30 in the window, so the edit field's rect below is
    // those bounds inset by the 3-pixel margin: {23, 13, 117, 27}.
    label->setBounds(20, 10, 100, 20);
    label->text().text = "Preset";
    // Counts editedEvent deliveries; addHandler binds this object together with the member
    // function to call.
    struct Counter {
        int edits = 0;
        void edited(void*) { ++edits; }
    } counter;
    label->editedEvent.addHandler(&counter, &Counter::edited);
    EXPECT_FALSE(label->beginEdit(0));  // not editable yet
    label->setSegmentEditable(0, true);
    ASSERT_TRUE(label->beginEdit(0));
    ASSERT_NE(system.editField(), nullptr);
    EXPECT_EQ(system.editField()->text(), "Preset");
    EXPECT_EQ(system.editField()->setup().rect, (Rect{23, 13, 117, 27}));
    system.editField()->type("Renamed");
    system.editField()->pressKey(TextEditor::KeyEnter);
    // The commit shows only after processEvents runs: the text is replaced, the event fires once
    // for segment 0, and editing has ended.
    ui->processEvents();
    EXPECT_EQ(label->text().text.get(), "Renamed");
    EXPECT_EQ(counter.edits, 1);
    EXPECT_EQ(label->editedSegment(), 0);
    EXPECT_FALSE(label->isEditing());
}

TEST_F(MultiLabelTest, ShortenedTextStaysPutWhateverTheAlignment) {
    const Rgba white{255, 255, 255, 255};
    // The first and last inked columns of the label's text.
    auto inkSpan = [&](int alignment, int limit) {
        auto* label = new Label(ui.get());
        label->parent = &root();
        // The segment's inner width equals the text's maximumWidth, so the ellipsised line has no
        // slack to shift under any alignment, which the span comparison checks.
        label->setBounds(0, 0, limit + 2 * MultiLabel::kMargin, 20);
        label->backgroundColour = white;
        label->text().text = "A preset name far too long for its box";
        label->text().maximumWidth = limit;
        label->text().wrapMode = Text::Ellipsis;
        label->setSegmentAlignment(0, alignment);
        system.pump();
        std::pair<int, int> span{-1, -1};
        // Scans columns left to right, and the break leaves a column at its first dark pixel, so
        // first ends up as the leftmost inked column and second as the rightmost.
        for (int x = 0; x < label->width(); ++x)
            for (int y = 0; y < 20; ++y)
                if (window().snapshot().colourAt(x, y).red < 128) {
                    if (span.first < 0) span.first = x;
                    span.second = x;
                    break;
                }
        // Each call builds a fresh label at the same place, so this one is removed before the next
        // is made.
        delete label;
        return span;
    };
    // For each width, left alignment gives the reference span, which must start inside the margin;
    // centred and right alignment must ink exactly the same columns.
    for (int limit : {37, 61, 83, 120}) {
        const std::pair<int, int> left = inkSpan(MultiLabel::AlignLeft, limit);
        EXPECT_GE(left.first, MultiLabel::kMargin);
        EXPECT_EQ(inkSpan(MultiLabel::AlignCentred, limit), left) << limit;
        EXPECT_EQ(inkSpan(MultiLabel::AlignRight, limit), left) << limit;
    }
}

TEST_F(MultiLabelTest, StackedLinesShareTheHeightAndKeepTheirOwnOpacity) {
    auto* label = new MultiLabel(ui.get(), 3, MultiLabel::Stacked);
    label->parent = &root();
    label->setBounds(10, 10, 120, 50);
    // 44 rows inside the margins, split without gaps.
    EXPECT_EQ(label->segmentRect(0), (Rect{3, 3, 117, 17}));
    EXPECT_EQ(label->segmentRect(1), (Rect{3, 17, 117, 32}));
    EXPECT_EQ(label->segmentRect(2), (Rect{3, 32, 117, 47}));
    label->backgroundColour = Rgba{255, 255, 255, 255};
    label->text(0).text = "Frequency";
    label->text(1).text = "(Alt) Peak";
    label->text(2).text = "1.20 kHz";
    // The darkest ink of a fully covered pixel over white is 255 minus the line's opacity.
    auto darkest = [&](int line) {
        // segmentRect is relative to the label, so it is moved by the label's 10, 10 origin before
        // it indexes the window snapshot.
        const Rect r = label->segmentRect(line).movedBy(10, 10);
        int dark = 255;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                dark = std::min<int>(dark, window().snapshot().colourAt(x, y).red);
        return dark;
    };
    // Each line is tried at full opacity, at half (128) and, in the last case, at none; opacity 0
    // expects no ink, so that line's darkest red stays near 255.
    const std::array<int, 3> cases[] = {{255, 128, 255}, {128, 255, 128}, {255, 255, 0}};
    for (const auto& opacities : cases) {
        // All three opacities are set before a single pump, so each case checks the lines as they
        // are drawn together.
        for (int line = 0; line < 3; ++line) label->setSegmentOpacity(line, opacities[line]);
        system.pump();
        for (int line = 0; line < 3; ++line) {
            const int expected = 255 - opacities[line];
            EXPECT_NEAR(darkest(line), expected, 30) << "line " << line << " at opacity " << opacities[line];
        }
    }
}

TEST_F(MultiLabelTest, DoubleClickOpensTheEditOnTheRelease) {
    struct Case {
        const char* name;
        bool editable;
        std::optional<Point> releaseAt;  // none: the platform cancels the press
        bool opens;
    };
    const Case cases[] = {
        {"released over the label", true, Point{50, 20}, true},
        {"released beside it", true, Point{150, 60}, false},
        {"press cancelled", true, std::nullopt, false},
        {"not editable", false, Point{50, 20}, false},
    };
    for (const Case& c : cases) {
        auto* label = new Label(ui.get());
        label->parent = &root();
        label->setBounds(20, 10, 100, 20);
        label->text().text = "120.0";
        label->setSegmentEditable(0, c.editable);
        // A click followed at once by a second press makes that press the second half of a
        // double-click. For an editable segment it only records segment 0 as pending, and no edit
        // field opens before the release.
        window().click(50, 20);
        window().pressButton(native::LeftButton, 50, 20);  // the second press of a double-click
        EXPECT_EQ(system.editField(), nullptr) << c.name;
        EXPECT_EQ(label->pendingEdit(), c.editable ? 0 : -1) << c.name;
        if (c.releaseAt) {
            // Moves to the release point with the left button reported held, then releases there;
            // (50, 20) lies inside the label's 20..120 by 10..30, and (150, 60) lies outside it.
            window().moveMouse(c.releaseAt->x, c.releaseAt->y, native::ButtonLeft);
            window().releaseButton(native::LeftButton, c.releaseAt->x, c.releaseAt->y);
        } else {
            // Capture loss ends the press without any release.
            window().loseCapture();
        }
        ASSERT_EQ(system.editField() != nullptr, c.opens) << c.name;
        // However the press ended, the pending edit is cleared.
        EXPECT_EQ(label->pendingEdit(), -1) << c.name;
        if (c.opens) {
            EXPECT_EQ(system.editField()->text(), "120.0");
            system.editField()->pressKey(TextEditor::KeyEscape);
        }
        // Nothing is left pending for a later single click.
        system.advance(1000);
        window().click(50, 20);
        EXPECT_EQ(system.editField(), nullptr) << c.name;
        delete label;
        // Leaves a one-second gap so the next case's first click is not paired with this one.
        system.advance(1000);
    }
}

TEST_F(MultiLabelTest, ImageLabelWrapsItsTextInsideTheMargins) {
    auto* label = new ImageLabel(ui.get());
    label->parent = &root();
    label->setBounds(0, 0, 80, 60);
    label->text().text = "a hint text that needs several lines";
    // The wrap width is 70 of the label's 80 columns.
    EXPECT_EQ(label->text().maximumWidth.get(), 70);
    EXPECT_EQ(label->text().wrapMode.get(), Text::WordWrap);
    // With word wrap at that width, the hint text breaks into more than one line.
    EXPECT_GT(label->text().lines().size(), 1u);
}

}  // namespace
}  // namespace gui::test
