#include "wave/Input.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace wave {

void Input::produce(SampleBuffer& output, int count, int) {
    // Without a host buffer, or past its end, the input is silent rather than reading stray memory.
    int available = readPointer_ && count > 0 ? std::clamp(remaining_, 0, count) : 0;
    if (available <= 0) {
        publishSilence();
    } else {
        // An addition rather than a copy: with denormals-are-zero set on the audio thread it turns
        // the denormals a careless host sends into zeros before anything passes them on. A NaN or an
        // infinity is taken as 0 here, once, where host samples enter, so that none reaches a delay
        // line, a filter state or an envelope follower: x - x is 0 for every finite x and NaN for
        // the others, and the comparison's mask keeps the finite samples bit for bit.
        float* out = output.samples();
        const __m128 zero = _mm_setzero_ps();
        const __m128 magnitudeMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        __m128 magnitudes =
            zero;  // or-ed bits, an integer reduction, so that silence is found without branches
        int i = 0;
        for (; i + 4 <= available; i += 4) {
            __m128 x = _mm_add_ps(_mm_loadu_ps(readPointer_ + i), zero);
            x = _mm_and_ps(x, _mm_cmpeq_ps(_mm_sub_ps(x, x), zero));
            _mm_storeu_ps(out + i, x);
            magnitudes = _mm_or_ps(magnitudes, _mm_and_ps(x, magnitudeMask));
        }
        uint32_t magnitudeBits = uint32_t(
            _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_castps_si128(magnitudes), _mm_setzero_si128())) != 0xffff);
        for (; i < available; ++i) {
            float x = readPointer_[i] + 0.0f;
            x = x - x == 0.0f ? x : 0.0f;
            out[i] = x;
            uint32_t bits;
            std::memcpy(&bits, &x, sizeof bits);
            magnitudeBits |= bits & 0x7fffffffu;
        }
        bool silent = magnitudeBits == 0;
        std::fill(out + available, out + count, 0.0f);
        setOutputFlags(0);
        // A silent host block is passed on as silence, so that nodes downstream can skip it.
        if (silent) publishSilence();
    }
    if (readPointer_) readPointer_ += count;
    remaining_ -= count;
}

}  // namespace wave
