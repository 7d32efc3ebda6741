/*
 * Draws the minimap above the source strip. refresh keeps one SourceButton per panel from the
 * controller's interfaces, keeps each registered with the drag manager, and centres it on its
 * panel's centre scaled by mapWidth over the content width. A timer repaints only the buttons
 * whose level moved, and both a scroll of the strip and a resize call refresh. A left press on the
 * map either drags the scroll position by the scaled distance or, if it never moves far enough,
 * centres the view on the clicked point when released.
 */
#include "interface/modulation/SourceSelectionBar.h"

#include <algorithm>
#include <cstdlib>

#include "gui/Bitmap.h"
#include "gui/Canvas.h"
#include "gui/ScrollArea.h"
#include "gui/ScrollStrip.h"
#include "gui/Timer.h"
#include "gui/UserInterface.h"
#include "interface/modulation/ModulationArt.h"
#include "interface/modulation/ModulationMatrixPluginInterface.h"
#include "interface/modulation/SourceController.h"
#include "interface/modulation/SourceInterface.h"
#include "interface/sources/LorimaneSourceInterface.h"
#include "modulation/ModulationMatrixPlugin.h"

namespace {
// A press becomes a drag once x moves more than kMoveX or y moves at least kMoveY.
constexpr int kMoveX = 4, kMoveY = 5;
constexpr int kNameMargin = 4;
constexpr int kMinimumButtonWidth = 6;
constexpr gui::Rgba kMapBack{26, 29, 34, 255};
constexpr gui::Rgba kSelector{72, 192, 204, 28};
constexpr gui::Rgba kSelectorEdge{72, 192, 204, 120};
}  // namespace

// --- source buttons ------------------------------------------------------------------------------

SourceSelectionBar::SourceButton::SourceButton(gui::UserInterface* ui, SourceSelectionBar& bar,
                                               const gui::Button::Style* style)
    : gui::Button(ui, style), bar_(bar) {
    hint = kHint;
    doubleClickEnabled = false;
    text().size = 7;
    textMargin = kNameMargin;
}

int SourceSelectionBar::SourceButton::levelOpacity() const {
    auto* plugin = dynamic_cast<ModulationMatrixPlugin*>(&bar_.controller().editor().plugin());
    // A plugin that is not a ModulationMatrixPlugin, or a button with no panel yet, gives level 0.
    if (!plugin || !interface_) return 0;
    float level = 0.0f;
    for (int i = 0; i < interface_->sourceCount(); ++i)
        level = std::max(level, plugin->getSourceDisplayValue(interface_->firstSource() + i));
    // The largest display value over the panel's sources, scaled to 0..255: 0.5 gives 127, and
    // anything at or above 1 gives 255.
    return std::clamp(int(255.0f * level), 0, 255);
}

void SourceSelectionBar::SourceButton::clicked() {
    gui::Button::clicked();
    if (interface_) bar_.controller().scrollToSource(interface_->kind(), interface_->set());
}

void SourceSelectionBar::SourceButton::paint(gui::Canvas& canvas) {
    // The level lights the face under the source's name.
    paintBackground(canvas);
    // The level drawn is remembered so levelChanged compares against what is on screen.
    paintedLevel_ = levelOpacity();
    if (const gui::Bitmap* level = ModulationArt::image("SourceButtonLevel"))
        drawImage(canvas, *level, localRect(), true, paintedLevel_);
    if (const gui::Bitmap* overlay = ModulationArt::image("SourceButtonOverlay"))
        drawImage(canvas, *overlay, localRect(), true, 255);
    // A pressed button draws its foreground fully opaque; otherwise it uses the rollover fade.
    paintForeground(canvas, visualState(), visualState() == Pressed ? 255 : rolloverLevel());
}

// --- the bar -------------------------------------------------------------------------------------

