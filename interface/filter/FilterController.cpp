/*
 * Shows filter dots over a frequency plot and turns mouse gestures on them into parameter edits
 * through the editor. addDot binds a dot to parameter indices, and readDot and placeDot turn the
 * parameter values into a position on the plot. updateCurve caches a schematic curve and the
 * engine's magnitude response for each dot, and rebuilds them only when the settings or the
 * drawing scale change. The mouse handlers put the dots or the link point under the cursor into
 * activeMask_, open edit gestures, move dots with moveDotTo and close the gestures in endDrag, so
 * each begin is matched by an end on mouse-up or cancel. paint draws the curves, link lines, dots
 * and link image from that same state.
 */
#include "interface/filter/FilterController.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/FloatEpsilon.h"
#include "framework/AbstractPluginParameter.h"
#include "framework/FloatPluginParameter.h"
#include "gui/Bitmap.h"
#include "gui/Curve.h"
#include "interface/ParameterEditor.h"

namespace {

// A pixel of a dot or link image counts as a hit only when its alpha exceeds this, so clicks pass
// through the transparent corners of an image.
constexpr int kHitAlpha = 64;
// Below this distance from the link point (pixels) a dot has no direction to scale or turn.
constexpr float kMinimumDistance = 0.5f;

// Gives the angle of (dx, dy) in turns, from -0.5 to 0.5; because screen y points down, positive
// values run clockwise on screen.
float turnsOf(float dx, float dy) { return float(std::atan2(dy, dx) / (2.0 * std::numbers::pi)); }

// One mask bit per dot index: dot 2 is 0b100 in activeMask_ and linkMask_.
int bit(int i) { return 1 << i; }

// A curve moved sideways: the pan copies of a response.
class ShiftedCurve : public gui::Curve {
public:
    // Keeps only a reference, so the wrapped curve must outlive this object.
    ShiftedCurve(const gui::Curve& curve, float shift) : curve_(curve), shift_(shift) {}
    // Reading at x - shift moves the shape right by shift pixels: with a shift of 10, the value at
    // x = 60 is the wrapped curve's value at 50.
    float value(float x) const override { return curve_.value(x - shift_); }

private:
    const gui::Curve& curve_;
    float shift_;
};

}  // namespace

float FilterController::Curve::FilterCurve::value(float x) const {
    // A curve with no computed columns reads 0.
    if (columns.empty()) return 0.0f;
    // Positions before the origin or past the last column clamp to the end columns, so the curve
    // runs flat beyond its ends.
    const float u = std::clamp(x - origin, 0.0f, float(columns.size() - 1));
    // Capping i at size - 2 keeps columns[i + 1] valid at the last column; with a single column i
    // becomes -1 and that column is returned.
    const int i = std::min(int(u), int(columns.size()) - 2);
    if (i < 0) return columns.front();
    // Example: columns {10, 20, 40}, origin 5 and x = 6.5 give u = 1.5, i = 1, t = 0.5 and 20 + 20
    // * 0.5 = 30; x = 100 clamps u to 2, i stays 1, t = 1 and the result is 40.
    const float t = u - float(i);
    return columns[i] + (columns[i + 1] - columns[i]) * t;
}

FilterController::FilterController(gui::UserInterface* ui, ParameterEditor* editor)
    : FrequencyDisplay(ui), editor_(editor), response_(std::make_unique<FilterResponse>()) {
    // This is a default size until the layout sets bounds; the text style is for the dot numbers
    // drawn in paint.
    setBounds(0, 0, 300, 200);
    numberText_.size = 7;
    numberText_.bold = true;
    numberText_.colour = gui::Rgba{20, 24, 30, 255};
}

FilterController::~FilterController() = default;

