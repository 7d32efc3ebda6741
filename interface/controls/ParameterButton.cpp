/*
 * Implements the drag editing of the button's four parameter places. A left press records the
 * point and the modifiers. A move past the threshold, or the press itself when dragsFromPress is
 * true, starts the drag, and beginPair opens edits on the active pair. Each move then turns pixel
 * deltas into steps through the place's mapper, then step and setSteps turn those into normalized
 * values sent to the editor. A release or a lost capture closes every open edit through
 * finishDrag, and a press released without a drag becomes a click or a reset. While the linked
 * modifier is held, a linked partner button repeats the steps, with its own pair begun and ended
 * through followLink.
 */
#include "interface/controls/ParameterButton.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/AbstractPluginParameter.h"
#include "gui/ModifierMap.h"
#include "gui/UserInterface.h"
#include "interface/ParameterEditor.h"

using gui::ModifierMap;

ParameterButton::ParameterButton(gui::UserInterface* ui, ParameterEditor& editor, const gui::Button::Style* style)
    : gui::Button(ui, style), editor_(&editor) {
    // Each of the four places gets its own mapper, on the interface's clock when there is an
    // interface and on the monotonic clock otherwise.
    for (Slot& s : places_)
        s.mapper = std::make_unique<gui::ValueDragMapper>(ui ? ui->clock() : MillisecondClock::monotonic());
}

ParameterButton::~ParameterButton() {
    // The partner's back pointer is cleared only if it still points here, so a partner that has
    // since linked elsewhere keeps its new link.
    if (partner_ && partner_->partner_ == this) partner_->partner_ = nullptr;
}

void ParameterButton::linkWith(ParameterButton* other) {
    // The old partner is unlinked first, then both sides are linked; passing null just unlinks.
    if (partner_ && partner_->partner_ == this) partner_->partner_ = nullptr;
    partner_ = other;
    if (other) other->partner_ = this;
}

void ParameterButton::followLink() {
    // The partner follows only while the linked modifier is held and the partner is not in a
    // gesture of its own. Returning when nothing changed keeps the partner's begin and end calls
    // paired.
    const bool follow = linkedEditing_ && partner_ && partner_->dragMode_ == Idle;
    if (follow == partnerFollows_) return;
    if (follow) {
        // The partner opens the same pair, normal or alternate, as this button.
        partner_->beginPair(alternate_);
        partnerFollows_ = true;
    } else {
        stopFollowing();
    }
}

void ParameterButton::stopFollowing() {
    // Both of the partner's pairs are ended; endPair skips slots that are not editing, so the pair
    // that was never begun sends nothing.
    if (!partnerFollows_ || !partner_) return;
    partner_->endPair(false);
    partner_->endPair(true);
    partnerFollows_ = false;
}

void ParameterButton::setParameter(int place, int parameter) {
    Slot& s = places_.at(place);
    s.index = parameter;
    // The default is a continuous range of 0 to 65536 steps; an indexed parameter takes its
    // rounded minimum and maximum instead, e.g. a parameter from 0 to 3 gives steps 0 to 3.
    s.indexed = false;
    s.minimum = 0;
    s.maximum = kContinuousSteps;
    if (const AbstractPluginParameter* p = parameterOf(place); p && p->kind() == AbstractPluginParameter::Indexed) {
        s.indexed = true;
        s.minimum = int(std::lround(p->minValue()));
        s.maximum = int(std::lround(p->maxValue()));
    }
    // The range is at least 1, so the mapper still gets a nonzero range when the minimum equals
    // the maximum.
    s.mapper->valueRange = std::max(s.maximum - s.minimum, 1);
    showParameter(parameter);
}

AbstractPluginParameter* ParameterButton::parameterOf(int place) const {
    const int index = places_[place].index;
    // An index of -1 gives null without asking the editor; callers treat null as an empty place.
    return index >= 0 ? editor_->parameter(index) : nullptr;
}

