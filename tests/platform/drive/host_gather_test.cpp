// Small writes that follow one another are gathered and reach the file
// later, in one host write. Nothing of that may show: a full disk still
// gives its short count on the request that meets it, every handle reads
// what was written, commits, rollbacks and closes treat gathered bytes as
// written ones, and a gathered write that fails later is reported without
// leaving the file torn.
#include <algorithm>
#include <cerrno>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

#include "dos_requests.h"
#include "fio_fixture.h"
#include "platform/drive/dos_handles.h"
#include "platform/drive/host_dos.h"

namespace {

using HostGatherTest = FioTest;

constexpr uint16_t PIECE = 512;  // what FIO writes per DOS request

std::string pattern(size_t length, char seed) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(seed + i % 53);
    return bytes;
}

// Past a file's end only a long stretch of writes is gathered: this much
// in pieces gets there.
constexpr size_t LONG_STRETCH = 300 * PIECE;

// Reads length bytes from offset through the handle, in DOS-sized reads.
std::string read_all(int handle, int32_t offset, size_t length) {
    dos::seek(handle, offset);
    std::string bytes;
    while (bytes.size() < length) {
        const std::string got = dos::read(handle, static_cast<uint16_t>(std::min<size_t>(length - bytes.size(), 60000)));
        if (got.empty()) break;
        bytes += got;
    }
    return bytes;
}

// Writes bytes in DOS pieces at the handle's position; each piece's count.
std::vector<int> write_pieces(int handle, const std::string& bytes) {
    std::vector<int> counts;
    for (size_t at = 0; at < bytes.size(); at += PIECE) counts.push_back(dos::write(handle, bytes.substr(at, PIECE)));
    return counts;
}

// ---------------------------------------------------------------------------
// A full disk

// The disk, as the fakes below present it: no byte at or past disk_end
// fits (full_errno), and space is reserved only below it. With a file-size
// limit the kernel refuses bytes past the limit with EFBIG yet reserves
// space past it.
int64_t disk_end = 0;
int full_errno = ENOSPC;
int64_t size_limit = -1;  // -1: none

int64_t disk_pwrite(int fd, const void* bytes, size_t count, int64_t offset) {
    if (offset >= disk_end) {
        errno = full_errno;
        return -1;
    }
    if (static_cast<int64_t>(offset + count) > disk_end) count = static_cast<size_t>(disk_end - offset);
    return host_system_file_calls.pwrite(fd, bytes, count, offset);
}

int disk_reserve(int fd, int64_t offset, int64_t length) {
    if (size_limit < 0 && offset + length > disk_end) {
        errno = ENOSPC;
        return -1;
    }
    return host_system_file_calls.reserve(fd, offset, length);
}

int64_t disk_size_limit() { return size_limit < 0 ? host_system_file_calls.file_size_limit() : size_limit; }

struct FullCase {
    const char* what;
    int64_t end;        // where the disk, quota or limit ends
    int error;          // what a write past it meets
    bool limit;         // a file-size limit rather than a full disk
    size_t written;     // bytes written in pieces
};

void PrintTo(const FullCase& c, std::ostream* out) { *out << c.what; }

const FullCase kFullCases[] = {
    // The space for a run cannot be reserved: every piece goes straight.
    {"DiskFullNothingReserved", 1300, ENOSPC, false, 4096},
    {"QuotaFullNothingReserved", 1300, EDQUOT, false, 4096},
    // A stretch is reserved and gathered; the next one cannot be.
    {"DiskFullAfterAReservedStretch", 300100, ENOSPC, false, 301056},
    // Space past the limit is granted, but a run never reaches past it.
    {"FileSizeLimit", 1300, EFBIG, true, 4096},
    {"FileSizeLimitAfterAStretch", 300100, EFBIG, true, 301056},
};

class FullDiskTest : public FioTest, public ::testing::WithParamInterface<FullCase> {};

