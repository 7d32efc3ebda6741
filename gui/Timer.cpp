/*
 * Applies the running, interval and frameSynchronized properties by choosing one tick source: the
 * accelerated renderer's frame clock or the platform timer. apply removes both sources before
 * starting one, so a single apply leaves at most one active. Changes made off the UI thread come
 * back through deferredCall code 0.
 */
#include "gui/Timer.h"

#include "gui/UserInterface.h"

namespace gui {

Timer::Timer(UserInterface* ui) : Component(ui) {}

Timer::~Timer() {
    if (UserInterface* ui = userInterface()) ui->removeFrameTimer(this);
}

void Timer::fire() {
    // A handler may delete the timer, or whatever else: all of it waits until the tick is over.
    const UserInterface::DispatchScope scope(userInterface());
    // A timer deleted earlier in this same dispatch still exists while it waits for destruction,
    // but it must not tick.
    if (isReleased()) return;
    firedEvent.fire(this);
}

void Timer::released() {
    Component::released();
    if (UserInterface* ui = userInterface()) ui->removeFrameTimer(this);
    stopPlatformTimer();
}

void Timer::propertyChanged(AbstractProperty* property) {
    if (property == &running || property == &interval || property == &frameSynchronized) apply();
}

void Timer::deferredCall(int code, int) {
    if (code == 0) apply();
}

void Timer::apply() {
    UserInterface* ui = userInterface();
    if (!ui) return;
    if (!ui->isUiThread()) {
        ui->postDeferred(this, 0, 0);
        return;
    }
    ui->removeFrameTimer(this);
    stopPlatformTimer();
    // An interval of 0 or less counts as stopped, even while running is true.
    if (!running || interval <= 0) return;
    if (frameSynchronized && ui->accelerated)
        ui->addFrameTimer(this);
    else
        startPlatformTimer();
}

}  // namespace gui