int ParameterButton::currentSteps(int place) const {
    const Slot& s = places_[place];
    const AbstractPluginParameter* p = parameterOf(place);
    if (!p) return 0;
    if (s.indexed) return int(std::lround(p->value()));
    // A continuous value in steps: a normalized 0.25 gives lround(0.25 * 65536) = 16384.
    return int(std::lround(double(p->plainToNormalized(p->value())) * kContinuousSteps));
}

void ParameterButton::showParameter(int) { invalidateAll(); }

void ParameterButton::resetAll() {
    std::vector<int> indices;
    for (const Slot& s : places_)
        if (s.index >= 0 && editor_->parameter(s.index)) indices.push_back(s.index);
    for (int index : furtherResetParameters())
        if (editor_->parameter(index)) indices.push_back(index);
    // Every parameter gets its own begin, set and end, all within one gesture: the reset is one
    // step of the undo history, as a drag of the button is.
    for (int index : indices) editor_->beginEdit(index);
    for (int index : indices) {
        AbstractPluginParameter* p = editor_->parameter(index);
        editor_->setNormalized(index, p->plainToNormalized(p->defaultValue()));
    }
    for (int index : indices) editor_->endEdit(index);
    for (int index : indices) showParameter(index);
}

void ParameterButton::beginPair(bool alternate) {
    // Places 0 and 1 form the normal pair, 2 and 3 the alternate one.
    for (int place : {alternate ? 2 : 0, alternate ? 3 : 1}) {
        Slot& s = places_[place];
        if (s.index < 0 || !parameterOf(place)) continue;
        editor_->beginEdit(s.index);
        s.editing = true;
        // All three counters start at the current value, so the first step moves from where the
        // parameter stands.
        s.pressValue = s.accumulated = s.applied = currentSteps(place);
        // No double-click guard: a drag only starts beyond the threshold (or is the pad's own).
        s.mapper->beginDrag({-1, -1});
    }
}

void ParameterButton::endPair(bool alternate) {
    for (int place : {alternate ? 2 : 0, alternate ? 3 : 1}) {
        Slot& s = places_[place];
        // Only slots opened by beginPair get an endEdit, so ending a pair that was never begun
        // sends nothing.
        if (!s.editing) continue;
        s.editing = false;
        editor_->endEdit(s.index);
    }
}

void ParameterButton::setSteps(int place, int value) {
    Slot& s = places_[place];
    AbstractPluginParameter* p = parameterOf(place);
    if (!s.editing || !p) return;
    // The value is clamped to the place's range; an unchanged result makes no editor call, so
    // moves beyond an end cost nothing.
    const int clamped = std::clamp(value, s.minimum, s.maximum);
    if (clamped == s.applied) return;
    s.applied = clamped;
    const float normalized =
        s.indexed ? p->plainToNormalized(float(clamped)) : float(double(clamped) / kContinuousSteps);
    editor_->setNormalized(s.index, normalized);
    showParameter(s.index);
}

void ParameterButton::step(int place, int delta) {
    Slot& s = places_[place];
    if (!s.editing || delta == 0) return;
    // Unclamped: dragging past an end and back first travels back over the distance beyond it.
    s.accumulated += delta;
    setSteps(place, s.accumulated);
    // The partner receives the same delta for the same place, so it moves by equal steps within
    // its own range.
    if (partnerFollows_ && partner_) partner_->step(place, delta);
}

void ParameterButton::mouseDown(int button, gui::Point point, int flags) {
    gui::Button::mouseDown(button, point, flags);
    if (button != 0) return;
    pressPoint_ = lastPoint_ = point;
    dragMode_ = Pressed;
    lockedAxis_ = NoAxis;
    // The pair chosen at the press may still switch later in mouseMove.
    alternate_ = (ModifierMap::lookupModifierAction(flags) & ModifierMap::Reset) != 0;
    // During MIDI learn a press never starts editing.
    if (dragsFromPress() && !editor_->midiLearnActive()) startDragging(flags);
}

void ParameterButton::startDragging(int flags) {
    dragMode_ = Dragging;
    linkedEditing_ = (ModifierMap::lookupModifierAction(flags) & ModifierMap::Linked) != 0;
    beginPair(alternate_);
    followLink();
}