void FilterController::addDot(int frequency, int peak, int response, int slope, int enabled, int pan,
                              int characteristic) {
    auto dot = std::make_unique<Curve>();
    dot->frequencyIndex = frequency;
    dot->peakIndex = peak;
    dot->responseIndex = response;
    dot->slopeIndex = slope;
    dot->enabledIndex = enabled;
    dot->panIndex = pan;
    dot->characteristicIndex = characteristic;
    // The axis is the cut-off parameter's own range.
    if (editor_ && dots_.empty())
        if (auto* f = dynamic_cast<const FloatPluginParameter*>(editor_->parameter(frequency))) {
            // Only the first dot sets the axis ends low and high, as engine values of its
            // frequency parameter's minimum and maximum; later dots share that axis.
            low = f->engineValue(f->minValue());
            high = f->engineValue(f->maxValue());
        }
    // The dot is stored before it is read, so readDot and updateLink see it; reading also places
    // the dot and computes its curves.
    dots_.push_back(std::move(dot));
    readDot(*dots_.back());
    updateLink();
    invalidateAll();
}

void FilterController::setSampleRate(float rate) {
    response_->setSampleRate(rate);
    for (auto& dot : dots_) {
        // The curve cache in updateCurve does not compare the sample rate, so clearing the stored
        // scale forces every curve to be recomputed at the new rate.
        dot->computedScale = {};
        updateCurve(*dot);
    }
    invalidateAll();
}

void FilterController::refreshDots() {
    for (int i = 0; i < dotCount(); ++i)
        if (!(dragging_ && (activeMask_ & bit(i)))) readDot(*dots_[i]);
    updateLink();
    invalidateAll();
}

void FilterController::readDot(Curve& dot) {
    AbstractPluginParameter* p = nullptr;
    // get() stores the looked-up parameter in p as a side effect and reports whether it exists, so
    // each line below reads p only after a successful lookup.
    auto get = [&](int index) { return editor_ && (p = editor_->parameter(index)) != nullptr; };
    // A missing frequency, peak or response parameter leaves the dot's previous value; a missing
    // enabled, slope, pan or characteristic parameter falls back to true, 1, 0 or 0.
    if (get(dot.frequencyIndex)) dot.x = p->plainToNormalized(p->value());
    if (get(dot.peakIndex)) dot.y = p->plainToNormalized(p->value());
    // A dot counts as enabled when its parameter is nonzero beyond kFloatEpsilon.
    dot.enabled = get(dot.enabledIndex) ? std::fabs(p->value()) > kFloatEpsilon : true;
    if (get(dot.responseIndex)) dot.response = int(std::lround(p->value()));
    dot.slope = get(dot.slopeIndex) ? int(std::lround(p->value())) : 1;
    dot.pan = get(dot.panIndex) ? p->value() : 0.0f;
    dot.characteristic = get(dot.characteristicIndex) ? int(std::lround(p->value())) : 0;
    placeDot(dot);
}

void FilterController::placeDot(Curve& dot) {
    // Example: width 300 and border 10 give plotWidth 280, so x = 0.5 lands at 150; height 200
    // with verticalFraction 0.5 gives peakHeight 90, so peak 0 sits at y 100 and peak 1 at y 10.
    dot.centreX = float(border) + float(plotWidth()) * dot.x;
    dot.centreY = float(border) + (1.0f - dot.y) * float(peakHeight());
    updateCurve(dot);
}

float FilterController::yForDecibels(float dB) const {
    const float h = float(peakHeight());
    // 0 dB lands at the bottom of the peak axis and topDecibels lands at border. Example: with
    // border 10, peak height 90 and topDecibels 24, 12 dB gives 55, while -48 dB gives 280 and is
    // clamped to 202, so deep values stay just off the control.
    return std::clamp(float(border) + h - dB * h / topDecibels, -2.0f, float(height()) + 2.0f);
}

