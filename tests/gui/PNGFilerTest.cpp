/*
 * Builds PNG files byte by byte with PngBuilder, using zlib for the deflate stream and for chunk
 * CRCs, then decodes them through PNGFiler from an istringstream into a Bitmap. Successful loads
 * are checked pixel by pixel for undone filters, premultiplied alpha and the gamma exponent, which
 * comes from the file's gAMA chunk and the static display factor. Failures are checked through the
 * EBitmap message that failure() returns. SizeRecorder logs each setSize call, which shows whether
 * the decoder sized the bitmap before rejecting a header its compressed data cannot fill.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <sstream>

#include "gui/Bitmap.h"
#include "gui/PNGFiler.h"

namespace gui::test {
namespace {

// PNG files assembled from their documented layout.
struct PngBuilder {
    uint32_t width = 2, height = 2;
    // Colour type 6 is 8-bit RGBA and 2 is RGB; the refusal cases set colour type 3 (palette) and
    // depth 16.
    uint8_t depth = 8, colourType = 6, interlace = 0;
    int gamma = -1;             // none
    std::vector<uint8_t> rows;  // filter byte + samples per row
    bool foreignChunkBetweenData = false;
    // When nonzero, build() returns only this many leading bytes.
    size_t truncateAt = 0;

    // Writes big-endian, most significant byte first, which is how PNG stores every integer.
    static void put32(std::string& s, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>(v >> shift & 0xFF);
    }
    // Appends one chunk: the data length, then the 4-byte type followed by the data, then the
    // CRC-32 of the type and data together. The length counts neither the type nor the CRC.
    static void chunk(std::string& out, const char* type, const std::string& data) {
        put32(out, static_cast<uint32_t>(data.size()));
        std::string body = std::string(type, 4) + data;
        out += body;
        put32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
    }
    std::string build() const {
        // The 8-byte PNG signature.
        std::string out("\x89PNG\r\n\x1a\n", 8);
        std::string ihdr;
        put32(ihdr, width);
        put32(ihdr, height);
        ihdr += static_cast<char>(depth);
        ihdr += static_cast<char>(colourType);
        // Compression method 0 and filter method 0.
        ihdr += std::string("\0\0", 2);
        ihdr += static_cast<char>(interlace);
        chunk(out, "IHDR", ihdr);
        if (gamma >= 0) {
            std::string g;
            put32(g, static_cast<uint32_t>(gamma));
            chunk(out, "gAMA", g);
        }
        // compressBound sizes the buffer for the worst case; compress then rewrites size to the
        // number of bytes it wrote, and the buffer is cut to that.
        uLongf size = compressBound(rows.size());
        std::string packed(size, '\0');
        compress(reinterpret_cast<Bytef*>(packed.data()), &size, rows.data(), rows.size());
        packed.resize(size);
        // The deflate stream is split across two IDAT chunks, so every decode must join
        // consecutive IDAT data; the optional tEXt chunk goes between the two halves.
        const size_t half = packed.size() / 2;
        chunk(out, "IDAT", packed.substr(0, half));
        if (foreignChunkBetweenData) chunk(out, "tEXt", "a\0b");
        chunk(out, "IDAT", packed.substr(half));
        chunk(out, "IEND", "");
        return truncateAt ? out.substr(0, truncateAt) : out;
    }
};

// Two RGBA rows: red, half-transparent green / blue, transparent; filtered with "none" and "up".
PngBuilder twoByTwo() {
    PngBuilder b;
    b.gamma = 45455;  // 1 / 2.2: the exponent comes out as 1 and colours pass unchanged
    // Row 0 uses filter 0 and holds red, then green with alpha 128. Row 1 uses filter 2, which
    // adds each byte to the byte above it mod 256: 1 + 255 wraps to 0, then 0 + 0, 255 + 0 and 0 +
    // 255 give the opaque blue pixel.
    b.rows = {0, 255, 0, 0,   255, 0, 255, 0,   128,  //
              2, 1,   0, 255, 0,   0, 0,   127, 0};   // "up": 0,0,255,255 and 0,255,127,128
    return b;
}

void loadPng(const std::string& data, Bitmap& bitmap) {
    std::istringstream stream(data);
    PNGFiler().load(stream, bitmap);
}

// Returns the EBitmap message of a failed load, or an empty string when the load succeeds.
std::string failure(const std::string& data) {
    Bitmap bitmap;
    try {
        loadPng(data, bitmap);
    } catch (const EBitmap& e) {
        return e.what();
    }
    return "";
}

TEST(PNGFilerTest, DecodesRgbaWithFiltersAndPremultiplies) {
    Bitmap bitmap;
    loadPng(twoByTwo().build(), bitmap);
    ASSERT_EQ(bitmap.width(), 2);
    ASSERT_EQ(bitmap.height(), 2);
    EXPECT_EQ(bitmap.getPixel({0, 0}), (Rgba{255, 0, 0, 255}));
    // For the half-transparent entries, pixel() is compared with Bitmap::premultiplied of the
    // file's values, while the opaque ones read back exactly as written.
    EXPECT_EQ(bitmap.pixel(1, 0), Bitmap::premultiplied({0, 255, 0, 128}));
    EXPECT_EQ(bitmap.getPixel({0, 1}), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(bitmap.pixel(1, 1), Bitmap::premultiplied({0, 255, 127, 128}));
    EXPECT_TRUE(bitmap.hasAlpha);
}

TEST(PNGFilerTest, EveryFilterTypeRoundTrips) {
    // One 3 x 2 RGB image filtered with sub, average and Paeth on the second row.
    const uint8_t first[9] = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    const uint8_t second[9] = {15, 25, 35, 200, 100, 50, 5, 6, 7};
    // Filters 1 (sub), 3 (average) and 4 (Paeth) are each encoded by hand. left is the byte 3
    // positions back, one RGB pixel, and is 0 before the first pixel, as is upLeft.
    for (uint8_t type : {1, 3, 4}) {
        PngBuilder b;
        b.width = 3;
        b.colourType = 2;
        b.gamma = 45455;
        b.rows.assign(1, 0);
        b.rows.insert(b.rows.end(), first, first + 9);
        b.rows.push_back(type);
        for (int i = 0; i < 9; ++i) {
            const int left = i >= 3 ? second[i - 3] : 0, up = first[i], upLeft = i >= 3 ? first[i - 3] : 0;
            int predictor = 0;
            if (type == 1) predictor = left;
            // Average rounds down: byte 0 has left 0 and up 10, so its predictor is 5 and 15 - 5 =
            // 10 is stored.
            if (type == 3) predictor = (left + up) / 2;
            if (type == 4) {
                // Paeth picks whichever of left, up and upLeft is closest to left + up - upLeft,
                // with ties going in that order. For byte 3, p = 15 + 40 - 10 = 45 and the
                // distances are 30, 5 and 35, so up (40) wins and 200 - 40 = 160 is stored.
                const int p = left + up - upLeft, pa = std::abs(p - left), pb = std::abs(p - up),
                          pc = std::abs(p - upLeft);
                predictor = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
            }
            // The stored byte is the difference mod 256, which the decoder must add back.
            b.rows.push_back(static_cast<uint8_t>(second[i] - predictor));
        }
        Bitmap bitmap;
        loadPng(b.build(), bitmap);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(bitmap.getPixel({x, 1}),
                      (Rgba{second[3 * x], second[3 * x + 1], second[3 * x + 2], 255}))
                << "filter " << int(type) << " pixel " << x;
        // Colour type 2 has no alpha channel: each pixel reads back opaque and hasAlpha stays
        // false.
        EXPECT_FALSE(bitmap.hasAlpha);
    }
}

TEST(PNGFilerTest, GammaComesFromTheFileAndTheDisplayFactor) {
    struct Case {
        int gamma;  // gAMA value, -1 for none
        float display;
        double exponent;
    };
    // The gAMA value is the gamma times 100000, and the expected exponent is display / (file gamma
    // x 2.2). So 45455 gives 1.00001, and a file gamma of 1.0 gives 1/2.2, which brightens
    // mid-grey.
    const Case cases[] = {
        {45455, 1.0f, 1.0 / (45455 * 1e-5 * 2.2)},  // passes colours unchanged
        {-1, 1.0f, 1.010101},                       // no chunk: slightly darker
        {45455, 2.0f, 2.0 / (45455 * 1e-5 * 2.2)},  // the display factor scales the exponent
        {100000, 1.0f, 1.0 / 2.2},
    };
    for (const Case& c : cases) {
        PngBuilder m;
        m.width = 3;
        m.height = 1;
        m.colourType = 2;
        m.gamma = c.gamma;
        m.rows = {0, 0, 0, 0, 128, 128, 128, 255, 255, 255};
        // Display gamma is static: it is set just for this load and put back to 1.0 so that later
        // cases and tests see the default.
        PNGFiler::setDisplayGamma(c.display);
        Bitmap bitmap;
        loadPng(m.build(), bitmap);
        PNGFiler::setDisplayGamma(1.0f);
        // Mid-grey 128 is raised to the exponent as a fraction of 255 and then truncated, so an
        // exponent of 1 keeps it at 128; black and white stay fixed at any exponent.
        const int expected = static_cast<int>(std::pow(128 / 255.0, static_cast<float>(c.exponent)) * 255);
        EXPECT_EQ(bitmap.getPixel({1, 0}).red, expected) << c.gamma << " x" << c.display;
        EXPECT_EQ(bitmap.getPixel({0, 0}).red, 0);
        EXPECT_EQ(bitmap.getPixel({2, 0}).red, 255);
    }
}

TEST(PNGFilerTest, RefusesWhatItCannotReadWithItsMessage) {
    struct Case {
        const char* what;
        std::string data;
        const char* message;
    };
    PngBuilder sixteen = twoByTwo(), interlaced = twoByTwo(), palette = twoByTwo(), split = twoByTwo(),
               shortData = twoByTwo(), zeroWidth = twoByTwo();
    sixteen.depth = 16;
    interlaced.interlace = 1;
    palette.colourType = 3;
    zeroWidth.width = 0;
    split.foreignChunkBetweenData = true;
    std::string good = twoByTwo().build();
    // Keeps the signature, then puts a gAMA chunk in the place where IHDR must come first.
    std::string noHeader = good.substr(0, 8);
    PngBuilder::chunk(noHeader, "gAMA", "abcd");
    std::string badSignature = good;
    // Byte 1 lies inside the signature.
    badSignature[1] = 'J';
    // The last 12 bytes are IEND and the 4 before them are the second IDAT's CRC, so 20 bytes from
    // the end lands in that chunk's compressed data.
    std::string corrupt = good;
    corrupt[good.size() - 20] ^= 0x55;  // inside the compressed data
    // Headers the decoder reads but does not handle, including a zero width, report the
    // unsupported message; a broken signature has its own message; broken chunk order, truncation
    // and bad data report the invalid-image message.
    const Case cases[] = {
        {"bad signature", badSignature, "Invalid PNG signature"},
        {"empty", "", "Invalid PNG signature"},
        {"first chunk not IHDR", noHeader, "Invalid PNG image"},
        {"16-bit", sixteen.build(), "Unsupported PNG format"},
        {"interlaced", interlaced.build(), "Unsupported PNG format"},
        {"palette", palette.build(), "Unsupported PNG format"},
        {"zero width", zeroWidth.build(), "Unsupported PNG format"},
        {"chunk between data", split.build(), "Invalid PNG image"},
        {"truncated", good.substr(0, good.size() - 30), "Invalid PNG image"},
        {"corrupt data", corrupt, "Invalid PNG image"},
    };
    for (const Case& c : cases) EXPECT_EQ(failure(c.data), c.message) << c.what;
}

TEST(PNGFilerTest, HugeHeaderIsRefusedBeforeAllocating) {
    PngBuilder b = twoByTwo();
    // Only the header changes: the data is still the small 2 x 2 rows, and the answer is the
    // unsupported-format message.
    b.width = b.height = 0x7FFFFFFF;
    EXPECT_EQ(failure(b.build()), "Unsupported PNG format");
}

// Records the sizes the decoder asks for.
struct SizeRecorder : Bitmap {
    std::vector<std::pair<int, int>> sizes;
    // Logs the requested size, then sizes the bitmap as usual.
    void setSize(int width, int height) override {
        sizes.emplace_back(width, height);
        Bitmap::setSize(width, height);
    }
};

TEST(PNGFilerTest, ASizeTheCompressedDataCannotFillIsRefusedBeforeAllocating) {
    // About 180 bytes that declare 2,293,772 x 12 pixels (110 MB): one row of data at most.
    PngBuilder claim = twoByTwo();
    // 2,293,772 x 12 pixels x 4 bytes is about 110 MB, yet 64 zero bytes of rows cannot reach even
    // one row of 9,175,089 bytes (4 per pixel plus the filter byte).
    claim.width = 2293772;
    claim.height = 12;
    claim.rows.assign(64, 0);
    const std::string file = claim.build();
    EXPECT_LT(file.size(), 200u);
    SizeRecorder bitmap;
    try {
        loadPng(file, bitmap);
        FAIL() << "loaded";
    } catch (const EBitmap& e) {
        EXPECT_STREQ(e.what(), "Invalid PNG image");
    }
    // No setSize call was made, so the mismatch is found before any pixels are allocated.
    EXPECT_TRUE(bitmap.sizes.empty());

    // A chunk length far beyond the data is read only as far as the data goes.
    std::string longChunk = twoByTwo().build();
    // Four bytes before the first IDAT type is the high byte of that chunk's big-endian length;
    // setting it to 0x7F declares at least 0x7F000000 bytes.
    const size_t idat = longChunk.find("IDAT") - 4;
    longChunk[idat] = 0x7F;
    EXPECT_EQ(failure(longChunk), "Invalid PNG image");
}

TEST(PNGFilerTest, TheMostCompressibleImageStillLoads) {
    // Blank rows compress about as far as deflate goes; the file is still what it claims.
    PngBuilder blank;
    blank.width = 1500;
    blank.height = 1000;
    // 1000 rows, each a filter byte followed by 1500 x 4 zero samples: 6,001,000 bytes in all.
    blank.rows.assign(size_t{blank.height} * (blank.width * 4 + 1), 0);
    const std::string file = blank.build();
    EXPECT_GT(blank.rows.size() / file.size(), 900u);
    SizeRecorder bitmap;
    loadPng(file, bitmap);
    // Although the compression ratio passes 900 to 1, the file loads, and the bitmap is sized
    // exactly once, to the header's dimensions.
    EXPECT_EQ(bitmap.sizes, (std::vector<std::pair<int, int>>{{1500, 1000}}));
    EXPECT_EQ(bitmap.getPixel({1499, 999}).alpha, 0);
}

TEST(PNGFilerTest, BitmapLoadGoesThroughTheFactoriesAndKeepsTheBitmapOnFailure) {
    Bitmap bitmap;
    bitmap.setSize(3, 3);
    bitmap.fillRect(bitmap.bounds(), Rgba{1, 2, 3, 255});
    const std::string jpeg("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11);
    std::istringstream stream(jpeg);
    try {
        // The stream overload throws when no format matches the leading bytes.
        bitmap.load(stream);
        FAIL() << "no exception";
    } catch (const EBitmap& e) {
        EXPECT_STREQ(e.what(), "Unknown file format");
    }
    PngBuilder sixteen = twoByTwo();
    sixteen.depth = 16;
    const std::string bad = sixteen.build();
    // The byte-array overload reports failure by returning false, and the checks below show the 3
    // x 3 size and contents are left untouched.
    EXPECT_FALSE(bitmap.load(reinterpret_cast<const uint8_t*>(bad.data()), bad.size()));
    EXPECT_EQ(bitmap.width(), 3);
    EXPECT_EQ(bitmap.getPixel({2, 2}), (Rgba{1, 2, 3, 255}));
    const std::string good = twoByTwo().build();
    // A good file replaces both the size and the pixels.
    ASSERT_TRUE(bitmap.load(reinterpret_cast<const uint8_t*>(good.data()), good.size()));
    EXPECT_EQ(bitmap.width(), 2);
    EXPECT_EQ(bitmap.getPixel({0, 0}), (Rgba{255, 0, 0, 255}));
}

}  // namespace
}  // namespace gui::test
