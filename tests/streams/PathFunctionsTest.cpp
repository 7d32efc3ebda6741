/*
 * Checks the path string helpers against a table of cases, creation of folders with missing
 * parents, and conversion between UTF-8 and UTF-16, including malformed input.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TemporaryFolder.h"
#include "streams/PathFunctions.h"

TEST(PathFunctions, TextHelpers) {
    struct Case {
        std::string path, withSlash, withoutSlash, last, title;
    };
    // Each case lists a path and what the four helpers must answer for it; a trailing slash leaves
    // both the last component and the title empty.
    for (const Case& c : {
             Case{"", "", "", "", ""},
             Case{"/a/b", "/a/b/", "/a/b", "b", "b"},
             Case{"/a/b/", "/a/b/", "/a/b", "", ""},
             Case{"/presets/My.Song.bxp", "/presets/My.Song.bxp/", "/presets/My.Song.bxp", "My.Song.bxp", "My.Song"},
             Case{"name", "name/", "name", "name", "name"},
             Case{"/dir.d/file", "/dir.d/file/", "/dir.d/file", "file", "file"},
         }) {
        EXPECT_EQ(addTrailingBackslash(c.path), c.withSlash) << c.path;
        EXPECT_EQ(removeTrailingBackslash(c.path), c.withoutSlash) << c.path;
        EXPECT_EQ(lastPathComponent(c.path), c.last) << c.path;
        // The title drops only the suffix after the last dot of the last component: "My.Song.bxp"
        // gives "My.Song", and the dot in "dir.d" is not taken for an extension of "file".
        EXPECT_EQ(fileTitle(c.path), c.title) << c.path;
    }
    EXPECT_EQ(stripExtension("Prime.fil"), "Prime");
    EXPECT_EQ(stripExtension("WindowsSetupDocs"), "WindowsSetupDocs");
    // A name that is all extension strips to nothing.
    EXPECT_EQ(stripExtension(".hidden"), "");
}

TEST(PathFunctions, CreateDirectoriesBuildsMissingParents) {
    TemporaryFolder folder;
    std::string root = folder.path().string();
    std::string target = root + "/parent/child/";
    EXPECT_TRUE(createDirectories(target));
    EXPECT_TRUE(std::filesystem::is_directory(root + "/parent/child"));
    // A second call on a path that already exists succeeds, as does a call on the root, which has
    // no trailing slash.
    EXPECT_TRUE(createDirectories(target));  // already there
    EXPECT_TRUE(createDirectories(root));

    // A file in the way cannot become a directory.
    std::string file = root + "/file";
    FILE* f = std::fopen(file.c_str(), "w");
    std::fclose(f);
    // A regular file standing where a parent folder should be stops the creation, and a relative
    // path is refused.
    EXPECT_FALSE(createDirectories(file + "/sub/"));
    EXPECT_FALSE(createDirectories("relative"));
}

TEST(PathFunctions, Utf16RoundTripAndMalformedInput) {
    std::string text = "Pr\xC3\xA9set \xE2\x82\xAC \xF0\x9F\x8E\xB9";  // é, €, a keyboard emoji
    std::u16string wide = utf8ToWide(text);
    // The emoji lies outside the basic plane, so it takes a surrogate pair of two units in the
    // wide string.
    EXPECT_EQ(wide, std::u16string(u"Pr\u00E9set \u20AC \U0001F3B9"));
    EXPECT_EQ(wideToUtf8(wide), text);

    EXPECT_EQ(utf8ToWide("a\xC3"), std::u16string(u"a\uFFFD"));          // truncated sequence
    // Each byte of the overlong pair becomes a replacement character of its own.
    EXPECT_EQ(utf8ToWide("\xC0\xAF"), std::u16string(u"\uFFFD\uFFFD"));  // overlong
    // A lone high surrogate has no UTF-8 form, so it comes out as the three-byte encoding of
    // U+FFFD.
    EXPECT_EQ(wideToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}
