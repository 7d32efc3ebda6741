/*
 * Converts a continuous parameter's plain value to normalised, engine, display and text forms and
 * back, and stores it. Text reading strips spaces and splits off a suffix, then checks it against
 * "%", the unit or the unit label. It clamps in display units and converts back through
 * displayToPlain. setValue clamps, drops NaN and tiny changes, and notifies the owner.
 * Configuration calls depend on order: setEngineRange reads the current range.
 */
#include "framework/FloatPluginParameter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/FloatEpsilon.h"
#include "framework/NumberFormat.h"
#include "framework/ParameterUnits.h"
#include "framework/Tapers.h"

namespace {

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only ASCII letters are folded.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

FloatPluginParameter::DisplayMapping::DisplayMapping()
    : forward(tapers::identity), inverse(tapers::identity) {}

FloatPluginParameter::FloatPluginParameter(GenericParameterOwner* owner, std::string name)
    : AbstractPluginParameter(owner, std::move(name), Continuous),
      taper_(tapers::identity),
      taperInverse_(tapers::identity) {}

float FloatPluginParameter::displayToPlain(float display) const {
    // Inverse of plainToDisplay, step by step: undo the display function, then the engine offset
    // and scale, then the taper.
    return taperInverse_((display_.inverse(display) - engineOffset_) / engineScale_);
}

float FloatPluginParameter::plainToDisplay(float plain) const {
    return display_.forward(engineValue(plain));
}

float FloatPluginParameter::plainToNormalized(float plain) const {
    // Linear in plain units. Example: range -1 to 1 and plain 0.5 give 0.75.
    return (plain - minimum_) / (maximum_ - minimum_);
}

float FloatPluginParameter::normalizedToPlain(float normalized) const {
    return (maximum_ - minimum_) * normalized + minimum_;
}

bool FloatPluginParameter::textToPlain(const std::string& text, float& plain) const {
    plain = value();
    const char* start = text.c_str();
    while (*start == ' ') ++start;
    char* end = nullptr;
    double parsed = std::strtod(start, &end);
    // Without digits, or on NaN, plain keeps the current value.
    if (end == start || std::isnan(parsed)) return false;

    const char* suffixStart = end;
    while (*suffixStart == ' ') ++suffixStart;
    const char* suffixEnd = suffixStart;
    while (*suffixEnd != '\0' && *suffixEnd != ' ') ++suffixEnd;
    std::string suffix(suffixStart, suffixEnd);

    float number = static_cast<float>(parsed);
    // "%" reads as a share of the plain range unless the display is itself in percent. Example:
    // range -1 to 1 and "25 %" give normalizedToPlain(0.25) = -0.5.
    if (suffix == "%" && display_.unitLabel != "%") {
        plain = std::clamp(normalizedToPlain(number * 0.01f), minimum_, maximum_);
        return true;
    }
    if (!suffix.empty()) {
        if (unit_) {
            const FloatPluginParameterUnit::Suffix* entry = unit_->findSuffix(suffix);
            if (!entry) return false;
            // A known unit suffix is scaled and converted into the display unit, while an unknown
            // one rejects the text.
            number = entry->conversion(number * entry->factor);
        } else if (!equalIgnoringCase(suffix, display_.unitLabel)) {
            return false;
        }
    }
    float high = displayMaximum();
    float low = displayMinimum();
    // A range that shows no positive values (a gain up to 0 dB) reads typed magnitudes as negative.
    if (!(high > 0.0f)) number = -std::fabs(number);
    // Typed numbers beyond the display range settle at its nearest end before converting back.
    float display = std::clamp(number, low, high);
    float result = displayToPlain(display);
    if (std::isnan(result)) return false;
    plain = std::clamp(result, minimum_, maximum_);
    return true;
}

std::string FloatPluginParameter::plainToText(float plain) const {
    float display = plainToDisplay(plain);
    std::string text =
        display_.formatter ? display_.formatter(display) : formatNumber(display, display_.format);
    if (!display_.unitLabel.empty()) text += " " + display_.unitLabel;
    return text;
}

void FloatPluginParameter::setValue(float plain, int flags) {
    float clamped = std::clamp(plain, minimum_, maximum_);
    // std::clamp passes a NaN through, so this check catches NaN input.
    if (std::isnan(clamped)) return;
    const bool unchanged =
        (flags & ExactValue) ? clamped == value() : !(std::fabs(clamped - value()) > kFloatEpsilon);
    if (unchanged) return;
    value_.store(clamped, std::memory_order_relaxed);
    // The owner hears only of stored changes.
    if (owner_) owner_->parameterChanged(index_, clamped, flags);
}

void FloatPluginParameter::setRange(float minimum, float maximum, float defaultValue) {
    setRange(minimum, maximum);
    setDefault(defaultValue);
}

void FloatPluginParameter::setRange(float minimum, float maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
}

void FloatPluginParameter::setDefault(float defaultValue) {
    default_ = defaultValue;
    // Flags 0, so a default within epsilon of the current value stores nothing and notifies no
    // owner.
    setValue(defaultValue, 0);
}

void FloatPluginParameter::setTaper(Function forward, Function inverse) {
    // Null functions fall back to identity.
    taper_ = forward ? forward : tapers::identity;
    taperInverse_ = inverse ? inverse : tapers::identity;
}

void FloatPluginParameter::setEngineRange(float low, float high) {
    // Uses the current range, so setRange must come first. Example: range 0 to 1, low 0.02 and
    // high 500 give scale 499.98 and offset 0.02.
    engineScale_ = (high - low) / (maximum_ - minimum_);
    engineOffset_ = low - minimum_ * engineScale_;
}

void FloatPluginParameter::setDisplayFunctions(Function forward, Function inverse) {
    display_.forward = forward ? forward : tapers::identity;
    display_.inverse = inverse ? inverse : tapers::identity;
}

void FloatPluginParameter::setUnit(const FloatPluginParameterUnit* unit) {
    unit_ = unit;
    if (!unit) return;
    display_.unitLabel = unit->label();
    unit->apply(display_);
}

float FloatPluginParameter::displayMaximum() const {
    // Both ends are converted and ordered, since a falling display function puts the plain maximum
    // at the display minimum.
    return std::max(plainToDisplay(maximum_), plainToDisplay(minimum_));
}

float FloatPluginParameter::displayMinimum() const {
    return std::min(plainToDisplay(maximum_), plainToDisplay(minimum_));
}
