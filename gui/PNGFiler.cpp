/*
 * Decodes 8-bit RGB and RGBA, non-interlaced PNG streams into a Bitmap. load checks the signature
 * and IHDR, then scans the chunks before the first IDAT for a gAMA value. It gathers the IDAT
 * payloads that follow one another into one buffer and inflates it with zlib one filtered row at a
 * time. Each row is unfiltered against the previous one, its colours are mapped through a gamma
 * table, and it is written with setRow. The gamma table is process-wide behind a mutex, and the
 * display gamma factor is an atomic.
 */
#include "gui/PNGFiler.h"

#include <zlib.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "core/FloatEpsilon.h"
#include "gui/Bitmap.h"

namespace gui {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kReadPiece = 64 * 1024;

std::atomic<float> gDisplayGamma{1.0f};

[[noreturn]] void invalid() {
    throw EBitmap("Invalid PNG image");
}

uint32_t bigEndian(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Any short read, end of file included, is reported as an invalid image.
void readExactly(std::istream& stream, void* into, size_t count) {
    stream.read(static_cast<char*>(into), static_cast<std::streamsize>(count));
    if (static_cast<size_t>(stream.gcount()) != count) invalid();
}

struct Chunk {
    uint32_t length = 0;
    char type[5] = {};
    bool is(const char* name) const { return std::memcmp(type, name, 4) == 0; }
};

Chunk readChunkHeader(std::istream& stream) {
    uint8_t header[8];
    readExactly(stream, header, 8);
    Chunk chunk;
    chunk.length = bigEndian(header);
    // PNG caps chunk lengths at 2^31-1, so a larger value means a corrupt header.
    if (chunk.length > 0x7FFFFFFFu) invalid();
    std::memcpy(chunk.type, header + 4, 4);
    return chunk;
}

// Reads and discards in 4 KB pieces rather than seeking; running out of data throws like any other
// read.
void skip(std::istream& stream, uint64_t count) {
    std::array<char, 4096> scratch;
    while (count > 0) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(count, scratch.size()));
        readExactly(stream, scratch.data(), n);
        count -= n;
    }
}

// The process-wide table t[i] = trunc((i / 255)^exponent * 255), rebuilt only when a file asks
// for a noticeably different exponent. Copied out under the lock, so loads on two threads never
// see a half-built table.
void gammaTable(float exponent, std::array<uint8_t, 256>& out) {
    static std::mutex lock;
    static std::array<uint8_t, 256> table;
    static float built = -1.0f;
    std::lock_guard<std::mutex> hold(lock);
    // built starts at -1, so the first call with a positive exponent always builds the table.
    if (std::fabs(exponent - built) > kFloatEpsilon) {
        for (int i = 0; i < 256; ++i) {
            // With exponent 2, i = 128 gives (128/255)^2 * 255 = 64.25, stored as 64.
            const double v = std::pow(i / 255.0, static_cast<double>(exponent)) * 255.0;
            table[i] = static_cast<uint8_t>(std::clamp(static_cast<int>(v), 0, 255));
        }
        built = exponent;
    }
    out = table;
}

// Picks whichever of left, above and upper-left is nearest to a + b - c, with ties going to a and
// then b: a=10, b=20, c=15 gives p=15, so c wins with a distance of 0.
uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Undoes a row filter in place. previous is the unfiltered row above, all zeros for the first row,
// and bytes before the first full pixel treat the left neighbour as 0. Filter types above 4 throw.
void unfilter(uint8_t type, uint8_t* row, const uint8_t* previous, size_t length, int bpp) {
    switch (type) {
        case 0:
            return;
        case 1:
            for (size_t i = bpp; i < length; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - bpp]);
            return;
        case 2:
            for (size_t i = 0; i < length; ++i) row[i] = static_cast<uint8_t>(row[i] + previous[i]);
            return;
        case 3:
            for (size_t i = 0; i < length; ++i) {
                const int left = i >= static_cast<size_t>(bpp) ? row[i - bpp] : 0;
                row[i] = static_cast<uint8_t>(row[i] + ((left + previous[i]) >> 1));
            }
            return;
        case 4:
            for (size_t i = 0; i < length; ++i) {
                const bool first = i < static_cast<size_t>(bpp);
                row[i] = static_cast<uint8_t>(
                    row[i] + paeth(first ? 0 : row[i - bpp], previous[i], first ? 0 : previous[i - bpp]));
            }
            return;
        default:
            invalid();
    }
}

// Ties inflateEnd to scope, so it runs even when decoding throws part way through.
struct Inflater {
    z_stream z{};
    Inflater() {
        if (inflateInit(&z) != Z_OK) invalid();
    }
    ~Inflater() { inflateEnd(&z); }
};

}  // namespace

void PNGFiler::setDisplayGamma(float factor) {
    gDisplayGamma = factor;
}

float PNGFiler::displayGamma() {
    return gDisplayGamma;
}

