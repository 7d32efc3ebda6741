/*
 * Declares the panel of one XY controller: a LorimaneSourceInterface of fixed 132 by 140 size that
 * holds a pad, a button style and two parameter watchers, and overrides bindSet to follow the set
 * it shows.
 */
#pragma once

#include <array>

#include "gui/Button.h"
#include "interface/sources/LorimaneSourceInterface.h"

class ParameterWatcher;
class XYControllerButton;

// The panel of one XY controller: the pad whose two axes are the controller's two sources. [ui]
class XYSourceInterface : public LorimaneSourceInterface {
public:
    static constexpr int kWidth = 132;
    static constexpr int kHeight = 140;
    static constexpr const char* kPadHint =
        "The XY controller gives you a way to easily control multiple parameters with just one mouse movement. "
        "Drag the marker: its horizontal position is the X source, its vertical position the Y source. "
        "Ctrl-click resets both axes.";

    XYSourceInterface(gui::UserInterface* ui, ParameterEditor& editor, const SourceLayout& layout);
    ~XYSourceInterface() override;

    XYControllerButton& pad() const { return *pad_; }

protected:
    void bindSet(int set) override;

private:
    gui::Button::Style* style_;
    XYControllerButton* pad_;
    // Value-initialized, so both watcher pointers start as null.
    std::array<ParameterWatcher*, 2> watchers_{};
};
