// Reads are served from the block each handle keeps of its file: what a
// program reads is the file's bytes whatever the pieces, the end of the file
// is where it is now, a write shows through every handle, and a failed read
// is a read fault.
#include <cerrno>
#include <string>

#include "dos_requests.h"
#include "fio_fixture.h"

namespace {

using HostBlocksTest = FioTest;

std::string pattern(size_t length) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return bytes;
}

TEST_F(HostBlocksTest, ReadsDeliverTheFilesBytesWhateverThePieces) {
    const std::string file = pattern(10000);
    write_host_file("R.DAT", file);
    struct Piece {
        int32_t offset;
        uint16_t count;
    };
    // Inside a block, across one and two block boundaries, a record of 628
    // as 512 + 116, up to and past the end, and one larger than a block.
    const Piece pieces[] = {{0, 1},      {4095, 2},   {4000, 5000}, {628 * 6, 512}, {628 * 6 + 512, 116},
                            {9990, 10},  {9995, 100}, {10000, 1},   {12000, 5},     {100, 9000}};
    const int handle = dos::open("R.DAT", 0);
    for (const Piece& p : pieces) {
        SCOPED_TRACE(p.offset);
        ASSERT_EQ(dos::seek(handle, p.offset), p.offset);
        int error = 0;
        const std::string got = dos::read(handle, p.count, &error);
        EXPECT_EQ(error, 0);
        const std::string expected =
            p.offset < 10000 ? file.substr(static_cast<size_t>(p.offset), p.count) : std::string();
        EXPECT_TRUE(got == expected) << got.size() << " bytes, " << expected.size() << " expected";
        EXPECT_EQ(dos::seek(handle, 0, 1), p.offset + static_cast<long>(expected.size()))
            << "the position moved by the bytes read";
    }
}

TEST_F(HostBlocksTest, AWriteShowsThroughEveryHandleOnTheFile) {
    write_host_file("W.DAT", pattern(5000));
    const int reader = dos::open("W.DAT", 0);
    const int writer = dos::open("W.DAT", 2);
    // Both hold the first block, and the reader also the last one.
    dos::read(reader, 10);
    dos::read(writer, 10);
    dos::seek(reader, 4990);
    EXPECT_EQ(dos::read(reader, 100).size(), 10u) << "the file ends at 5000";

    dos::seek(writer, 4);
    ASSERT_EQ(dos::write(writer, "XYZ"), 3);
    dos::seek(writer, 5000);
    ASSERT_EQ(dos::write(writer, "grown"), 5);
    for (const int handle : {reader, writer}) {
        dos::seek(handle, 3);
        EXPECT_EQ(dos::read(handle, 5), pattern(4).substr(3) + "XYZ" + pattern(8).substr(7));
        dos::seek(handle, 4998);
        EXPECT_EQ(dos::read(handle, 20), pattern(5000).substr(4998) + "grown");
    }

    // Cut short through the writer: the reader meets the new end.
    dos::seek(writer, 100);
    ASSERT_EQ(dos::write(writer, ""), 0);
    dos::seek(reader, 90);
    EXPECT_EQ(dos::read(reader, 50).size(), 10u);
}

TEST_F(HostBlocksTest, AFailedReadIsAReadFault) {
    write_host_file("F.DAT", pattern(100));
    const int handle = dos::open("F.DAT", 0);
    FileCallsScope restore;
    host_file_calls.pread = [](int, void*, size_t, int64_t) -> int64_t {
        errno = EIO;
        return -1;
    };
    int error = 0;
    EXPECT_EQ(dos::read(handle, 10, &error), "");
    EXPECT_EQ(error, 30);
    EXPECT_EQ(dos::seek(handle, 0, 1), 0) << "nothing was read";
}

}  // namespace
