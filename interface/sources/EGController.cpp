/*
 * Draws an envelope display with a draggable dot for each bound place. bindSlider creates a Dot
 * per place and binds it through the ParameterEditor; every value change on a dot calls layout,
 * which turns the dots' normalized values into stage end positions and a sustain height, rebuilds
 * the three cubic segments and moves the dots. paint draws the grid and labels and, once delay,
 * attack, decay and hold are bound, the curve that Envelope::value traces. A drag keeps a
 * fractional value in dragged_ and sends only the rounded difference as an edit.
 */
#include "interface/sources/EGController.h"

#include <algorithm>
#include <cmath>

#include "framework/AbstractPluginParameter.h"
#include "gui/Bitmap.h"
#include "gui/ModifierMap.h"
#include "interface/ParameterEditor.h"
#include "interface/sources/SourceArt.h"

// --- Envelope ---------------------------------------------------------------------------------

float EGController::Envelope::value(float px) const {
    // Piecewise in x: bottom until delay ends, then the attack and decay curves, the sustain level
    // through hold, the release curve, and bottom after release.
    if (px < x[Delay]) return bottom;
    if (px < x[Attack]) return attack.value(px);
    if (px < x[Decay]) return decay.value(px);
    if (px < x[Hold]) return sustain;
    if (px < x[Release]) return release.value(px);
    return bottom;
}

// --- Dot --------------------------------------------------------------------------------------

EGController::Dot::Dot(gui::UserInterface* ui, EGController& owner, int place)
    : gui::Switch(ui), owner_(owner), place_(place) {
    autoSize = false;
    maximum = kRange;
    doubleClickEnabled = false;
    setSize(kSize, kSize);
}

void EGController::Dot::valueRangeChanged(AbstractProperty* property) {
    gui::Switch::valueRangeChanged(property);
    // Any change of the dot's value lays out the whole display, so the later dots and the curve
    // follow.
    if (property == &value) owner_.layout();
}

void EGController::Dot::mouseDown(int button, gui::Point point, int flags) {
    gui::RolloverValueControl::mouseDown(button, point, flags);
    // Non-left presses, and presses that reset the value, start no drag.
    if (button != 0 || resetOnPress(flags)) return;
    dragging_ = true;
    last_ = toRoot(point);
    // dragged_ keeps a fractional value, so slow moves worth less than one step still add up.
    dragged_ = value;
}

void EGController::Dot::mouseMove(gui::Point point, int flags) {
    gui::RolloverValueControl::mouseMove(point, flags);
    if (!dragging_) return;
    // Measured in the root: the dot itself moves while it is dragged. Each move adds its own
    // distance, so the fine modifier may come and go during the drag.
    const gui::Point now = toRoot(point);
    // The sustain dot moves vertically, with upward raising the value; the timed dots move
    // horizontally.
    const bool level = place_ == Sustain;
    const int pixels = level ? last_.y - now.y : now.x - last_.x;
    last_ = now;
    // Sustain spreads its full range over the plot height, and the timed dots over kTimeDragSpan
    // pixels; with range 1000 and span 200, 10 pixels move 50 steps, or 5 with the fine modifier.
    const int span = std::max(level ? owner_.plot().height() : kTimeDragSpan, 1);
    double moved = double(pixels) * range() / span;
    if (gui::ModifierMap::lookupModifierAction(flags) & gui::ModifierMap::Fine) moved *= 0.1;
    dragged_ = std::clamp(dragged_ + moved, double(minimum.get()), double(maximum.get()));
    // Only the difference between the rounded target and the value already accumulated is sent, so
    // earlier moves are not counted twice.
    edit(Change, int(std::lround(dragged_)) - accumulatedValue());
}

void EGController::Dot::mouseUp(int button, gui::Point point, int flags) {
    dragging_ = false;
    gui::RolloverValueControl::mouseUp(button, point, flags);
}

void EGController::Dot::mouseEntered() {
    hover_ = true;
    invalidateAll();
    gui::RolloverValueControl::mouseEntered();
}

void EGController::Dot::mouseExited() {
    hover_ = false;
    invalidateAll();
    gui::RolloverValueControl::mouseExited();
}

void EGController::Dot::paint(gui::Canvas& canvas) {
    // The active picture shows while the dot is hovered or dragged.
    const gui::Bitmap* picture = SourceArt::image(hover_ || dragging_ ? "EGDotActive" : "EGDotNormal");
    if (picture) canvas.drawBitmap(*picture, localRect(), {0, 0});
}

// --- EGController -----------------------------------------------------------------------------

EGController::EGController(gui::UserInterface* ui, ParameterEditor& editor) : gui::Control(ui), editor_(editor) {
    for (gui::Text* t : {&one_, &zero_}) {
        t->size = 6;
        t->colour = SourceArt::kInkDim;
    }
    one_.text = "1";
    zero_.text = "0";
    hint = "The envelope display shows the envelope. Drag the dots to set the delay, attack, decay, hold and "
           "release times and the sustain level.";
}

EGController::~EGController() {
    if (isUiDestroying()) return;
    // Bound dots leave the editor before they are deleted.
    unbindAll();
    deleteAllChildren();
}

