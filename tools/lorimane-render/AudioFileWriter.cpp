/*
 * Writes an audio file through libsndfile into the temporary file that an OutputFile owns, so the
 * target is untouched until commit. open takes the format from the name and the bits, creates the
 * temporary, opens libsndfile on its descriptor and turns on clipping for fixed-point formats.
 * write interleaves the per-channel arrays and clamps them itself so it can record whether
 * anything was clipped. finish closes libsndfile and reports any earlier failure, and commit then
 * renames the file. Calls go open, then write any number of times, then finish or commit.
 */
#include "tools/lorimane-render/AudioFileWriter.h"

#include <algorithm>

AudioFileWriter::~AudioFileWriter() {
    if (file_) sf_close(file_);
}

bool AudioFileWriter::open(int channels, double sampleRate, SampleBits bits, std::string& error) {
    SF_INFO info{};
    info.samplerate = static_cast<int>(sampleRate);
    info.channels = channels;
    // audioFormatFor fills info.format from the name and bits; only after that is the temporary
    // file created.
    if (!audioFormatFor(path(), bits, info.format, error) || !output_.create(error)) return false;
    // Float and Vorbis are left unclamped; every other subtype is treated as integer samples with
    // a full scale.
    fixedPoint_ = (info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_FLOAT &&
                  (info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_VORBIS;
    // SF_FALSE leaves the descriptor open when libsndfile closes, since OutputFile owns it and
    // closes it on commit or discard.
    file_ = sf_open_fd(output_.descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (!file_) {
        error = "cannot write '" + path() + "': " + sf_strerror(nullptr);
        // Removes the temporary that create made, so a failed open leaves nothing beside the
        // target.
        output_.discard();
        return false;
    }
    // Full scale is the largest integer sample; beyond it integers would wrap around.
    if (fixedPoint_) sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    channels_ = channels;
    return true;
}

bool AudioFileWriter::write(const float* const* channels, size_t count, std::string& error) {
    // Before open, and after a failed write, writing is refused so a damaged file is not extended.
    if (!file_ || failed_) {
        error = "cannot write '" + path() + "'";
        return false;
    }
    const size_t n = static_cast<size_t>(channels_);
    // The scratch buffer only grows, so blocks of a length already seen do not allocate.
    if (interleaved_.size() < count * n) interleaved_.resize(count * n);
    for (size_t i = 0; i < count; ++i)
        for (size_t c = 0; c < n; ++c) interleaved_[i * n + c] = channels[c][i];
    if (fixedPoint_) {
        for (size_t i = 0; i < count * n; ++i) {
            float& s = interleaved_[i];
            // A sample of 1.2 becomes 1.0 and sets clipped_, which stays set for the rest of the
            // file.
            float limited = std::clamp(s, -1.0f, 1.0f);
            clipped_ = clipped_ || limited != s;
            s = limited;
        }
    }
    // A short write sets failed_, so finish and commit fail afterwards and the temporary is
    // discarded.
    if (sf_writef_float(file_, interleaved_.data(), static_cast<sf_count_t>(count)) !=
        static_cast<sf_count_t>(count)) {
        failed_ = true;
        error = "cannot write '" + path() + "': " + sf_strerror(file_);
        return false;
    }
    return true;
}

bool AudioFileWriter::finish(std::string& error) {
    if (file_) {
        // sf_close completes the file and can fail by itself; file_ is nulled so the destructor
        // does not close it again.
        failed_ = sf_close(file_) != 0 || failed_;
        file_ = nullptr;
    }
    // A descriptor below zero means the temporary was never created or is already gone, so there
    // is nothing to commit.
    if (failed_ || output_.descriptor() < 0) {
        error = "cannot write '" + path() + "'";
        output_.discard();
        return false;
    }
    return true;
}
