#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gui {

// A face of the font engine at one pixel size. Every face name maps onto DejaVu Sans Condensed
// (bold and oblique variants as asked), the one family the toolkit ships with.
//
// Threads: [any]. Faces are shared by every editor of the process, and each editor measures and
// draws on its own UI and render threads, so the engine is only entered under a lock: one for the
// library (faces opened and closed), one per face (glyphs loaded). Each glyph is rendered once and
// kept, so drawing text asks the engine for nothing after a face's first use.
class Font {
public:
    struct Glyph {
        int advance = 0;        // pixels to the next pen position
        int left = 0, top = 0;  // bitmap offset from the pen position on the baseline
        int width = 0, rows = 0, pitch = 0;
        const unsigned char* coverage = nullptr;  // valid while the font lives
    };

    ~Font();

    // A shared face for the name (empty: the default face), size in points at 96 dpi, weight and
    // slant; none when no font file can be opened. Faces stay open for the life of the process.
    static std::shared_ptr<Font> create(const std::string& name, int points, bool bold, bool italic);
    // The pixel height of a point size at 96 dpi, rounded like the platform's MulDiv.
    static int pixelHeight(int points);

    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    int lineHeight() const { return ascent_ + descent_; }
    int underlinePosition() const { return underlinePosition_; }
    int underlineThickness() const { return underlineThickness_; }

    // The glyph of a code point, rendered anti-aliased.
    bool glyph(char32_t codePoint, Glyph& out);
    int advance(char32_t codePoint);
    // The width of UTF-8 text on one line.
    int measure(std::string_view text);

private:
    struct Face;
    struct CachedGlyph {
        Glyph metrics;
        bool valid = false;
        std::vector<unsigned char> coverage;
    };
    explicit Font(std::unique_ptr<Face> face, int pixels);
    // The kept glyph, loaded on first use; the face's lock is held.
    const CachedGlyph& cached(char32_t codePoint);

    std::unique_ptr<Face> face_;
    std::mutex mutex_;
    std::unordered_map<char32_t, CachedGlyph> glyphs_;
    int ascent_ = 0, descent_ = 0, underlinePosition_ = 0, underlineThickness_ = 1;
};

// Decodes one code point from UTF-8 at text[i], moving i past it; bad bytes give U+FFFD.
char32_t nextCodePoint(std::string_view text, size_t& i);

}  // namespace gui