SourceSelectionBar::SourceSelectionBar(gui::UserInterface* ui, SourceController& controller)
    : gui::Control(ui), controller_(controller) {
    hint = kHint;
    doubleClickEnabled = false;
    add_ = controller_.factory().createSourceButton(SourceController::AddSourceButton);
    // When the factory supplies no button, a plain one is made with the art's add style.
    if (!add_) add_ = new gui::Button(ui, controller_.art().add);
    add_->setText("Add Source");
    add_->hint = kAddSourceHint;
    // The button opens the controller's Add Source menu instead of using a click handler.
    add_->popupMenu = &controller_.addSourceMenu();
    add_->parent = this;
    timer_ = ui->createTimer();
    timer_->interval = kLevelFrameMs;
    timer_->firedEvent.setOwnerHandler(this, &SourceSelectionBar::frame);
    timer_->running = true;
    controller_.strip().area().scrollChangedEvent.addHandler(this, &SourceSelectionBar::scrolled);
}

SourceSelectionBar::~SourceSelectionBar() {
    if (isUiDestroying()) return;
    controller_.strip().area().scrollChangedEvent.removeHandlers(this);
    // Each button was registered with the drag manager in refresh, so it is removed there before
    // the children are deleted.
    for (SourceButton* b : buttons_) controller_.editor().dragManager().removeDragItem(b);
    delete timer_;
    deleteAllChildren();
}

int SourceSelectionBar::mapWidth() const {
    // The map is what remains left of the Add button and an 8-pixel margin, kept at 1 or more so
    // scale stays above zero.
    return std::max(1, width() - kAddWidth - 8);
}

float SourceSelectionBar::scale() const {
    const gui::ScrollArea& area = controller_.strip().area();
    // The content counts as at least the visible width, so a short strip fills the map; for
    // example, content 600 and map 300 give scale 0.5.
    const int content = std::max({area.contentWidth(), area.width(), 1});
    return float(mapWidth()) / float(content);
}

gui::Rect SourceSelectionBar::selectorRect() const {
    const gui::ScrollArea& area = controller_.strip().area();
    const float s = scale();
    const int x = int(area.scrollPosition() * s);
    const int w = std::max(8, int(float(area.width()) * s));
    // The selector is at least 8 pixels wide, and its left edge is pulled back so it ends at the
    // map's right edge.
    return gui::Rect::ofSize(std::min(x, mapWidth() - w), 2, w, height() - 4);
}

void SourceSelectionBar::refresh() {
    const std::vector<SourceInterface*> shown = controller_.interfaces();
    gui::DragManager& drag = controller_.editor().dragManager();
    // Surplus buttons come off the end and leave the drag manager before being deleted; missing
    // ones are appended.
    while (buttons_.size() > shown.size()) {
        SourceButton* b = buttons_.back();
        buttons_.pop_back();
        drag.removeDragItem(b);
        delete b;
    }
    while (buttons_.size() < shown.size()) {
        auto* b = new SourceButton(userInterface(), *this, controller_.art().sourceButton);
        b->parent = this;
        drag.addDragItem(b, true, false);
        buttons_.push_back(b);
    }
    const gui::ScrollArea& area = controller_.strip().area();
    const float s = scale();
    // Panels' positions in the content, from the content's left edge.
    const int contentLeft = int(-area.scrollPosition());
    std::vector<int> centres;
    for (SourceInterface* panel : shown) {
        const gui::Point at = panel->toRoot({0, 0});
        const gui::Point areaAt = area.toRoot({0, 0});
        // Converts the panel's root position into content coordinates: for example, a panel 40
        // pixels right of the area with scroll 200 and margin 4 sits at 244 in the content.
        const int inContent = at.x - areaAt.x - contentLeft + area.margin.get();
        centres.push_back(int(float(inContent + panel->width() / 2) * s));
    }
    const int map = mapWidth();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SourceButton* b = buttons_[i];
        b->setInterface(shown[i]);
        // A button keeps clear of its neighbours and of the map's ends: a crowded map gives each
        // less room than its title needs, and it then shows the title's number, or nothing.
        const int c = centres[i];
        // Room is twice the distance to the nearer map end (at least 2), then capped by the
        // distance to each neighbour's centre; with map 300 and centres 50 and 90, the first
        // button gets min(100, 40) = 40, so widest is 39.
        int room = 2 * std::max(1, std::min(c, map - c));
        if (i > 0) room = std::min(room, c - centres[i - 1]);
        if (i + 1 < shown.size()) room = std::min(room, centres[i + 1] - c);
        const int widest = std::max(kMinimumButtonWidth, room - 1);
        // The source's name ("Mod Wheel (MS 1)" for a MIDI source), else its title, else the
        // title's number.
        const std::string name = shown[i]->panel().displayName();
        const std::string title = shown[i]->panel().title();
        // With no space in the title, find_last_of gives npos, npos + 1 wraps to 0, and the whole
        // title is used.
        const std::string number = title.substr(title.find_last_of(' ') + 1);
        const int styleWidth = b->style().width > 0 ? b->style().width : 20;
        int w = std::min(styleWidth, widest);
        // The first candidate whose measured width fits widest wins; when none fits, the text is
        // left empty and the width stays min(styleWidth, widest).
        for (const std::string& candidate : {name, title, number}) {
            if (candidate.empty()) continue;
            b->setText(candidate);
            // With maximumWidth 0, getWidth measures the full text rather than a clipped one.
            b->text().maximumWidth = 0;  // measured whole
            const int needed = std::max(styleWidth, b->text().getWidth() + 2 * kNameMargin);
            if (needed <= widest) {
                w = needed;
                break;
            }
            b->setText({});
        }
        const int h = b->style().height > 0 ? b->style().height : 16;
        // Centred on the panel's mapped centre but clamped inside the map, and centred vertically
        // using the style's height or 16.
        b->setBounds(std::clamp(c - w / 2, 0, std::max(0, map - w)), (height() - h) / 2, w, h);
    }
    invalidateAll();
}

