/*
 * Turns rendered samples into a PNG waveform plot. Each lane keeps an Envelope per signal: add
 * folds every arriving block into the lowest and highest sample of the pixel columns it covers, so
 * the blocks must come in frame order. write then draws, in order, the title, the lane
 * backgrounds, the time and level grid, the input envelope and the output envelope, and finally
 * the time axis into an Image. writePng encodes that Image through libpng into a file created by
 * OutputFile.
 */
#include "tools/lorimane-render/WaveformPlot.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "gui/Font.h"
#include "tools/lorimane-render/OutputFile.h"

namespace {

constexpr int kWidth = 1200;
constexpr int kLaneHeight = 180;
constexpr int kMargin = 10;
constexpr int kScaleWidth = 58;  // the dBFS labels left of the lanes
constexpr int kTitleHeight = 30;
constexpr int kAxisHeight = 34;
// Plot area: kLeft = 68 and kRight = 1190, so kColumns below is 1122 pixel columns, one envelope
// column each.
constexpr int kLeft = kMargin + kScaleWidth, kRight = kWidth - kMargin;
// Levels drawn as scale lines, each once above and once below the centre line.
constexpr float kLevelsDb[] = {0.0f, -6.0f, -12.0f, -24.0f};

struct Rgb {
    uint8_t r, g, b;
};
constexpr Rgb kBackground{250, 250, 247}, kLane{236, 238, 242}, kGrid{205, 208, 214}, kInput{170, 172, 178},
    kOutput{32, 96, 200}, kText{60, 60, 66};

// Digits, '.', '-' and 's' in a 3 x 5 pixel font (when the toolkit's font is missing), one row per entry,
// three bits a row.
const uint8_t* glyph(char c) {
    // Bit 4 of a row is the leftmost pixel; text() tests 4 >> b for b = 0..2.
    static const uint8_t digits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7},
                                          {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1},
                                          {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};
    static const uint8_t dot[5] = {0, 0, 0, 0, 2}, minus[5] = {0, 0, 7, 0, 0}, s[5] = {0, 7, 4, 1, 7},
                         none[5] = {0, 0, 0, 0, 0};
    if (c >= '0' && c <= '9') return digits[c - '0'];
    if (c == '.') return dot;
    if (c == '-') return minus;
    if (c == 's') return s;
    return none;
}

class Image {
public:
    // Starts filled with kBackground; every drawing call paints over it.
    Image(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, kBackground) {}
    // Pixels outside the image are dropped without error, so callers may draw partly off the edge.
    void set(int x, int y, Rgb c) {
        if (x >= 0 && x < width && y >= 0 && y < height) pixels[static_cast<size_t>(y) * width + x] = c;
    }
    void fill(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x) set(x, y, c);
    }
    // Text with its top-left corner at (x, y) in the toolkit's font, blended over the image; the
    // built-in digits when no font can be opened. Answers the width drawn.
    int print(int x, int y, const std::string& s, Rgb c) {
        // Fallback: each character takes 4 columns of 2 px, i.e. 8 px, matching measure(), and is
        // nudged down 4 px to sit near a font line.
        if (!font) {
            text(x, y + 4, s, c);
            return 8 * static_cast<int>(s.size());
        }
        int pen = x;
        for (size_t i = 0; i < s.size();) {
            char32_t cp = gui::nextCodePoint(s, i);
            gui::Font::Glyph g;
            // A code point the font has no glyph for draws nothing and leaves the pen where it is.
            if (!font->glyph(cp, g)) continue;
            for (int r = 0; r < g.rows; ++r)
                for (int k = 0; k < g.width; ++k) {
                    // Coverage a blends colour over what is there: with a = 128, kText's red 60
                    // over a background red of 250 gives (60·128 + 250·127) / 255 = 154.
                    int a = g.coverage[r * g.pitch + k];
                    int px = pen + g.left + k, py = y + font->ascent() - g.top + r;
                    if (a == 0 || px < 0 || px >= width || py < 0 || py >= height) continue;
                    Rgb& d = pixels[static_cast<size_t>(py) * width + px];
                    d = {static_cast<uint8_t>((c.r * a + d.r * (255 - a)) / 255),
                         static_cast<uint8_t>((c.g * a + d.g * (255 - a)) / 255),
                         static_cast<uint8_t>((c.b * a + d.b * (255 - a)) / 255)};
                }
            pen += g.advance;
        }
        return pen - x;
    }
    // Must agree with print's advance so right-aligned labels line up.
    int measure(const std::string& s) { return font ? font->measure(s) : 8 * static_cast<int>(s.size()); }
    void text(int x, int y, const std::string& s, Rgb c, int scale = 2) {
        for (char ch : s) {
            const uint8_t* rows = glyph(ch);
            for (int r = 0; r < 5; ++r)
                for (int b = 0; b < 3; ++b)
                    if (rows[r] & (4 >> b))
                        fill(x + b * scale, y + r * scale, x + (b + 1) * scale, y + (r + 1) * scale, c);
            x += 4 * scale;
        }
    }
    int width, height;
    std::vector<Rgb> pixels;
    std::shared_ptr<gui::Font> font;
};