void ParameterButton::mouseMove(gui::Point point, int flags) {
    gui::Button::mouseMove(point, flags);
    if (dragMode_ == Pressed) {
        if (editor_->midiLearnActive()) return;
        // Within 4 pixels on both axes the press stays a possible click: a move of (3, -4) stays
        // Pressed, while (5, 0) starts the drag.
        if (std::abs(point.x - pressPoint_.x) <= kDragThreshold && std::abs(point.y - pressPoint_.y) <= kDragThreshold)
            return;
        startDragging(flags);
    }
    if (dragMode_ != Dragging) return;
    const int actions = ModifierMap::lookupModifierAction(flags);
    const bool alternate = (actions & ModifierMap::Reset) != 0;
    if (alternate != alternate_) {
        // The other pair continues from where its parameters stand now.
        endPair(alternate_);
        stopFollowing();
        alternate_ = alternate;
        beginPair(alternate_);
    }
    linkedEditing_ = (actions & ModifierMap::Linked) != 0;
    followLink();
    const int h = alternate_ ? AlternateHorizontal : Horizontal;
    const int v = alternate_ ? AlternateVertical : Vertical;
    // dy is taken as last minus current, so moving up gives a positive delta and increases the
    // vertical parameter.
    const int dx = point.x - lastPoint_.x, dy = lastPoint_.y - point.y;
    if (actions & ModifierMap::Fine) {
        // Fine: only the axis moved further since the press changes; the other keeps its value
        // from the press.
        const bool horizontal = std::abs(point.x - pressPoint_.x) >= std::abs(point.y - pressPoint_.y);
        lockedAxis_ = horizontal ? HorizontalDominant : VerticalDominant;
        const int moving = horizontal ? h : v, held = horizontal ? v : h;
        if (dx != 0 || dy != 0)
            step(moving, places_[moving].mapper->dragDelta(*this, point, float(horizontal ? dx : dy), flags));
        Slot& s = places_[held];
        // On every fine move the held axis goes back to its press value, both in the accumulator
        // and in the parameter, so turning fine mode on undoes its earlier movement.
        s.accumulated = s.pressValue;
        setSteps(held, s.pressValue);
    } else {
        lockedAxis_ = NoAxis;
        if (dx != 0) step(h, places_[h].mapper->dragDelta(*this, point, float(dx), flags));
        if (dy != 0) step(v, places_[v].mapper->dragDelta(*this, point, float(dy), flags));
    }
    // The last point is updated on every move, so the next deltas are measured from here.
    lastPoint_ = point;
}

void ParameterButton::finishDrag() {
    endPair(false);
    endPair(true);
    stopFollowing();
    dragMode_ = Idle;
    lockedAxis_ = NoAxis;
    linkedEditing_ = false;
}

void ParameterButton::mouseUp(int button, gui::Point point, int flags) {
    if (button == 0 && dragMode_ == Dragging) {
        finishDrag();
        // After the gesture all controls are refreshed, so others showing the same parameters
        // update too.
        editor_->refreshControls();
    } else if (button == 0 && dragMode_ == Pressed) {
        dragMode_ = Idle;
        // This is an equality test, not a mask test: the reset modifier held together with any
        // other modifier counts as a click.
        if (ModifierMap::lookupModifierAction(flags) == ModifierMap::Reset && !editor_->midiLearnActive()) {
            resetAll();
            editor_->refreshControls();
        } else {
            clickAction(flags);
        }
    }
    gui::Button::mouseUp(button, point, flags);
}

void ParameterButton::cancelMouse() {
    // A lost capture ends the gestures; it is not a click.
    if (dragMode_ == Dragging) {
        finishDrag();
        editor_->refreshControls();
    }
    // A press that never became a drag just returns to idle, with no click action.
    dragMode_ = Idle;
    gui::Button::cancelMouse();
}

// The default click does nothing; derived buttons override it.
void ParameterButton::clickAction(int) {}
