/*
 * Scrolls a ScrollArea at a smoothed speed while the button is pressed or a drag hovers over it,
 * and by a fixed step on a quick click. Presses, pointer moves and drag states set a target speed
 * in pixels per second. A frame-synchronised timer moves the speed halfway to the target each
 * frame and scrolls the area by speed times elapsed time. side_ multiplies every speed and step,
 * so it sets the direction.
 */
#include "gui/ScrollButton.h"

#include <cmath>

#include "gui/ScrollArea.h"
#include "gui/Timer.h"
#include "gui/UserInterface.h"

namespace gui {

namespace {
constexpr float kPressBase = 25.0f;
constexpr float kPressFactor = 5.0f;
constexpr float kDragHover = 50.0f;
constexpr float kDragDwell = 150.0f;
// A speed this slow with nothing driving it stops.
constexpr float kStopSpeed = 5.0f;
}  // namespace

ScrollButton::ScrollButton(UserInterface* ui, int side, const Button::Style* style)
    : Button(ui, style),
      side_(side < 0 ? LeftSide : RightSide),
      timer_(ui->createTimer()),
      sinceFrame_(IntervalTimer::create(ui->clock())),
      sincePress_(IntervalTimer::create(ui->clock())) {
    timer_->frameSynchronized = true;
    timer_->interval = kFrameMs;
    timer_->firedEvent.setOwnerHandler(this, &ScrollButton::frame);
}

ScrollButton::~ScrollButton() {
    delete timer_;
}

void ScrollButton::setArea(ScrollArea* area) {
    area_ = area;
    // Linking makes linkRemoved clear area_ when the area is destroyed.
    if (area_) link(area_);
}

void ScrollButton::linkRemoved(Component* component) {
    if (component == area_) area_ = nullptr;
    Button::linkRemoved(component);
}

void ScrollButton::setTarget(float pixelsPerSecond) {
    target_ = pixelsPerSecond;
    if (target_ != 0.0f && !timer_->running) {
        // Restarting the clock keeps the idle time before this start out of the first frame's
        // step.
        sinceFrame_->restart();
        timer_->running = true;
    }
}

void ScrollButton::frame(void*) {
    const float seconds = static_cast<float>(sinceFrame_->elapsedMs()) / 1000.0f;
    sinceFrame_->restart();
    // Target 100 from rest gives speeds of 50, 75, 87.5. Target 0 from 40 gives 20, 10 and then 5,
    // where the timer stops.
    speed_ += (target_ - speed_) / 2.0f;
    if (target_ == 0.0f && std::fabs(speed_) <= kStopSpeed) {
        speed_ = 0.0f;
        timer_->running = false;
    }
    // At 50 pixels per second over 0.02 s the area moves 1 pixel.
    if (area_) area_->scrollBy(speed_ * seconds);
}

void ScrollButton::dragStateChanged(int state) {
    const float s = static_cast<float>(side_);
    switch (state) {
        case DragEntered:
            setTarget(s * kDragHover);
            break;
        case DragDwelled:
            setTarget(s * kDragDwell);
            break;
        case DragLeft:
        case DragEnded:
            setTarget(0.0f);
            break;
        default:
            break;
    }
}

void ScrollButton::mouseDown(int button, Point point, int flags) {
    Button::mouseDown(button, point, flags);
    if (button != 0) return;
    scrolling_ = true;
    pressX_ = point.x;
    pressPosition_ = area_ ? area_->scrollPosition() : 0.0f;
    sincePress_->restart();
    // At the press point.x equals pressX_, so the target is side times 25 times 5, which is 125
    // px/s. Moving 10 px further gives 175, and 25 px back gives 0.
    setTarget((static_cast<float>(point.x - pressX_) + static_cast<float>(side_) * kPressBase) *
              kPressFactor);
}

void ScrollButton::mouseMove(Point point, int flags) {
    Button::mouseMove(point, flags);
    if (scrolling_)
        setTarget((static_cast<float>(point.x - pressX_) + static_cast<float>(side_) * kPressBase) *
                  kPressFactor);
}

void ScrollButton::mouseUp(int button, Point point, int flags) {
    if (button == 0 && scrolling_) {
        scrolling_ = false;
        setTarget(0.0f);
        // A click scrolls a whole step from where the press found the area.
        const float step = static_cast<float>(side_ * clickStep.get());
        // The position is set absolutely and the running scroll stopped, so any motion during the
        // short press is undone.
        if (area_ && clickStep.get() > 0 && sincePress_->elapsedMs() <= kClickMs) {
            speed_ = 0.0f;
            timer_->running = false;
            area_->setScrollPosition(pressPosition_ + step);
        }
    }
    Button::mouseUp(button, point, flags);
}

}  // namespace gui