void SourceSelectionBar::resized() {
    // The Add button sits at the right, 2 pixels from the edge, past the map's end.
    add_->setBounds(width() - kAddWidth - 2, 2, kAddWidth, std::max(0, height() - 4));
    refresh();
}

void SourceSelectionBar::frame(void*) {
    // A hidden bar repaints nothing, although the timer keeps firing.
    if (!isShowing()) return;
    // Only a level that moved is drawn again: an idle editor draws no frames.
    for (SourceButton* b : buttons_)
        if (b->levelChanged()) b->invalidateAll();
}

void SourceSelectionBar::scrolled(void*) {
    refresh();
}

void SourceSelectionBar::mouseDown(int button, gui::Point point, int flags) {
    gui::Control::mouseDown(button, point, flags);
    // Only left-button presses inside the map start a press, so presses over the Add button area
    // are ignored here.
    if (button != 0 || point.x >= mapWidth()) return;
    pressed_ = true;
    dragging_ = false;
    press_ = point;
    // Each drag is measured from the scroll position at the press, so moves do not add up
    // cumulatively.
    pressPosition_ = controller_.strip().area().scrollPosition();
}

void SourceSelectionBar::mouseMove(gui::Point point, int flags) {
    gui::Control::mouseMove(point, flags);
    if (!pressed_) return;
    const int dx = point.x - press_.x, dy = point.y - press_.y;
    if (!dragging_ && (std::abs(dx) > kMoveX || std::abs(dy) >= kMoveY)) dragging_ = true;
    // Dividing by scale turns map pixels into content pixels: at scale 0.5, a 10-pixel move
    // scrolls by 20.
    if (dragging_) controller_.strip().area().setScrollPosition(pressPosition_ + float(dx) / scale());
}

void SourceSelectionBar::mouseUp(int button, gui::Point point, int flags) {
    gui::Control::mouseUp(button, point, flags);
    if (!pressed_) return;
    pressed_ = false;
    // A release that ends a drag leaves the position where the drag put it.
    if (dragging_) return;
    gui::ScrollArea& area = controller_.strip().area();
    // A click centres the view on the clicked point: at x 100, scale 0.5 and an area 300 wide, the
    // position becomes 200 − 150 = 50.
    area.setScrollPosition(float(point.x) / scale() - float(area.width()) / 2.0f);
}

void SourceSelectionBar::paint(gui::Canvas& canvas) {
    // The map background and selector are drawn first, and the base paint then draws the buttons
    // over them.
    canvas.fillRect(gui::Rect::ofSize(0, 0, mapWidth(), height()), kMapBack);
    const gui::Rect selector = selectorRect();
    canvas.fillRect(selector, kSelector);
    canvas.drawFrame(selector, kSelectorEdge);
    gui::Control::paint(canvas);
}
