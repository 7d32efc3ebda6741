/*
 * Reads the buffer forward from position_, gives a mono buffer the same samples on both sides and
 * fills with zeros past the end.
 */
#include "tools/lorimane-render/AudioBufferSource.h"

#include <algorithm>

bool AudioBufferSource::read(float* left, float* right, size_t count, std::string&) {
    float* into[2] = {left, right};
    // With 100 frames, position 90 and count 32, available is 10, the other 22 samples stay zero
    // and position becomes 122.
    size_t available = position_ < frames() ? std::min(count, frames() - position_) : 0;
    for (size_t c = 0; c < 2; ++c) {
        std::fill_n(into[c], count, 0.0f);
        if (audio_.channels.empty()) continue;
        const std::vector<float>& from = audio_.channels[std::min(c, audio_.channels.size() - 1)];
        std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(position_), available, into[c]);
    }
    position_ += count;
    return true;
}
