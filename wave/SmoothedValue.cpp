/*
 * Ramps a value linearly, keeping time through the environment's running position: advance turns
 * the samples elapsed since lastUpdate_ into ramp progress. rampTo and jumpTo clamp the target to
 * the range and note a change, so held outputs are recomputed. render writes the ramp and then the
 * target. While the value stands still, filled_ counts the buffer's samples that already hold the
 * target, so steadyBlock refills only the missing ones.
 */
#include "wave/SmoothedValue.h"

#include <algorithm>
#include <cmath>

#include "core/FloatEpsilon.h"

namespace {
constexpr float kFastShare = 0.3f;  // jumps of this share of the span or more take the fast time
}  // namespace

SmoothedValue::SmoothedValue(wave::Environment& environment, float value)
    : period(nullptr, 0.0f),
      slowRampTime(nullptr, 150.0f),
      fastRampTime(nullptr, 20.0f),
      environment_(environment),
      buffer_(environment.maxBlockLength()),
      maximum_(std::max(1.0f, value)),
      minimum_(std::min(0.0f, value)),
      span_(maximum_ - minimum_),
      lastUpdate_(environment.runningPosition()),
      target_(value) {}

void SmoothedValue::advance() {
    int now = environment_.runningPosition();
    // The reset was recorded at or after the last update, so the ramp is finished and not
    // continued.
    if (followsResets_ && environment_.resetPosition() >= lastUpdate_) {
        rampLength_ = 0;  // a reset happened since the last update: stand at the target
    } else if (rampLength_ > 0) {
        rampPosition_ += now - lastUpdate_;
        if (rampPosition_ >= rampLength_) rampLength_ = 0;
    }
    lastUpdate_ = now;
}

void SmoothedValue::skip(int count) {
    advance();
    if (rampLength_ > 0) {
        rampPosition_ += count;
        if (rampPosition_ >= rampLength_) rampLength_ = 0;
    }
    // skip runs ahead of the running position by count; once process advances that position by
    // count, the next advance sees no elapsed samples and does not count them twice.
    lastUpdate_ += count;
}

float SmoothedValue::current() const {
    if (!isRamping()) return target_;
    return static_cast<float>(rampStart_ + static_cast<double>(rampPosition_) * rampStep_);
}

void SmoothedValue::rampTo(float value, float timeMs) {
    advance();
    float v = std::clamp(value, minimum_, maximum_);
    if (std::fabs(v - target_) <= kFloatEpsilon) return;

    float c = current();
    float start = c;
    float p = period.get();
    if (p > 0.0f) {
        // The shorter way round the circle: start from v minus the signed shortest distance.
        double whole;
        // Only fractional turns count. With period 1, c 0.9 and v 0.1 the difference is -0.8,
        // which becomes 0.2, so the start is -0.1 before clamping.
        double d = std::modf(std::modf(v / p, &whole) - std::modf(c / p, &whole), &whole);
        if (d > 0.5)
            d -= 1.0;
        else if (d < -0.5)
            d += 1.0;
        start = std::clamp(static_cast<float>(v - d * p), minimum_, maximum_);
    }

    float time = timeMs;
    if (time < 0.0f) {
        float r = span_ > 0.0f ? std::fabs(v - c) / span_ : 1.0f;
        float fast = fastRampTime.get();
        float slow = slowRampTime.get();
        // With span 1, a jump of 0.15 gives r 0.15 and x 0.5, so the time is 20 + 130 x 0.25 =
        // 52.5 ms.
        if (r >= kFastShare) {
            time = fast;
        } else {
            float x = (kFastShare - r) / kFastShare;
            time = fast + (slow - fast) * x * x;
        }
    }

    // At 48000 Hz, 52.5 ms gives 2520 samples; the fraction is truncated.
    int length = static_cast<int>(environment_.sampleRate() * time * 0.001f);
    target_ = v;
    // The buffer no longer holds the target, so the next steady block refills it completely.
    filled_ = 0;
    environment_.noteChange();
    // A ramp shorter than one sample means the target is reached at once.
    if (length < 1) {
        rampLength_ = 0;
        return;
    }
    rampStart_ = start;
    rampStep_ = (v - start) / static_cast<float>(length);
    rampPosition_ = 0;
    rampLength_ = length;
}

void SmoothedValue::jumpTo(float value) {
    advance();
    target_ = std::clamp(value, minimum_, maximum_);
    rampLength_ = 0;
    filled_ = 0;
    environment_.noteChange();
}

void SmoothedValue::setRange(float minimum, float maximum, float span) {
    minimum_ = minimum;
    maximum_ = std::max(minimum, maximum);
    span_ = span > 0.0f ? span : maximum_ - minimum_;
    if (target_ < minimum_ || target_ > maximum_) jumpTo(target_);
}

// A ramp ends only in advance, so a length of 0 in steadyBlock means none has started since.
const float* SmoothedValue::fillSteady(int count) {
    float* out = buffer_.samples();
    std::fill(out + filled_, out + count, target_);
    filled_ = count;
    return out;
}

const float* SmoothedValue::render(int count, bool& constant) {
    float* out = buffer_.samples();
    if (!isRamping()) {
        if (filled_ < count) {
            std::fill(out + filled_, out + count, target_);
            filled_ = count;
        }
        constant = true;
        return out;
    }
    int rampEnd = std::min(count, rampLength_ - rampPosition_);
    double step = rampStep_;
    double value = rampStart_ + static_cast<double>(rampPosition_) * step;
    for (int i = 0; i < rampEnd; ++i) {
        out[i] = static_cast<float>(value);
        value += step;
    }
    std::fill(out + rampEnd, out + count, target_);
    // The buffer now holds ramp samples, so none of it counts as filled with the target.
    filled_ = 0;
    constant = false;
    return out;
}
