/*
 * Opens an audio file through libsndfile and hands it out a block at a time, either interleaved as
 * the file stores it or split into the left and right pair the renderer feeds the plug-in. open
 * resets the header, the handle and the read position, so one reader can be reopened on another
 * file. readInterleaved clamps each request to the frames left and advances the position, and read
 * builds on it through a scratch buffer that only grows. A short read that libsndfile does not
 * report as an error shrinks the recorded length, so frames() then gives where the file really
 * ended.
 */
#include "tools/lorimane-render/AudioFileReader.h"

#include <algorithm>

AudioFileReader::~AudioFileReader() {
    if (file_) sf_close(file_);
}

bool AudioFileReader::open(const std::string& path, std::string& error) {
    // Closes any file still open, so calling open again does not leak the earlier handle.
    if (file_) sf_close(file_);
    path_ = path;
    position_ = 0;
    info_ = SF_INFO{};
    file_ = sf_open(path.c_str(), SFM_READ, &info_);
    if (!file_) {
        error = "cannot read '" + path + "': " + sf_strerror(nullptr);
        return false;
    }
    // A header with no channels, a negative length or no sample rate is refused; file_ is nulled
    // after closing so the destructor does not close it a second time.
    if (info_.channels < 1 || info_.frames < 0 || info_.samplerate <= 0) {
        sf_close(file_);
        file_ = nullptr;
        error = "cannot read '" + path + "': no audio in it";
        return false;
    }
    return true;
}

long AudioFileReader::readInterleaved(float* frames, size_t count) {
    // Clamps the request to the frames left: with 1000 frames, position 900 and count 256, wanted
    // is 100; at or past the end it is 0 and libsndfile is not called.
    size_t wanted = position_ < this->frames() ? std::min(count, this->frames() - position_) : 0;
    if (wanted == 0) return 0;
    sf_count_t got = sf_readf_float(file_, frames, static_cast<sf_count_t>(wanted));
    // A short count alone means the file ended; a short count with libsndfile's error set, or a
    // negative count, means it could not be read.
    if (got < 0 || (static_cast<size_t>(got) < wanted && sf_error(file_) != SF_ERR_NO_ERROR)) return -1;
    position_ += static_cast<size_t>(got);
    // A file that ends before the length its header gave ends there.
    if (static_cast<size_t>(got) < wanted) info_.frames = static_cast<sf_count_t>(position_);
    return static_cast<long>(got);
}

bool AudioFileReader::read(float* left, float* right, size_t count, std::string& error) {
    // Zeroing first leaves silence in every frame past what was read, at the end of the file and
    // after a failed read alike.
    std::fill_n(left, count, 0.0f);
    std::fill_n(right, count, 0.0f);
    const size_t channels = static_cast<size_t>(info_.channels);
    // The buffer only grows, so a later block of the same or a smaller length does not allocate.
    if (interleaved_.size() < count * channels) interleaved_.resize(count * channels);
    long got = readInterleaved(interleaved_.data(), count);
    if (got < 0) {
        error = "cannot read '" + path_ + "': " + sf_strerror(file_);
        return false;
    }
    // For mono, channels - 1 is 0, so both sides take channel 0; otherwise it is 1. With 6
    // channels, frame i takes left from index 6i and right from 6i+1, and the other four are
    // skipped.
    const size_t second = std::min<size_t>(1, channels - 1);
    for (size_t i = 0; i < static_cast<size_t>(got); ++i) {
        left[i] = interleaved_[i * channels];
        right[i] = interleaved_[i * channels + second];
    }
    return true;
}
