#pragma once

#include <sndfile.h>

#include <vector>

#include "tools/lorimane-render/AudioSource.h"

// Any file libsndfile reads, read as a source a block at a time: memory stays the same whatever
// the file's length.
class AudioFileReader : public AudioSource {
public:
    AudioFileReader() = default;
    ~AudioFileReader() override;
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    // False with a message when the file cannot be read or holds no audio.
    bool open(const std::string& path, std::string& error);

    double sampleRate() const override { return info_.samplerate; }
    size_t frames() const override { return static_cast<size_t>(info_.frames); }
    int channels() const { return info_.channels; }
    bool read(float* left, float* right, size_t count, std::string& error) override;
    // The next `count` frames of every channel, interleaved as the file holds them: fewer at the
    // file's end, -1 when it cannot be read.
    long readInterleaved(float* frames, size_t count);

private:
    std::string path_;
    SNDFILE* file_ = nullptr;
    SF_INFO info_{};
    size_t position_ = 0;
    std::vector<float> interleaved_;
};