constexpr int kColumns = kRight - kLeft;

// An envelope of one lane, one column per pixel.
void drawEnvelope(Image& image, const std::vector<float>& lows, const std::vector<float>& highs, int top,
                  Rgb colour) {
    // Samples of ±1 map 88 px from the centre, 2 px inside the lane edge. For example, a column
    // with hi 0.5 and lo -0.5 is drawn from mid-44 down to mid+44. Values beyond full scale are
    // clamped.
    int mid = top + kLaneHeight / 2;
    for (int x = 0; x < kColumns; ++x) {
        int y0 = mid - static_cast<int>(std::clamp(highs[x], -1.0f, 1.0f) * (kLaneHeight / 2 - 2));
        int y1 = mid - static_cast<int>(std::clamp(lows[x], -1.0f, 1.0f) * (kLaneHeight / 2 - 2));
        for (int y = y0; y <= y1; ++y) image.set(kLeft + x, y, colour);
    }
}

bool writePng(int descriptor, const Image& image) {
    // The copy is what fdopen and fclose own, so the OutputFile's descriptor stays open for its
    // commit.
    int own = ::dup(descriptor);
    FILE* file = own >= 0 ? ::fdopen(own, "wb") : nullptr;
    if (!file) {
        if (own >= 0) ::close(own);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng jumps back here on any error during writing, which frees its structures and closes
    // the copy.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Each row is handed to libpng as packed RGB bytes straight from pixels, which relies on Rgb
    // being exactly three uint8_t with no padding.
    for (int y = 0; y < image.height; ++y)
        png_write_row(png,
                      reinterpret_cast<png_const_bytep>(&image.pixels[static_cast<size_t>(y) * image.width]));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // fclose flushes the buffered PNG data, so a failure to write the last bytes is reported here.
    return std::fclose(file) == 0;
}

}  // namespace

WaveformPlot::WaveformPlot(size_t totalFrames, size_t inputFrames, double sampleRate)
    : totalFrames_(totalFrames), inputFrames_(inputFrames), sampleRate_(sampleRate) {
    // Every lane's lo and hi get one slot per column before any samples arrive.
    for (Envelope* lanes : {input_, output_})
        for (int lane = 0; lane < kLanes; ++lane) {
            lanes[lane].lo.assign(kColumns, 0.0f);
            lanes[lane].hi.assign(kColumns, 0.0f);
        }
}

// Column x holds the frames [start, end): the frames spread evenly over the columns, and a column
// holds at least one frame (shared with its neighbours when there are fewer frames than columns).
size_t WaveformPlot::columnStart(size_t column) const {
    // With 480000 frames, column 1 starts at 480000·1/1122 = 427. With 100 frames, columns 0 to 11
    // all start at frame 0, and columnEnd gives each of them frame 0 alone.
    return totalFrames_ * column / kColumns;
}
size_t WaveformPlot::columnEnd(size_t column) const {
    return std::max(columnStart(column) + 1, totalFrames_ * (column + 1) / kColumns);
}

void WaveformPlot::add(Envelope& envelope, const float* samples, size_t count) const {
    // Block 0..512 of 480000 frames: column 0 takes frames 0..427 and column 1 takes 427..512.
    // Frames past totalFrames fall in no column and are ignored.
    const size_t from = envelope.position, to = from + count;
    // Column ranges never move backwards, so the columns this block reaches follow the first open one.
    for (size_t x = envelope.firstOpen; x < kColumns && columnStart(x) < to; ++x) {
        float lo = envelope.lo[x], hi = envelope.hi[x];
        for (size_t i = std::max(from, columnStart(x)), end = std::min(to, columnEnd(x)); i < end; ++i) {
            lo = std::min(lo, samples[i - from]);
            hi = std::max(hi, samples[i - from]);
        }
        envelope.lo[x] = lo;
        envelope.hi[x] = hi;
    }
    while (envelope.firstOpen < kColumns && columnEnd(envelope.firstOpen) <= to) ++envelope.firstOpen;
    envelope.position = to;
}