void PNGFiler::load(std::istream& stream, Bitmap& bitmap) {
    uint8_t signature[8];
    // Read without readExactly so that a short or wrong signature gets its own message.
    stream.read(reinterpret_cast<char*>(signature), 8);
    if (stream.gcount() != 8 || std::memcmp(signature, kSignature, 8) != 0)
        throw EBitmap("Invalid PNG signature");

    Chunk chunk = readChunkHeader(stream);
    if (!chunk.is("IHDR") || chunk.length != 13) invalid();
    uint8_t ihdr[13];
    readExactly(stream, ihdr, 13);
    // Skips the IHDR CRC.
    skip(stream, 4);
    const uint32_t width = bigEndian(ihdr), height = bigEndian(ihdr + 4);
    const uint8_t depth = ihdr[8], colourType = ihdr[9];
    // IHDR bytes 10 to 12 are the compression, filter and interlace methods, and only 0 is
    // accepted for each.
    if (width < 1 || width > 0x7FFFFFFFu || height < 1 || height > 0x7FFFFFFFu || depth != 8 ||
        (colourType != 2 && colourType != 6) || ihdr[10] != 0 || ihdr[11] != 0 || ihdr[12] != 0)
        throw EBitmap("Unsupported PNG format");
    // The product is taken in 64 bits, so two large dimensions cannot overflow before the check.
    if (uint64_t{width} * height > kMaximumPixels) throw EBitmap("Unsupported PNG format");

    // Chunks up to the image data: only the gamma matters.
    float exponent = 1.010101f;
    for (;;) {
        chunk = readChunkHeader(stream);
        // Reaching IEND before any IDAT throws just after the loop.
        if (chunk.is("IDAT") || chunk.is("IEND")) break;
        if (chunk.is("gAMA") && chunk.length == 4) {
            uint8_t value[4];
            readExactly(stream, value, 4);
            const uint32_t gamma = bigEndian(value);
            if (gamma == 0) invalid();
            // The exponent is 1 / (gamma / 100000 * 2.2): a gAMA of 45455 gives 1 / 1.00001, about
            // 0.99999. A gAMA chunk of any other length is skipped instead.
            exponent = static_cast<float>(1.0 / (gamma * 1e-5 * 2.2));
            skip(stream, 4);
        } else {
            skip(stream, uint64_t{chunk.length} + 4);
        }
    }
    if (!chunk.is("IDAT")) invalid();

    // The compressed data: the IDAT chunks, which follow one another. It grows only as far as the
    // stream backs it, whatever the chunk lengths claim.
    std::vector<uint8_t> compressed;
    for (;;) {
        for (uint32_t left = chunk.length; left > 0;) {
            const size_t n = std::min<size_t>(left, kReadPiece);
            const size_t at = compressed.size();
            compressed.resize(at + n);
            readExactly(stream, compressed.data() + at, n);
            left -= static_cast<uint32_t>(n);
        }
        // Skips the CRC of the IDAT just read.
        skip(stream, 4);
        // A file that ends after its data (without IEND) is read as far as it goes.
        if (stream.peek() == std::char_traits<char>::eof()) break;
        chunk = readChunkHeader(stream);
        // Any other chunk ends the collection; its body is left unread.
        if (!chunk.is("IDAT")) break;
    }
    // zlib's avail_in is a uInt, so the whole buffer must fit in one.
    if (compressed.size() > std::numeric_limits<uInt>::max()) throw EBitmap("Unsupported PNG format");

    // Refuse a size the data cannot fill before allocating anything for it.
    const int bpp = colourType == 6 ? 4 : 3;
    const size_t rowBytes = static_cast<size_t>(width) * bpp;
    // RGBA 100 by 100 needs 100 * 401 = 40100 bytes inflated; 38 compressed bytes allow only 39216
    // and are refused, while 39 allow 40248.
    if (uint64_t{height} * (rowBytes + 1) > uint64_t{compressed.size()} * kMaximumInflateRatio) invalid();

    std::array<uint8_t, 256> table;
    // The file's exponent is scaled by the display factor before the table is looked up.
    gammaTable(exponent * displayGamma(), table);
    bitmap.setSize(static_cast<int>(width), static_cast<int>(height));
    // current holds the filter-type byte plus one row. previous starts zeroed as the row above the
    // first. rgba always has 4 bytes per pixel.
    std::vector<uint8_t> current(rowBytes + 1), previous(rowBytes, 0), rgba(static_cast<size_t>(width) * 4);
    Inflater inflater;
    inflater.z.next_in = compressed.data();
    inflater.z.avail_in = static_cast<uInt>(compressed.size());
    uint32_t y = 0;
    size_t filled = 0;
    while (y < height) {
        // Each pass resumes inflating where the incomplete row stopped.
        inflater.z.next_out = current.data() + filled;
        inflater.z.avail_out = static_cast<uInt>(current.size() - filled);
        const int result = inflate(&inflater.z, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) invalid();
        filled = current.size() - inflater.z.avail_out;
        if (filled < current.size()) {
            // The data ended (or ran out) before the last row.
            if (result != Z_OK || inflater.z.avail_in == 0) invalid();
            continue;
        }
        unfilter(current[0], current.data() + 1, previous.data(), rowBytes, bpp);
        const uint8_t* in = current.data() + 1;
        for (uint32_t x = 0; x < width; ++x, in += bpp) {
            uint8_t* out = rgba.data() + 4 * x;
            out[0] = table[in[0]];
            out[1] = table[in[1]];
            out[2] = table[in[2]];
            // RGB pixels get opaque alpha, and alpha never goes through the gamma table.
            out[3] = bpp == 4 ? in[3] : 255;
        }
        bitmap.setRow(static_cast<int>(y), rgba.data());
        // The unfiltered row becomes the reference for the next row's filter.
        std::memcpy(previous.data(), current.data() + 1, rowBytes);
        filled = 0;
        ++y;
    }
    bitmap.requestUpdate();
}

// Reads 8 bytes from the stream to compare them with the signature.
std::unique_ptr<BitmapFiler> PNGFilerFactory::recognise(std::istream& stream) {
    uint8_t signature[8];
    stream.read(reinterpret_cast<char*>(signature), 8);
    if (stream.gcount() != 8 || std::memcmp(signature, kSignature, 8) != 0) return nullptr;
    return std::make_unique<PNGFiler>();
}

}  // namespace gui
