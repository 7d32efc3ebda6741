/*
 * Maps output file names to libsndfile formats, reads any file libsndfile opens into per-channel
 * float buffers and writes buffers through AudioFileWriter. The extension alone picks the
 * container, matched without regard to case. The sample size comes from SampleBits, and Ogg
 * accepts only the default.
 */
#include "tools/lorimane-render/AudioFile.h"

#include <sndfile.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "tools/lorimane-render/AudioFileWriter.h"

namespace {

struct Container {
    const char* extension;
    int major;
    bool pcm;  // takes --bits; otherwise a compressed stream with no sample size
};
// pcm false marks Ogg, which is written as Vorbis and refuses an explicit --bits.
constexpr Container kContainers[] = {{".wav", SF_FORMAT_WAV, true},  {".flac", SF_FORMAT_FLAC, true},
                                     {".ogg", SF_FORMAT_OGG, false}, {".aiff", SF_FORMAT_AIFF, true},
                                     {".aif", SF_FORMAT_AIFF, true}, {".caf", SF_FORMAT_CAF, true}};

const Container* containerOf(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    for (const Container& c : kContainers)
        if (strcasecmp(extension.c_str(), c.extension) == 0) return &c;
    return nullptr;
}

}  // namespace

float AudioBuffer::peak() const {
    float peak = 0.0f;
    for (const auto& channel : channels)
        for (float s : channel) peak = std::max(peak, std::fabs(s));
    return peak;
}

bool parseSampleBits(const std::string& text, SampleBits& bits) {
    if (text == "16")
        bits = SampleBits::Pcm16;
    else if (text == "24")
        bits = SampleBits::Pcm24;
    else if (text == "32f")
        bits = SampleBits::Float32;
    else
        return false;
    return true;
}

bool isWritableAudioName(const std::string& path) {
    return containerOf(path) != nullptr;
}

bool audioFormatFor(const std::string& path, SampleBits bits, int& format, std::string& error) {
    const Container* container = containerOf(path);
    if (!container) {
        error =
            "cannot tell the format of '" + path + "' from its name: use .wav, .flac, .ogg, .aiff or .caf";
        return false;
    }
    if (!container->pcm) {
        if (bits != SampleBits::Default) {
            error = "--bits does not apply to Ogg Vorbis ('" + path + "')";
            return false;
        }
        format = container->major | SF_FORMAT_VORBIS;
        return true;
    }
    // FLAC is refused 32-bit float here; only 16 or 24 bits are accepted for it.
    if (bits == SampleBits::Float32 && container->major == SF_FORMAT_FLAC) {
        error = "FLAC holds no float samples: use --bits 16 or 24 for '" + path + "'";
        return false;
    }
    // Default falls to 24-bit PCM: "out.wav" with no --bits gives SF_FORMAT_WAV |
    // SF_FORMAT_PCM_24.
    int subtype = bits == SampleBits::Pcm16     ? SF_FORMAT_PCM_16
                  : bits == SampleBits::Float32 ? SF_FORMAT_FLOAT
                                                : SF_FORMAT_PCM_24;
    format = container->major | subtype;
    return true;
}

bool readAudioFile(const std::string& path, AudioBuffer& audio, std::string& error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        error = "cannot read '" + path + "': " + sf_strerror(nullptr);
        return false;
    }
    // A file with no channels, a negative frame count or no sample rate is refused before any
    // buffer is sized from them.
    if (info.channels < 1 || info.frames < 0 || info.samplerate <= 0) {
        sf_close(file);
        error = "cannot read '" + path + "': no audio in it";
        return false;
    }
    std::vector<float> interleaved(static_cast<size_t>(info.frames) * info.channels);
    sf_count_t got = sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    audio.sampleRate = info.samplerate;
    // Channels are sized to the frames actually read, which may be fewer than info.frames.
    audio.channels.assign(info.channels, std::vector<float>(static_cast<size_t>(got)));
    for (sf_count_t i = 0; i < got; ++i)
        for (int c = 0; c < info.channels; ++c) audio.channels[c][i] = interleaved[i * info.channels + c];
    return true;
}

bool writeAudioFile(const std::string& path, const AudioBuffer& audio, SampleBits bits, bool& clipped,
                    std::string& error) {
    AudioFileWriter writer(path);
    std::vector<const float*> channels;
    for (const auto& channel : audio.channels) channels.push_back(channel.data());
    // clipped stays false on any failure and takes the writer's flag only after commit succeeds.
    clipped = false;
    if (!writer.open(static_cast<int>(channels.size()), audio.sampleRate, bits, error) ||
        !writer.write(channels.data(), audio.frames(), error) || !writer.commit(error))
        return false;
    clipped = writer.clipped();
    return true;
}

bool writeAudioFile(const std::string& path, const AudioBuffer& audio, std::string& error) {
    const Container* container = containerOf(path);
    // Without explicit bits, uncompressed containers other than FLAC get 32-bit float, while FLAC,
    // Ogg and unknown names get the default.
    SampleBits bits = container && container->pcm && container->major != SF_FORMAT_FLAC ? SampleBits::Float32
                                                                                        : SampleBits::Default;
    bool clipped = false;
    return writeAudioFile(path, audio, bits, clipped, error);
}