TEST_P(FullDiskTest, TheRequestThatMeetsItComesBackShort) {
    const FullCase& c = GetParam();
    FileCallsScope restore;
    disk_end = c.end;
    full_errno = c.error;
    size_limit = c.limit ? c.end : -1;
    host_file_calls.pwrite = disk_pwrite;
    host_file_calls.reserve = disk_reserve;
    host_file_calls.file_size_limit = disk_size_limit;

    const std::string bytes = pattern(c.written, 'a');
    const int handle = dos::create("FULL.DAT");
    ASSERT_GT(handle, 0);
    const std::vector<int> counts = write_pieces(handle, bytes);
    for (size_t i = 0; i < counts.size(); ++i) {
        const int64_t at = static_cast<int64_t>(i) * PIECE;
        const int64_t fits = c.end - at;
        const int expected = fits <= 0 ? 0 : fits >= PIECE ? PIECE : static_cast<int>(fits);
        ASSERT_EQ(counts[i], expected) << "the piece at " << at;
    }
    EXPECT_EQ(dos::close(handle), 0);
    EXPECT_TRUE(read_host_file("FULL.DAT") == bytes.substr(0, static_cast<size_t>(c.end)))
        << "the file holds exactly what the counts said";
}

INSTANTIATE_TEST_SUITE_P(Cases, FullDiskTest, ::testing::ValuesIn(kFullCases),
                         [](const auto& info) { return std::string(info.param.what); });

// ---------------------------------------------------------------------------
// Reads

TEST_F(HostGatherTest, EveryHandleReadsWhatWasWritten) {
    const std::string old = pattern(3000, 'A');
    write_host_file("R.DAT", old);
    const int writer = dos::open("R.DAT", 2);
    const int reader = dos::open("R.DAT", 0);
    EXPECT_EQ(dos::read(reader, 100), old.substr(0, 100)) << "the reader holds the first block";

    // Inside the file, and on far past its end.
    const std::string added = pattern(LONG_STRETCH, 'a');
    dos::seek(writer, 1000);
    write_pieces(writer, added.substr(0, 2 * PIECE));
    std::string expected = old.substr(0, 1000) + added.substr(0, 2 * PIECE) + old.substr(2024);
    EXPECT_TRUE(read_all(reader, 0, 4000) == expected) << "inside the file";
    write_pieces(writer, added.substr(2 * PIECE, LONG_STRETCH - 4 * PIECE));
    expected = old.substr(0, 1000) + added.substr(0, LONG_STRETCH - 2 * PIECE);
    EXPECT_TRUE(read_all(reader, 0, 200000) == expected) << "past the end";
    write_pieces(writer, added.substr(LONG_STRETCH - 2 * PIECE));
    expected = old.substr(0, 1000) + added;

    EXPECT_EQ(dos::seek(reader, 0, 2), static_cast<long>(expected.size())) << "the end moved";
    EXPECT_TRUE(read_all(reader, 0, 200000) == expected) << "through another handle";
    EXPECT_TRUE(read_all(writer, 1000, LONG_STRETCH) == added) << "through the writing handle";
}

// ---------------------------------------------------------------------------
// Commits, rollbacks, closes and kills

struct EndCase {
    const char* what;
    std::function<void(int handle)> after;  // after the pieces were written
    bool killed;                            // the process dies after it
    bool kept;                              // the pieces are in the file
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.what; }

const EndCase kEndCases[] = {
    {"Closed", [](int handle) { dos::close(handle); }, false, true},
    {"CommittedAtAPrompt", [](int) { host_dos_commit(); }, false, true},
    {"ProgramEnded", [](int) { host_dos_close_all(); }, false, true},
    {"RolledBack", [](int) { host_dos_rollback(); }, false, false},
    {"RolledBackThenClosed",
     [](int handle) {
         host_dos_rollback();
         dos::close(handle);
     },
     false, false},
    {"Killed", [](int) {}, true, false},
    {"CommittedThenKilled", [](int) { host_dos_commit(); }, true, true},
};