void FilterController::updateCurve(Curve& dot) {
    // The settings the engine's filter sees: the parameters' engine values.
    auto engine = [&](int index, float normalized, float lowEnd, float highEnd) {
        const auto* f = editor_ ? dynamic_cast<const FloatPluginParameter*>(editor_->parameter(index)) : nullptr;
        // Without an editor or a float parameter, the normalised value maps linearly between
        // lowEnd and highEnd.
        return f ? f->engineValue(f->normalizedToPlain(normalized)) : lowEnd + normalized * (highEnd - lowEnd);
    };
    FilterResponse::Setting s;
    s.frequency = engine(dot.frequencyIndex, dot.x, low, high);
    s.peak = engine(dot.peakIndex, dot.y, 0.0f, 1.0f);
    s.response = dot.response;
    s.slope = dot.slope;
    s.characteristic = dot.characteristic;
    // One column per plot pixel, with at least 2 so the interpolation and the step below always
    // have two points.
    const int columns = std::max(width() - 2 * border, 2);
    const std::array<float, 4> scale{float(columns), float(height()), float(border), topDecibels};
    // Both curves are rebuilt only when the setting or the scale changes; computedFor starts at -1
    // values, so the first call always computes. Pan and enabled are not part of this check
    // because paint applies them when drawing.
    if (scale == dot.computedScale && s.frequency == dot.computedFor.frequency && s.peak == dot.computedFor.peak &&
        s.response == dot.computedFor.response && s.slope == dot.computedFor.slope &&
        s.characteristic == dot.computedFor.characteristic)
        return;
    dot.computedFor = s;
    dot.computedScale = scale;
    std::vector<float> frequencies(columns);
    // Column i sits at low + step * i: with 280 columns, column 0 is at low and column 279 is at
    // high.
    const float step = (high - low) / float(std::max(columns - 1, 1));
    for (int i = 0; i < columns; ++i) frequencies[i] = low + step * float(i);
    dot.engineCurve.columns.resize(columns);
    // The engine response fills the columns in dB, and the next line turns each value into a y
    // with yForDecibels.
    response_->magnitudesDb(s, frequencies.data(), dot.engineCurve.columns.data(), columns);
    for (float& y : dot.engineCurve.columns) y = yForDecibels(y);
    // An origin of border lets FilterCurve::value take control x coordinates directly, since
    // column i is at x = border + i; the schematic shape is sampled at those same positions.
    dot.engineCurve.origin = float(border);
    dot.curve.columns.resize(columns);
    for (int i = 0; i < columns; ++i) dot.curve.columns[i] = schematicY(dot, float(border + i));
    dot.curve.origin = float(border);
}

float FilterController::nyquistX() const {
    const float rate = response_->sampleRate();
    // Without a known sample rate, the Nyquist column is the right edge and nothing fades.
    return rate > 0.0f ? xForFrequency(rate / 2.0f) : float(width());
}

namespace {

// A cubic from (x1, y1) to (x2, y2) with the slopes there, kept from overshooting its ends: slopes
// beyond what a monotonic cubic allows are scaled down together.
float hermite(float x, float x1, float y1, float slope1, float x2, float y2, float slope2) {
    const float secant = (y2 - y1) / (x2 - x1);
    // A flat secant has no monotonic bound to keep, so the slopes pass through unchanged.
    if (std::fabs(secant) > kFloatEpsilon) {
        const float a = slope1 / secant, b = slope2 / secant;
        const float size = a * a + b * b;
        // Example: a secant of 1 with slopes 3 and 3 gives a size of 18 and a scale of 3 /
        // sqrt(18) ≈ 0.71, so both slopes become about 2.12 and a² + b² becomes exactly 9.
        if (size > 9.0f) {
            const float scale = 3.0f / std::sqrt(size);
            slope1 *= scale;
            slope2 *= scale;
        }
    }
    return gui::Cubic(x1, y1, slope1, x2, y2, slope2).value(x);
}

}  // namespace

