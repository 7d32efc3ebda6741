/*
 * Loads DejaVu Sans Condensed faces through FreeType and caches them by pixel size, weight and
 * slant, and caches each face's rendered glyphs by code point. One shared library object, made on
 * first use, guards face opening, closing and the font cache with its mutex; each font's own mutex
 * guards its glyph map. create turns points into pixels, and cached renders a glyph once and
 * copies its coverage into a packed buffer that glyph, advance and measure read afterwards.
 */
#include "gui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

namespace gui {

namespace {

const char* const kFontFolder = "/usr/share/fonts/truetype/dejavu/";

// The engine's library, with the lock it needs around opening and closing faces. Every face keeps
// it alive.
struct FontLibrary {
    std::mutex mutex;
    FT_Library library = nullptr;
    ~FontLibrary() {
        if (library) FT_Done_FreeType(library);
    }
};

std::shared_ptr<FontLibrary> fontLibrary() {
    static const std::shared_ptr<FontLibrary> instance = [] {
        auto l = std::make_shared<FontLibrary>();
        // A failed init leaves the library null; create then returns none for every size not yet
        // cached.
        if (FT_Init_FreeType(&l->library) != 0) l->library = nullptr;
        return l;
    }();
    return instance;
}

std::string fileFor(bool bold, bool italic) {
    std::string name = "DejaVuSansCondensed";
    if (bold && italic) return name + "-BoldOblique.ttf";
    if (bold) return name + "-Bold.ttf";
    if (italic) return name + "-Oblique.ttf";
    return name + ".ttf";
}

}  // namespace

struct Font::Face {
    std::shared_ptr<FontLibrary> library;
    FT_Face face = nullptr;
    ~Face() {
        if (!face) return;
        // Faces close under the library lock, as they open under it; the held shared pointer keeps
        // the library alive until then.
        std::lock_guard<std::mutex> lock(library->mutex);
        FT_Done_Face(face);
    }
};

char32_t nextCodePoint(std::string_view text, size_t& i) {
    const unsigned char c = static_cast<unsigned char>(text[i++]);
    if (c < 0x80) return c;
    // The lead byte's high bits give the number of continuation bytes; a stray continuation byte
    // (0x80 to 0xBF) gives -1 and U+FFFD. For C3 A9: one extra byte, 0xC3 masked with 0x1F is
    // 0x03, then 0x03 << 6 | 0x29 gives 0xE9.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    char32_t cp = c & (0x3F >> extra);
    for (; extra > 0; --extra) {
        // On a missing or bad continuation byte, i stays on it, so the next call decodes that byte
        // afresh.
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = cp << 6 | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    return cp;
}

int Font::pixelHeight(int points) {
    // MulDiv(points, 96, 72): rounded half away from zero.
    const long long n = static_cast<long long>(points) * 96;
    // Adding 36, half of 72, before dividing rounds to nearest: 11 points is 1056, and (1056 + 36)
    // / 72 = 15, where 1056 / 72 is 14.67; -11 gives -15.
    return static_cast<int>(n >= 0 ? (n + 36) / 72 : -((-n + 36) / 72));
}

Font::Font(std::unique_ptr<Face> face, int pixels) : face_(std::move(face)) {
    FT_Set_Pixel_Sizes(face_->face, 0, static_cast<FT_UInt>(pixels));
    const FT_Size_Metrics& m = face_->face->size->metrics;
    // Metrics are 26.6 fixed point; adding 63 before the shift rounds ascent and descent up to
    // whole pixels, the descent made positive.
    ascent_ = static_cast<int>((m.ascender + 63) >> 6);
    descent_ = static_cast<int>((-m.descender + 63) >> 6);
    // y_scale is 16.16 and turns font units into 26.6, so dividing by 65536 and by 64 gives pixels
    // per font unit. underline_position is negative below the baseline, hence the negation; both
    // results are at least one pixel.
    const double scale = static_cast<double>(m.y_scale) / 65536.0 / 64.0;
    underlinePosition_ = std::max(1, static_cast<int>(std::lround(-face_->face->underline_position * scale)));
    underlineThickness_ =
        std::max(1, static_cast<int>(std::lround(face_->face->underline_thickness * scale)));
}

Font::~Font() = default;

std::shared_ptr<Font> Font::create(const std::string&, int points, bool bold, bool italic) {
    const std::shared_ptr<FontLibrary> library = fontLibrary();
    static std::map<std::tuple<int, bool, bool>, std::shared_ptr<Font>> cache;
    // The name is not used. A negative pixel height is made positive and zero becomes 1, so point
    // sizes that round alike share one font.
    const int pixels = std::max(1, std::abs(pixelHeight(points)));
    const auto key = std::make_tuple(pixels, bold, italic);
    // One lock covers the cache lookup, opening the face and setting its size in the constructor.
    std::lock_guard<std::mutex> lock(library->mutex);
    // operator[] leaves an empty entry on a miss; after a failure it stays empty, so the next call
    // tries to open the face again.
    if (auto existing = cache[key]) return existing;
    if (!library->library) return nullptr;
    auto face = std::make_unique<Face>();
    face->library = library;
    // If the styled file fails, the regular family file is tried; only when both fail is the face
    // nulled, so its destructor does not close it.
    if (FT_New_Face(library->library, (std::string(kFontFolder) + fileFor(bold, italic)).c_str(), 0,
                    &face->face) != 0 &&
        FT_New_Face(library->library, (std::string(kFontFolder) + "DejaVuSans.ttf").c_str(), 0, &face->face) != 0) {
        face->face = nullptr;
        return nullptr;
    }
    std::shared_ptr<Font> font(new Font(std::move(face), pixels));
    cache[key] = font;
    return font;
}

const Font::CachedGlyph& Font::cached(char32_t codePoint) {
    const auto found = glyphs_.find(codePoint);
    if (found != glyphs_.end()) return found->second;
    CachedGlyph entry;
    FT_Face f = face_->face;
    // A glyph that renders is kept with its bitmap. One that only loads keeps its advance with
    // valid false, so glyph reports false but measure still counts its width; one that fails both
    // keeps advance 0.
    if (FT_Load_Char(f, codePoint, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0) {
        const FT_GlyphSlot g = f->glyph;
        Glyph& m = entry.metrics;
        // The advance is 26.6; adding 32 before the shift rounds it to the nearest pixel.
        m.advance = static_cast<int>((g->advance.x + 32) >> 6);
        m.left = g->bitmap_left;
        m.top = g->bitmap_top;
        m.width = static_cast<int>(g->bitmap.width);
        m.rows = static_cast<int>(g->bitmap.rows);
        // Kept packed, row after row, whatever the engine's own pitch.
        m.pitch = m.width;
        entry.coverage.resize(static_cast<size_t>(m.width) * static_cast<size_t>(m.rows));
        for (int r = 0; r < m.rows; ++r)
            std::copy_n(g->bitmap.buffer + static_cast<ptrdiff_t>(r) * g->bitmap.pitch, m.width,
                        entry.coverage.begin() + static_cast<ptrdiff_t>(r) * m.width);
        entry.valid = true;
    } else if (FT_Load_Char(f, codePoint, FT_LOAD_DEFAULT) == 0) {
        entry.metrics.advance = static_cast<int>((f->glyph->advance.x + 32) >> 6);
    }
    CachedGlyph& kept = glyphs_.emplace(codePoint, std::move(entry)).first->second;
    // The node and its vector never move again: the pointer stays valid while the font lives.
    kept.metrics.coverage = kept.coverage.data();
    return kept;
}

bool Font::glyph(char32_t codePoint, Glyph& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    const CachedGlyph& g = cached(codePoint);
    if (!g.valid) return false;
    // The copy shares the cached coverage pointer; the bitmap itself is not copied.
    out = g.metrics;
    return true;
}

int Font::advance(char32_t codePoint) {
    std::lock_guard<std::mutex> lock(mutex_);
    return cached(codePoint).metrics.advance;
}

int Font::measure(std::string_view text) {
    std::lock_guard<std::mutex> lock(mutex_);
    int width = 0;
    // The whole string is measured under one lock and without kerning: the width is the sum of the
    // rounded advances.
    for (size_t i = 0; i < text.size();) width += cached(nextCodePoint(text, i)).metrics.advance;
    return width;
}

}  // namespace gui