class GatheredEndTest : public FioTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(GatheredEndTest, GatheredBytesAreTreatedAsWritten) {
    const EndCase& c = GetParam();
    const std::string old = pattern(20000, 'A');
    const std::string added = pattern(LONG_STRETCH + 100, 'a');
    for (const bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "an existing file" : "a new file");
        host_dos_close_all();
        std::remove("G.DAT");
        if (existing) write_host_file("G.DAT", old);
        const auto change = [&] {
            const int handle = existing ? dos::open("G.DAT", 2) : dos::create("G.DAT");
            dos::seek(handle, 4000);
            write_pieces(handle, added);
            c.after(handle);
        };
        if (c.killed) {
            dos::change_and_die(change);
            dos::next_start_opens("G.DAT");
        } else {
            change();
        }
        host_dos_close_all();
        std::string changed = existing ? old : std::string(4000, '\0');
        changed.replace(4000, added.size(), added);
        if (c.kept) {
            EXPECT_TRUE(read_host_file("G.DAT") == changed);
        } else if (existing) {
            EXPECT_TRUE(read_host_file("G.DAT") == old);
        } else {
            EXPECT_FALSE(host_file_exists("G.DAT"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GatheredEndTest, ::testing::ValuesIn(kEndCases),
                         [](const auto& info) { return std::string(info.param.what); });

// A cut, or a create over the file, takes what was gathered before it
// with the rest; nothing gathered comes back after it.
TEST_F(HostGatherTest, ACutOrACreateOverTheFileComesAfterTheGatheredBytes) {
    const std::string bytes = pattern(LONG_STRETCH, 'a');
    const int cut = dos::create("CUT.DAT");
    write_pieces(cut, bytes);
    dos::seek(cut, 1000);
    ASSERT_EQ(dos::write(cut, ""), 0);
    ASSERT_EQ(dos::close(cut), 0);
    EXPECT_TRUE(read_host_file("CUT.DAT") == bytes.substr(0, 1000));

    write_host_file("OVER.DAT", pattern(20000, 'A'));
    const int writer = dos::open("OVER.DAT", 2);
    write_pieces(writer, bytes.substr(0, 10 * PIECE));
    const int created = dos::create("OVER.DAT");
    ASSERT_GT(created, 0);
    ASSERT_EQ(dos::write(created, "new"), 3);
    ASSERT_EQ(dos::close(created), 0);
    ASSERT_EQ(dos::close(writer), 0);
    EXPECT_EQ(read_host_file("OVER.DAT"), "new");
}

// Space reserved ahead of the writes stays with the file only while it is
// open.
TEST_F(HostGatherTest, ReservedSpaceIsGivenBackAtTheClose) {
    const int handle = dos::create("S.DAT");
    write_pieces(handle, pattern(LONG_STRETCH + 100, 'a'));
    ASSERT_EQ(dos::close(handle), 0);
    struct stat info;
    ASSERT_EQ(stat("S.DAT", &info), 0);
    ASSERT_EQ(info.st_size, static_cast<off_t>(LONG_STRETCH + 100));
    EXPECT_LE(info.st_blocks * 512, info.st_size + 8192) << "blocks past the end were kept";
}

// ---------------------------------------------------------------------------
// A gathered write that fails when it is put out

// Once set, writes to the file with this descriptor (-1: none) fail: the
// first lands part of its bytes, as a failing disk may, the rest meet an
// I/O error.
int failing_fd = -1;
bool torn = false;

int64_t failing_pwrite(int fd, const void* bytes, size_t count, int64_t offset) {
    if (fd != failing_fd) return host_system_file_calls.pwrite(fd, bytes, count, offset);
    if (!torn && count > 1) {
        torn = true;
        return host_system_file_calls.pwrite(fd, bytes, count / 2, offset);
    }
    errno = EIO;
    return -1;
}

void fail_writes_to(int handle) {
    failing_fd = dos_handle_fd(static_cast<uint16_t>(handle));
    torn = false;
}

struct FailureCase {
    const char* what;
    // What makes the gathered bytes go out; the DOS error it answers
    // (0: none, it is no request).
    std::function<int(int writer, int reader)> put_out;
    int answer;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.what; }

const FailureCase kFailureCases[] = {
    {"AReadThroughAnotherHandle", [](int, int reader) {
         int error = 0;
         dos::read(reader, 10, &error);
         return error;
     }, 29},
    {"AMoveToTheEnd", [](int writer, int) { return static_cast<int>(-dos::seek(writer, 0, 2)); }, 29},
    {"AWriteElsewhere",
     [](int writer, int) {
         dos::seek(writer, 0);
         return -dos::write(writer, "x");
     },
     29},
    {"TheClose", [](int writer, int) { return dos::close(writer); }, 29},
    {"ACommitPoint",
     [](int, int) {
         host_dos_commit();
         return 0;
     },
     0},
};

class DeferredFailureTest : public FioTest, public ::testing::WithParamInterface<FailureCase> {
protected:
    void TearDown() override {
        failing_fd = -1;
        FioTest::TearDown();
    }
};

TEST_P(DeferredFailureTest, IsReportedAndLeavesTheFileWhole) {
    const FailureCase& c = GetParam();
    const std::string old = pattern(20000, 'A');
    FileCallsScope restore;
    host_file_calls.pwrite = failing_pwrite;
    for (const bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "an existing file" : "a new file");
        host_dos_close_all();
        std::remove("D.DAT");
        if (existing) write_host_file("D.DAT", old);
        const int writer = existing ? dos::open("D.DAT", 2) : dos::create("D.DAT");
        const int reader = dos::open("D.DAT", 0);
        dos::seek(writer, 5000);
        const std::string bytes = pattern(existing ? 6 * PIECE : LONG_STRETCH, 'a');
        const std::vector<int> counts = write_pieces(writer, bytes);
        ASSERT_EQ(counts, std::vector<int>(bytes.size() / PIECE, PIECE));
        const auto as_before = [&] { return existing ? read_host_file("D.DAT") == old : !host_file_exists("D.DAT"); };

        fail_writes_to(writer);
        EXPECT_EQ(c.put_out(writer, reader), c.answer);
        if (c.answer == 0) {
            EXPECT_TRUE(as_before()) << "the commit put the file back";
            EXPECT_EQ(dos::write(writer, "more"), -29) << "its next use fails";
        }
        int error = 0;
        dos::read(reader, 10, &error);
        EXPECT_EQ(error, 29) << "every handle on the file has the write fault";
        failing_fd = -1;
        host_dos_rollback();
        EXPECT_TRUE(as_before()) << "not torn";
        host_dos_close_all();
        EXPECT_TRUE(as_before());
    }
}

INSTANTIATE_TEST_SUITE_P(PutOutBy, DeferredFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.what); });

// A run on one file that fails while another file is written is that
// file's failure, not the other's.
TEST_F(HostGatherTest, AFailureBelongsToTheFileOfTheGatheredBytes) {
    write_host_file("A.DAT", pattern(9000, 'A'));
    FileCallsScope restore;
    host_file_calls.pwrite = failing_pwrite;
    const int a = dos::open("A.DAT", 2);
    const int b = dos::create("B.DAT");
    write_pieces(a, pattern(3 * PIECE, 'a'));
    fail_writes_to(a);
    EXPECT_EQ(dos::write(b, "b"), 1) << "the write to B puts A's bytes out, and goes on";
    EXPECT_EQ(dos::write(a, "a"), -29) << "A reports the lost bytes";
    EXPECT_EQ(dos::close(a), 29);
    EXPECT_EQ(dos::close(b), 0);
    failing_fd = -1;
}

}  // namespace