float FilterController::schematicY(const Curve& dot, float x) const {
    const float w = float(std::max(plotWidth(), 1)), h = float(peakHeight());
    // reference is the y of peak 0, the same level placeDot uses for y = 0, so a dot at zero peak
    // sits on the flat parts.
    const float reference = float(border) + h;
    // below lies 10% under the control's bottom, so skirts leave the visible area before they end.
    const float below = 1.1f * float(height());
    // Slope values outside 0 to 3 clamp into the table; the skirt is truncated to whole pixels and
    // kept at least 1, so no hermite span has zero width.
    const float skirt = std::max(1.0f, float(int(w * kSkirtWidths[std::size_t(std::clamp(dot.slope, 0, 3))])));
    const float rise = kRiseWidth * w;
    // The slope at the dot grows with the peak; the skirt ends steeper than it runs on average.
    const float atDot = dot.y * 1.3f * h / rise;
    // Example: with plot width 280, peak height 90, height 200, border 10, slope 1 and peak 0.5,
    // the skirt is 140, rise is 56, the dot is at y 55, atDot ≈ 1.04 and skirtEnd = 1.5 * 165 /
    // 140 ≈ 1.77.
    const float skirtEnd = 1.5f * (below - dot.centreY) / skirt;
    const float cx = dot.centreX, cy = dot.centreY;
    // Screen y grows downward, so a positive slope falls; the slopes are negated on the side where
    // the curve climbs toward the dot or out of a skirt.
    switch (dot.response) {
        // High pass: the skirt is left of the dot, and on the right the curve falls to the flat
        // level over rise.
        case GenericFilter::HighPass:
            if (x >= cx + rise) return reference;
            if (x >= cx) return hermite(x, cx, cy, atDot, cx + rise, reference, 0.0f);
            if (x > cx - skirt) return hermite(x, cx - skirt, below, -skirtEnd, cx, cy, -atDot);
            return below;
        // Band pass: a skirt on both sides and no flat part.
        case GenericFilter::BandPass:
            if (x <= cx - skirt || x >= cx + skirt) return below;
            if (x <= cx) return hermite(x, cx - skirt, below, -skirtEnd, cx, cy, -atDot);
            return hermite(x, cx, cy, atDot, cx + skirt, below, skirtEnd);
        // Every other response value is drawn flat on the left, rising into the dot, with the
        // skirt on its right.
        default:
            if (x <= cx - rise) return reference;
            if (x <= cx) return hermite(x, cx - rise, reference, 0.0f, cx, cy, -atDot);
            if (x < cx + skirt) return hermite(x, cx, cy, atDot, cx + skirt, below, skirtEnd);
            return below;
    }
}

void FilterController::updateLink() {
    linkMask_ = 0;
    linkCount_ = 0;
    float sx = 0.0f, sy = 0.0f;
    // Every shown dot joins the link, and the link point is the average of their centres; with no
    // shown dots the old point remains, but hitsLink and paint need at least two dots.
    for (int i = 0; i < shownDots(); ++i) {
        linkMask_ |= bit(i);
        ++linkCount_;
        sx += dots_[i]->centreX;
        sy += dots_[i]->centreY;
    }
    if (linkCount_ > 0) {
        linkX_ = sx / float(linkCount_);
        linkY_ = sy / float(linkCount_);
    }
}

void FilterController::resized() {
    FrequencyDisplay::resized();
    // Positions depend on the control size; placeDot also rebuilds the curves, because the cached
    // scale no longer matches.
    for (auto& dot : dots_) placeDot(*dot);
    updateLink();
}

bool FilterController::hitsImage(const gui::Bitmap* image, float cx, float cy, gui::Point point) const {
    if (!image || image->isEmpty()) return false;
    // The image is centred on the rounded centre: a 16-pixel image at cx = 100.4 starts at 92, so
    // a click at x 95 tests image column 3.
    const int left = int(std::lround(cx)) - image->width() / 2;
    const int top = int(std::lround(cy)) - image->height() / 2;
    const gui::Point at{point.x - left, point.y - top};
    if (at.x < 0 || at.y < 0 || at.x >= image->width() || at.y >= image->height()) return false;
    return image->getPixel(at).alpha > kHitAlpha;
}

