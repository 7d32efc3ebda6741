/*
 * Shows one word-wrapped text in a box that takes no pointer input. setText and resized keep the
 * wrap width at the window's width minus both margins and grow the height until every line fits.
 * paint draws the background bitmap stretched, or a translucent fill, with the text centred
 * vertically.
 */
#include "interface/HelpHintWindow.h"

#include <algorithm>

#include "gui/Bitmap.h"
#include "gui/Canvas.h"

HelpHintWindow::HelpHintWindow(gui::UserInterface* ui) : gui::Control(ui) {
    setSize(kWidth, kHeight);
    text_.wrapMode = gui::Text::WordWrap;
    text_.maximumWidth = kWidth - 2 * kMargin;
    visible = false;
    // A hint must never take the pointer from the control it explains.
    interactive = false;
}

void HelpHintWindow::setText(const std::string& text) {
    if (text == shown_) return;
    shown_ = text;
    text_.text = text;
    // The wrap width follows the current width, which a layout may have changed from kWidth.
    text_.maximumWidth = width() - 2 * kMargin;
    // Every line shows whole, descenders included.
    if (!text.empty()) setSize(width(), std::max(kHeight, text_.getHeight() + 2 * kVerticalMargin));
    visible = !text.empty();
    invalidateAll();
}

void HelpHintWindow::resized() {
    gui::Control::resized();
    text_.maximumWidth = width() - 2 * kMargin;
    // The height only grows here, so a window made taller by an earlier long text stays that tall.
    if (!shown_.empty() && height() < text_.getHeight() + 2 * kVerticalMargin)
        setSize(width(), text_.getHeight() + 2 * kVerticalMargin);
}

void HelpHintWindow::paint(gui::Canvas& canvas) {
    if (background_ && !background_->isEmpty())
        canvas.drawStretched(*background_, background_->bounds(), localRect(), 255, 8);
    else
        canvas.fillRect(localRect(), gui::Rgba{40, 44, 50, 235});
    if (!shown_.empty()) canvas.drawText(text_, {kMargin, (height() - text_.getHeight()) / 2});
}

int HelpHintWindow::hitAlpha(gui::Point) const { return 0; }
