/*
 * Checks the binary file reader and writer: a round trip through a file that already existed, a
 * read past the end, and files that cannot be opened for reading or writing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TemporaryFolder.h"
#include "streams/BinaryFileReader.h"
#include "streams/BinaryFileWriter.h"

TEST(BinaryFile, RoundTripTruncatesAnExistingFile) {
    TemporaryFolder dir;
    std::string path = dir / "a.bin";
    {
        std::ofstream old(path, std::ios::binary);
        old << std::string(100, 'x');
    }
    {
        BinaryFileWriter writer(path);
        writer.writeHeader("BXCM", 2);
        writer.writeFloat32(-0.5f);
        EXPECT_TRUE(writer.close());
    }
    // Twelve bytes rather than the hundred 'x' written before show that the writer replaced the
    // old contents instead of writing over their start.
    EXPECT_EQ(std::filesystem::file_size(path), 12u);
    BinaryFileReader reader(path);
    EXPECT_EQ(reader.readHeader(), "BXCM");
    EXPECT_EQ(reader.version, 2);
    EXPECT_EQ(reader.readFloat32(), -0.5f);
    EXPECT_TRUE(reader.ok());
    // Only the header and one float were written, so this read runs past the end and must leave
    // the reader failed.
    reader.readInt32();
    EXPECT_FALSE(reader.ok());
}

TEST(BinaryFile, UnopenableFilesLeaveTheStreamFailed) {
    TemporaryFolder dir;
    BinaryFileReader reader(dir / "missing.bin");
    EXPECT_EQ(reader.readHeader(), "");
    EXPECT_FALSE(reader.ok());

    BinaryFileWriter writer(dir / "no/such/folder.bin");
    writer.writeInt32(1);
    EXPECT_FALSE(writer.ok());
    EXPECT_FALSE(writer.close());
}

TEST(BinaryFile, EmptyFileYieldsEmptyTag) {
    TemporaryFolder dir;
    std::string path = dir / "empty.bin";
    // The temporary stream creates a zero-length file and closes it at once, so readHeader finds
    // no tag bytes.
    std::ofstream(path).close();
    BinaryFileReader reader(path);
    EXPECT_EQ(reader.readHeader(), "");
}
