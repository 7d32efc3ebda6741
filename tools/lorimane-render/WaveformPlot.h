#pragma once

#include <string>
#include <vector>

#include "tools/lorimane-render/OutputFile.h"

// Draws the input and output waveforms as a PNG: the title above, one lane per channel with a level
// scale in dBFS at its left, the input in grey behind the output, and a time axis in seconds below.
// The samples pass through block by block as they are rendered and are reduced at once to the
// lowest and highest sample of each pixel column, so the plot takes the same memory for any length.
// Written through a temporary file renamed into place. One thread at a time.
class WaveformPlot {
public:
    static constexpr int kLanes = 2;

    // A plot of `totalFrames` frames of output; the input's first `inputFrames` frames are drawn
    // behind it (none: no input drawn).
    WaveformPlot(size_t totalFrames, size_t inputFrames, double sampleRate);

    // The next `count` frames of both lanes of the input, and of the output.
    void addInput(const float* const* lanes, size_t count);
    void addOutput(const float* const* lanes, size_t count);

    // Writes the PNG; false with a message when it cannot.
    bool write(const std::string& path, const std::string& title, std::string& error) const;
    // Writes the PNG into a file created and not yet committed (the caller commits it).
    bool write(OutputFile& file, const std::string& title, std::string& error) const;

private:
    // The lowest and highest sample of each column, filled as samples arrive in order.
    struct Envelope {
        std::vector<float> lo, hi;
        size_t position = 0;
        size_t firstOpen = 0;  // the first column that may take more samples
    };
    void add(Envelope& envelope, const float* samples, size_t count) const;
    size_t columnStart(size_t column) const;
    size_t columnEnd(size_t column) const;

    size_t totalFrames_, inputFrames_;
    double sampleRate_;
    Envelope input_[kLanes], output_[kLanes];
};
