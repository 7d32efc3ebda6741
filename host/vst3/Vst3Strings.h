#pragma once

#include <cstddef>
#include <string>

#include "host/vst3/sdk/Vst3Base.h"

// Text across the VST3 boundary: the interface's strings are fixed arrays of UTF-16 code units or
// bytes, always terminated; ours are UTF-8. [any]
namespace vst3text {

// Writes the text into the array, cut at a whole character so that the terminator fits.
void toUtf16(const std::string& text, vst3::char16* out, std::size_t capacity);
void toBytes(const std::string& text, char* out, std::size_t capacity);
// Reads up to the terminator (or the capacity); unpaired surrogates become U+FFFD.
std::string fromUtf16(const vst3::char16* text, std::size_t capacity);

template <std::size_t N>
void copy(const std::string& text, vst3::char16 (&out)[N]) {
    toUtf16(text, out, N);
}
template <std::size_t N>
void copy(const std::string& text, char (&out)[N]) {
    toBytes(text, out, N);
}

}  // namespace vst3text