bool FilterController::hitsLink(gui::Point point) const {
    // The link point can be grabbed only when at least two dots are linked, which is also when
    // paint draws it.
    return linkCount_ >= 2 && hitsImage(linkImage, linkX_, linkY_, point);
}

void FilterController::setActiveMask(int mask) {
    // Repaints only on a real change, since hovering calls this on every move.
    if (mask == activeMask_) return;
    activeMask_ = mask;
    invalidateAll();
}

void FilterController::highlight(gui::Point point, int flags) {
    // grabbed_ stays -1 for a link-point hit, which is how evaluateMode and mouseMove tell a link
    // drag from a dot drag.
    grabbed_ = -1;
    if (hitsLink(point)) {
        setActiveMask(linkMask_);
        return;
    }
    // Without a dot image no dot can be grabbed; dots are tested from index 0, so where dots
    // overlap the lowest-numbered one wins.
    if (dotsDrawn())
        for (int i = 0; i < shownDots(); ++i)
            if (hitsImage(dotImage, dots_[i]->centreX, dots_[i]->centreY, point)) {
                grabbed_ = i;
                // Alt on a linked dot selects every linked dot; otherwise only this dot is
                // selected.
                setActiveMask((linkMask_ & bit(i)) && (flags & Alt) ? linkMask_ : bit(i));
                return;
            }
    setActiveMask(0);
}

void FilterController::setParameter(int index, float normalized) {
    // An index of -1 marks a missing parameter and nothing is written.
    if (editor_ && index >= 0) editor_->setNormalized(index, normalized);
}

// Only frequency and peak edits are opened, because a drag changes nothing else; mask bits past
// dotCount are ignored, and endDotEdits must later get the same dots so each begin has its end.
void FilterController::beginDotEdits(int mask) {
    if (!editor_) return;
    for (int i = 0; i < dotCount(); ++i)
        if (mask & bit(i))
            for (int index : {dots_[i]->frequencyIndex, dots_[i]->peakIndex})
                if (index >= 0) editor_->beginEdit(index);
}

void FilterController::endDotEdits(int mask) {
    if (!editor_) return;
    for (int i = 0; i < dotCount(); ++i)
        if (mask & bit(i))
            for (int index : {dots_[i]->frequencyIndex, dots_[i]->peakIndex})
                if (index >= 0) editor_->endEdit(index);
}

void FilterController::capture() {
    // Positions are stored relative to the plot's corner, with the border removed, which is the
    // frame moveDotTo expects.
    updateLink();
    capturedLinkX_ = linkX_ - float(border);
    capturedLinkY_ = linkY_ - float(border);
    for (int i = 0; i < dotCount(); ++i) {
        if (!(activeMask_ & bit(i))) continue;
        Curve& d = *dots_[i];
        d.startX = d.centreX - float(border);
        d.startY = d.centreY - float(border);
        // The distance and angle from the link point let an Alt+Ctrl drag scale and turn the other
        // dots about that point.
        const float dx = d.startX - capturedLinkX_, dy = d.startY - capturedLinkY_;
        d.startDistance = std::hypot(dx, dy);
        d.startAngle = turnsOf(dx, dy);
    }
    // Later moves measure from this offset, so a capture in the middle of a drag continues from
    // where the dots are instead of making them jump.
    captureOffset_ = dragOffset_;
}

void FilterController::evaluateMode(int flags) {
    // Only a grabbed dot that takes part in linking changes mode; a drag of the link point moves
    // every linked dot in parallel whatever the keys.
    if (grabbed_ < 0 || !(linkMask_ & bit(grabbed_))) return;
    // Alt widens the selection to all linked dots, and adding Ctrl turns on the mirrored mode.
    const int mask = (flags & Alt) ? linkMask_ : bit(grabbed_);
    const bool opposite = (flags & Alt) && (flags & Ctrl);
    // With the same mask and mode there is nothing to redo, and the earlier capture stays.
    if (mask == activeMask_ && opposite == opposite_) return;
    // Dots leaving the selection close their edits and dots joining it open theirs before the mask
    // changes, so begins and ends stay paired.
    endDotEdits(activeMask_ & ~mask);
    beginDotEdits(mask & ~activeMask_);
    setActiveMask(mask);
    opposite_ = opposite;
    // Recapturing lets the new mode start from the current positions.
    capture();
}

