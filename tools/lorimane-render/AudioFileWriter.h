#pragma once

#include <sndfile.h>

#include <string>
#include <vector>

#include "tools/lorimane-render/AudioFile.h"
#include "tools/lorimane-render/OutputFile.h"

// Writes an audio file a block at a time in the format its name asks for, through a temporary file
// (see OutputFile): nothing changes at the path until commit. Fixed-point samples beyond full scale
// are clipped (never wrapped), and clipped() tells whether that happened. One thread at a time.
class AudioFileWriter {
public:
    explicit AudioFileWriter(const std::string& path) : output_(path) {}
    ~AudioFileWriter();
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    // False with a message for a name or bits the formats cannot take, or a file that cannot be made.
    bool open(int channels, double sampleRate, SampleBits bits, std::string& error);
    // Appends `count` frames, one array per channel.
    bool write(const float* const* channels, size_t count, std::string& error);
    // Completes the file under its temporary name; commit then puts it in place.
    bool finish(std::string& error);
    bool commit(std::string& error) { return finish(error) && output_.commit(error); }

    bool clipped() const { return clipped_; }
    const std::string& path() const { return output_.path(); }

private:
    OutputFile output_;
    SNDFILE* file_ = nullptr;
    int channels_ = 0;
    bool fixedPoint_ = false, clipped_ = false, failed_ = false;
    std::vector<float> interleaved_;
};