void EGController::bindSlider(int place, int parameter, int target) {
    if (place < 0 || place >= PlaceCount) return;
    const std::size_t p = std::size_t(place);
    // Rebinding first unbinds the old parameter; the target is stored even when the new parameter
    // turns out invalid.
    if (bound_[p] >= 0) editor_.unbindControl(bound_[p], dots_[p]);
    bound_[p] = -1;
    targets_[p] = target;
    // A parameter of −1 or an unknown one leaves the place unbound; its dot remains, but
    // normalized then treats it as absent.
    if (parameter < 0 || !editor_.parameter(parameter)) return;
    if (!dots_[p]) {
        dots_[p] = new Dot(userInterface(), *this, place);
        dots_[p]->parent = this;
        // Short stages put dots on one spot: the earliest stage lies on top, so dragging it out
        // uncovers the next.
        for (int k = PlaceCount - 1; k >= 0; --k)
            if (dots_[std::size_t(k)]) bringToFront(dots_[std::size_t(k)]);
    }
    dots_[p]->hint = editor_.parameter(parameter)->helpText();
    bound_[p] = parameter;
    editor_.bindControl(parameter, dots_[p]);
    layout();
}

void EGController::unbindAll() {
    for (int place = 0; place < PlaceCount; ++place) bindSlider(place, -1);
}

bool EGController::canDraw() const {
    // Release and sustain are not required: normalized falls back to 0 for release and 1 for
    // sustain.
    return bound_[Delay] >= 0 && bound_[Attack] >= 0 && bound_[Decay] >= 0 && bound_[Hold] >= 0;
}

double EGController::normalized(int place) const {
    const Dot* d = dots_[std::size_t(place)];
    return d && bound_[std::size_t(place)] >= 0 ? d->toNormalized() : (place == Sustain ? 1.0 : 0.0);
}

gui::Rect EGController::plot() const {
    // Right and bottom are held at least one pixel past left and top, so the plot never has zero
    // size.
    return {kMarginLeft, kMarginTop, std::max(width() - kMarginRight, kMarginLeft + 1),
            std::max(height() - kMarginBottom, kMarginTop + 1)};
}

void EGController::layout() {
    const gui::Rect r = plot();
    // Five timed stages, each at least a dot's gap after the one before, and between decay and
    // hold the sustain plateau with its dot: however short the stages, no dot covers another.
    const float gap = float(kDotGap);
    // Each stage gets the plot width minus five gaps, split five ways, with at least 1 pixel each;
    // a 200-pixel plot with 8-pixel gaps gives (200 − 40) / 5 = 32.
    const float stage = std::max(float(r.width()) - 5.0f * gap, 5.0f) / 5.0f;
    Envelope& e = envelope_;
    e.top = float(r.top);
    e.bottom = float(r.bottom);
    // Normalized 1 puts sustain at the top and 0 at the bottom.
    e.sustain = float(r.bottom - normalized(Sustain) * r.height());
    float x = float(r.left);
    x += float(normalized(Delay)) * stage;
    e.x[Delay] = x;
    x += gap + float(normalized(Attack)) * stage;
    e.x[Attack] = x;
    x += gap + float(normalized(Decay)) * stage;
    e.x[Decay] = x;
    // The sustain dot sits one gap after decay's end, and hold starts one more gap after it.
    x += gap;
    e.x[Sustain] = x;
    x += gap + float(normalized(Hold)) * stage;
    e.x[Hold] = x;
    x += gap + float(normalized(Release)) * stage;
    e.x[Release] = x;
    // Each segment leaves steeply and arrives flat, as the generator's curves do.
    auto segment = [](gui::CubicSegment& s, float x1, float y1, float x2, float y2) {
        const float w = std::max(x2 - x1, 0.001f);
        // Starts with slope 2·(y2 − y1)/w and ends with slope 0, with w at least 0.001 so the
        // slope stays finite.
        s = gui::CubicSegment(x1, y1, 2.0f * (y2 - y1) / w, x1 + w, y2, 0.0f);
    };
    segment(e.attack, e.x[Delay], e.bottom, e.x[Attack], e.top);
    segment(e.decay, e.x[Attack], e.top, e.x[Decay], e.sustain);
    segment(e.release, e.x[Hold], e.sustain, e.x[Release], e.bottom);

    // Heights by place: delay and release on the bottom, attack at the top, and decay, sustain and
    // hold at the sustain level.
    const float y[PlaceCount] = {e.bottom, e.top, e.sustain, e.sustain, e.sustain, e.bottom};
    for (int place = 0; place < PlaceCount; ++place)
        if (Dot* d = dots_[std::size_t(place)])
            d->setBounds(int(std::lround(e.x[std::size_t(place)])) - Dot::kSize / 2,
                         int(std::lround(y[place])) - Dot::kSize / 2, Dot::kSize, Dot::kSize);
    invalidateAll();
}

void EGController::resized() {
    layout();
    gui::Control::resized();
}

void EGController::paint(gui::Canvas& canvas) {
    const gui::Rect r = plot();
    canvas.fillRect(localRect(), SourceArt::kDeep);
    // Three faint lines split the plot into quarters.
    for (int k = 1; k < 4; ++k) canvas.drawHLine(r.left, r.top + r.height() * k / 4, r.right - 1, gui::Rgba{255, 255, 255, 12});
    canvas.drawFrame(r, SourceArt::kLine);
    canvas.drawText(one_, {3, r.top - one_.getHeight() / 2});
    canvas.drawText(zero_, {3, r.bottom - zero_.getHeight() / 2});
    // Grid and labels show even when the curve cannot be drawn.
    if (!canDraw()) return;
    gui::CurveSet set;
    gui::CurveSet::Entry entry;
    entry.curve = &envelope_;
    entry.fill = gui::Rgba{72, 192, 204, 90};
    entry.line = SourceArt::kTeal;
    entry.thickness = 1.5f;
    entry.fadeEnd = float(r.bottom);
    set.entries.push_back(entry);
    canvas.drawCurves(set, r);
}