void FilterController::mouseDown(int button, gui::Point point, int flags) {
    FrequencyDisplay::mouseDown(button, point, flags);
    // Only the first button drags or cycles a setting.
    if (button != 0) return;
    pressPoint_ = point;
    dragOffset_ = {0, 0};
    opposite_ = false;
    handled_ = false;
    handledIndex_ = -1;
    highlight(point, flags);
    // With nothing under the point, no drag starts.
    if (activeMask_ == 0) return;
    dragging_ = true;
    // A plain Ctrl or Shift click on a dot cycles a setting instead of dragging; with Alt held,
    // the press falls through to a linked drag.
    if (grabbed_ >= 0 && !(flags & Alt) && editor_) {
        Curve& d = *dots_[grabbed_];
        if (flags & Ctrl) {
            if (AbstractPluginParameter* p = editor_->parameter(d.responseIndex)) {
                // The response cycles from 0 up to the parameter's maximum: with a maximum of 2
                // the count is 3, and a response of 2 wraps to 0.
                const int count = int(std::lround(p->maxValue())) + 1;
                d.response = (d.response + 1) % std::max(count, 1);
                handledIndex_ = d.responseIndex;
                editor_->beginEdit(handledIndex_);
                setParameter(handledIndex_, p->plainToNormalized(float(d.response)));
            }
        } else if ((flags & Shift) && d.slopeIndex >= 0) {
            if (AbstractPluginParameter* p = editor_->parameter(d.slopeIndex)) {
                // The slope steps 1, 2, 3 and back to 1; any other value goes to 1.
                d.slope = d.slope == 1 ? 2 : d.slope == 2 ? 3 : 1;
                handledIndex_ = d.slopeIndex;
                editor_->beginEdit(handledIndex_);
                setParameter(handledIndex_, p->plainToNormalized(float(d.slope)));
            }
        }
        // The click's own edit stays open until endDrag closes it, and handled_ keeps mouseMove
        // from dragging; if the parameter lookup failed, handledIndex_ is still -1 and the press
        // starts a normal drag.
        if (handledIndex_ >= 0) {
            handled_ = true;
            setActiveMask(bit(grabbed_));
            updateCurve(d);
            invalidateAll();
            return;
        }
    }
    // The order matters: edits open for the selection, then positions are captured, and then
    // evaluateMode may widen the selection or switch the mode from the keys held.
    beginDotEdits(activeMask_);
    capture();
    evaluateMode(flags);
}

void FilterController::moveDotTo(Curve& dot, float px, float py) {
    const float w = float(plotWidth()), h = float(peakHeight());
    // px and py are in plot pixels, and clamping keeps the dot inside the plot. Example: on a 280
    // by 90 plot, px = 140 and py = 0 give x = 0.5 and y = 1.
    px = std::clamp(px, 0.0f, w);
    py = std::clamp(py, 0.0f, h);
    const float x = w > 0.0f ? px / w : 0.0f;
    const float y = h > 0.0f ? 1.0f - py / h : 0.0f;
    // Only changes beyond kFloatEpsilon are sent, so a dot held at a clamp edge writes nothing
    // further.
    if (std::fabs(x - dot.x) > kFloatEpsilon) {
        dot.x = x;
        setParameter(dot.frequencyIndex, x);
    }
    if (std::fabs(y - dot.y) > kFloatEpsilon) {
        dot.y = y;
        setParameter(dot.peakIndex, y);
    }
    placeDot(dot);
}

