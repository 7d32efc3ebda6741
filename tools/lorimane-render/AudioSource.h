#pragma once

#include <cstddef>
#include <string>

// Audio as the renderer feeds it to the plug-in: a stereo pair read block by block (a mono source
// feeds both channels; channels beyond the second are left out), followed by silence after its
// last frame. One thread at a time.
class AudioSource {
public:
    virtual ~AudioSource() = default;

    virtual double sampleRate() const = 0;
    // The frames it holds before the silence.
    virtual size_t frames() const = 0;
    // Fills the next `count` frames of both channels; false with a message when the source cannot be
    // read (the buffers then hold silence where it failed). Never allocates once it has read a
    // first block of this length.
    virtual bool read(float* left, float* right, size_t count, std::string& error) = 0;
};
