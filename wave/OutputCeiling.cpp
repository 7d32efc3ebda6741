/*
 * Clamps each sample to plus or minus ceiling_. A constant input inside that range is republished
 * by pointer with its flags. A constant input outside it fills a constant block. Anything else
 * goes through SSE min/max.
 */
#include "wave/OutputCeiling.h"

#include <xmmintrin.h>

#include <algorithm>

namespace wave {

void OutputCeiling::filter(const float* input, SampleBuffer& output, int count, int flags) {
    if (flags & OutputNotNeeded) return;
    if (!input) {
        publishSilence();
        return;
    }
    // The input's flags are current because produce pulled it just before filter.
    if (input_->isConstant()) {
        const float value = input[0];
        if (value >= -ceiling_ && value <= ceiling_) {
            // Silence and steady values pass as they are, by pointer.
            setCurrentOutput(input_->currentOutput());
            setOutputFlags(input_->outputFlags());
            return;
        }
        std::fill(output.samples(), output.samples() + count, std::clamp(value, -ceiling_, ceiling_));
        setOutputFlags(ConstantBlock);
        return;
    }
    float* out = output.samples();
    const __m128 high = _mm_set1_ps(ceiling_);
    const __m128 low = _mm_set1_ps(-ceiling_);
    int i = 0;
    // Groups of four samples go through SSE, the rest one by one: a count of 10 gives 8 and then
    // 2.
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps(out + i, _mm_min_ps(_mm_max_ps(_mm_loadu_ps(input + i), low), high));
    for (; i < count; ++i) out[i] = std::min(std::max(input[i], -ceiling_), ceiling_);
    setOutputFlags(0);
}

}  // namespace wave