void FilterController::mouseMove(gui::Point point, int flags) {
    FrequencyDisplay::mouseMove(point, flags);
    // Without a drag, movement only updates the hover selection.
    if (!dragging_) {
        highlight(point, flags);
        return;
    }
    // A click that cycled a setting never drags.
    if (handled_) return;
    dragOffset_ = {point.x - pressPoint_.x, point.y - pressPoint_.y};
    // This is the movement since the last capture, which evaluateMode may have reset during the
    // drag.
    const float mx = float(dragOffset_.x - captureOffset_.x), my = float(dragOffset_.y - captureOffset_.y);
    // In mirrored mode the grabbed dot follows the mouse, and the others are scaled and turned
    // about the captured link point by the grabbed dot's change in distance and angle.
    if (opposite_ && grabbed_ >= 0) {
        Curve& g = *dots_[grabbed_];
        moveDotTo(g, g.startX + mx, g.startY + my);
        const float gx = g.centreX - float(border) - capturedLinkX_, gy = g.centreY - float(border) - capturedLinkY_;
        const float distance = std::hypot(gx, gy);
        const float turn = turnsOf(gx, gy) - g.startAngle;
        for (int i = 0; i < dotCount(); ++i) {
            if (i == grabbed_ || !(activeMask_ & bit(i))) continue;
            Curve& d = *dots_[i];
            if (g.startDistance < kMinimumDistance) {
                // Dots that started on the link point have no distance to scale: the others
                // mirror the grabbed dot through it.
                moveDotTo(d, capturedLinkX_ - gx, capturedLinkY_ - gy);
                continue;
            }
            // Example: the grabbed dot started 40 pixels away at angle 0 and is now 60 away at
            // angle 0.25, so a dot that started 20 away at angle 0.5 moves to 30 away at angle
            // 0.75.
            const float r = d.startDistance * distance / g.startDistance;
            const double a = 2.0 * std::numbers::pi * double(d.startAngle + turn);
            moveDotTo(d, capturedLinkX_ + r * float(std::cos(a)), capturedLinkY_ + r * float(std::sin(a)));
        }
    } else {
        // Otherwise every active dot moves by the same offset from its captured position.
        for (int i = 0; i < dotCount(); ++i)
            if (activeMask_ & bit(i)) moveDotTo(*dots_[i], dots_[i]->startX + mx, dots_[i]->startY + my);
    }
    // The link point follows the moved dots, and evaluateMode reacts to keys pressed or released
    // during the drag.
    updateLink();
    evaluateMode(flags);
    invalidateAll();
}

void FilterController::endDrag() {
    if (!dragging_) return;
    dragging_ = false;
    // A cycling click closes its single edit, and a drag closes the frequency and peak edits of
    // the active dots; the selection is kept, so the dots stay highlighted until the next move.
    if (handled_) {
        if (editor_ && handledIndex_ >= 0) editor_->endEdit(handledIndex_);
    } else {
        endDotEdits(activeMask_);
    }
    handled_ = false;
    handledIndex_ = -1;
    opposite_ = false;
}

void FilterController::mouseUp(int button, gui::Point point, int flags) {
    if (button == 0) endDrag();
    FrequencyDisplay::mouseUp(button, point, flags);
}

void FilterController::cancelMouse() {
    // A cancelled gesture still closes its edits, so none is left open.
    endDrag();
    FrequencyDisplay::cancelMouse();
}

void FilterController::mouseExited() {
    FrequencyDisplay::mouseExited();
    // During a drag the selection stays, because endDrag closes the edits by activeMask_.
    if (!dragging_) {
        grabbed_ = -1;
        setActiveMask(0);
    }
}