void WaveformPlot::addInput(const float* const* lanes, size_t count) {
    for (int lane = 0; lane < kLanes; ++lane) add(input_[lane], lanes[lane], count);
}

void WaveformPlot::addOutput(const float* const* lanes, size_t count) {
    for (int lane = 0; lane < kLanes; ++lane) add(output_[lane], lanes[lane], count);
}

bool WaveformPlot::write(const std::string& path, const std::string& title, std::string& error) const {
    OutputFile file(path);
    // Short-circuits: commit only runs after a successful create and write.
    return file.create(error) && write(file, title, error) && file.commit(error);
}

bool WaveformPlot::write(OutputFile& file, const std::string& title, std::string& error) const {
    int lanes = kLanes;
    // 30 + 2·(180 + 10) + 34 = 444 px high.
    Image image(kWidth, kTitleHeight + lanes * (kLaneHeight + kMargin) + kAxisHeight);
    image.font = gui::Font::create("", 9, false, false);
    image.print(kLeft, 8, title, kText);
    size_t frames = totalFrames_;
    double seconds = frames / sampleRate_;
    // Grid step by length: 10 s gives a line each second, 25 s one every 5 s, 4 s one every half
    // second.
    double step = seconds > 20 ? 5.0 : seconds > 8 ? 1.0 : 0.5;
    auto timeX = [&](double t) {
        // The floor of 1e-9 keeps a zero-frame plot from dividing by zero. At 10 s, t = 5 lands at
        // 68 + 561 = 629.
        return kLeft + static_cast<int>((kRight - kLeft) * t / std::max(seconds, 1e-9));
    };
    for (int lane = 0; lane < lanes; ++lane) {
        int top = kTitleHeight + lane * (kLaneHeight + kMargin), mid = top + kLaneHeight / 2;
        image.fill(kLeft, top, kRight, top + kLaneHeight, kLane);
        for (double t = 0; t <= seconds; t += step)
            image.fill(timeX(t), top, timeX(t) + 1, top + kLaneHeight, kGrid);
        // The level scale: full scale at the lane's edges, each level mirrored below the centre line.
        for (float db : kLevelsDb) {
            // Amplitude of the level times 88 px: 0 dB gives 88, -6 gives 44, -12 gives 22, -24
            // gives 5.
            int offset = static_cast<int>(std::pow(10.0f, db / 20.0f) * (kLaneHeight / 2 - 2));
            char label[16];
            // The top level reads "0 dBFS"; the others read their number alone, such as "-6".
            std::snprintf(label, sizeof label, db == 0.0f ? "0 dBFS" : "%.0f", db);
            int h = image.font ? image.font->lineHeight() : 10;
            for (int y : {mid - offset, mid + offset}) {
                image.fill(kLeft, y, kRight, y + 1, kGrid);
                image.fill(kLeft - 4, y, kLeft, y + 1, kText);
                if (y > mid && offset < h) continue;  // too close to its upper twin for a label
                image.print(kLeft - 6 - image.measure(label),
                            std::clamp(y - h / 2, top - 2, top + kLaneHeight - h + 2), label, kText);
            }
        }
        image.fill(kLeft, mid, kRight, mid + 1, kGrid);
        // Input first in grey, then the output over it. Without frames, or for input without input
        // frames, only the empty grid remains.
        if (frames > 0 && inputFrames_ > 0)
            drawEnvelope(image, input_[lane].lo, input_[lane].hi, top, kInput);
        if (frames > 0) drawEnvelope(image, output_[lane].lo, output_[lane].hi, top, kOutput);
    }
    // Ticks hang 6 px below the lowest lane, with their labels 8 px below the axis line.
    int axis = kTitleHeight + lanes * (kLaneHeight + kMargin) + 4;
    int labelsEnd = 0;
    for (double t = 0; t <= seconds; t += step) {
        int x = timeX(t);
        image.fill(x, axis, x + 1, axis + 6, kText);
        char label[16];
        std::snprintf(label, sizeof label, step < 1.0 ? "%.1f s" : "%.0f s", t);
        int width = image.measure(label);
        // A label starts 3 px right of its tick but is pulled left so that it ends by kRight.
        int at = std::min(x + 3, kRight - width);
        if (at < labelsEnd + 8) continue;  // no room: leave this tick unlabelled
        image.print(at, axis + 8, label, kText);
        labelsEnd = at + width;
    }

    // Any libpng or file failure becomes one message naming the file.
    if (!writePng(file.descriptor(), image)) {
        error = "cannot write '" + file.path() + "'";
        return false;
    }
    return true;
}
