#pragma once

#include "tools/lorimane-render/AudioFile.h"
#include "tools/lorimane-render/AudioSource.h"

// Audio in memory (the demo phrase, a test's signal) read as a source. The buffer must outlive it.
class AudioBufferSource : public AudioSource {
public:
    explicit AudioBufferSource(const AudioBuffer& audio) : audio_(audio) {}

    double sampleRate() const override { return audio_.sampleRate; }
    size_t frames() const override { return audio_.frames(); }
    bool read(float* left, float* right, size_t count, std::string& error) override;

private:
    const AudioBuffer& audio_;
    size_t position_ = 0;
};