void FilterController::paint(gui::Canvas& canvas) {
    FrequencyDisplay::paint(canvas);
    const int shown = shownDots();
    // Pixels per unit of the axis, used to turn a dot's pan into the sideways shift of its pan
    // copies.
    const float pixelsPerOctave = float(plotWidth()) / (high - low);
    auto halfAlpha = [](gui::Rgba c, bool enabled) {
        // Disabled dots draw at half alpha, so 196 becomes 98.
        if (!enabled) c.alpha = uint8_t(c.alpha / 2);
        return c;
    };
    // Nothing is filtered above half the sample rate: the curves fade there.
    const int nyquist = std::clamp(int(std::lround(nyquistX())), 0, width());
    // Each curve set is drawn twice, clipped to the left and to the right of the Nyquist column,
    // and the right part is drawn with aboveNyquistOpacity.
    const gui::Rect filtered{0, 0, nyquist, height()}, beyond{nyquist, 0, width(), height()};
    // Drawing from the last dot down leaves dot 0 on top.
    for (int i = shown - 1; i >= 0; --i) {
        Curve& d = *dots_[i];
        // This is cheap when nothing changed, because updateCurve returns early on a cache hit.
        updateCurve(d);
        gui::CurveSet set;
        // The two copies are shifted by the pan in opposite directions; the set holds pointers to
        // them, so they must live until both drawCurves calls below.
        const ShiftedCurve left(d.curve, -d.pan * pixelsPerOctave), right(d.curve, d.pan * pixelsPerOctave);
        if (std::fabs(d.pan) > kFloatEpsilon) {
            // Outlines only.
            set.entries.push_back({&left, gui::Rgba{0, 0, 0, 0}, halfAlpha(panColour1, d.enabled), 1.0f});
            set.entries.push_back({&right, gui::Rgba{0, 0, 0, 0}, halfAlpha(panColour2, d.enabled), 1.0f});
        }
        const gui::Rgba fill = (activeMask_ & bit(i)) ? activeFill : inactiveFill;
        set.entries.push_back({&d.curve, halfAlpha(fill, d.enabled), halfAlpha(lineColour, d.enabled), 1.5f,
                               float(height()) * fillFadeEnd});
        if (showResponse)
            set.entries.push_back({&d.engineCurve, gui::Rgba{0, 0, 0, 0}, halfAlpha(responseColour, d.enabled), 1.0f});
        canvas.drawCurves(set, filtered);
        canvas.drawCurves(set, beyond, false, aboveNyquistOpacity);
    }
    if (linkCount_ >= 2) {
        gui::Rgba c = lineColour;
        // The link lines follow the control's opacity: alpha 255 at opacity 128 gives 128.
        c.alpha = uint8_t(int(c.alpha) * opacity.get() / 255);
        for (int i = 0; i < shown; ++i) canvas.drawLine(linkX_, linkY_, dots_[i]->centreX, dots_[i]->centreY, c);
    }
    if (!dotsDrawn()) return;
    for (int i = 0; i < shown; ++i) {
        const Curve& d = *dots_[i];
        // The active image is used only when one is set.
        const gui::Bitmap* image = (activeMask_ & bit(i)) && activeDotImage ? activeDotImage : dotImage;
        const int left = int(std::lround(d.centreX)) - image->width() / 2;
        const int top = int(std::lround(d.centreY)) - image->height() / 2;
        canvas.drawBitmap(*image, gui::Rect::ofSize(left, top, image->width(), image->height()), {0, 0});
        // Dots are numbered from 1, with the label centred on the dot.
        numberText_.text = std::to_string(i + 1);
        canvas.drawText(numberText_, {int(std::lround(d.centreX)) - numberText_.getWidth() / 2,
                                      int(std::lround(d.centreY)) - numberText_.getHeight() / 2});
    }
    if (linkCount_ >= 2 && linkImage) {
        // The active link image shows only when the selection is exactly the linked set.
        const gui::Bitmap* image = activeMask_ == linkMask_ && activeLinkImage ? activeLinkImage : linkImage;
        const int left = int(std::lround(linkX_)) - image->width() / 2;
        const int top = int(std::lround(linkY_)) - image->height() / 2;
        canvas.drawBitmap(*image, gui::Rect::ofSize(left, top, image->width(), image->height()), {0, 0});
    }
}
