// The host's DOS file services answered directly, below FIO.
#include <cerrno>
#include <functional>
#include <ostream>
#include <string>
#include <sys/stat.h>

#include "dos_requests.h"
#include "fio_fixture.h"
#include "platform/drive/dos_errors.h"
#include "platform/drive/dos_handles.h"
#include "platform/drive/host_dos.h"

namespace {

using HostDosTest = FioTest;

// Each open takes its own handle although the file is the same, and the loop leaves them all open
// so that the table is full for the requests after it. The refusal is DOS error 4, too many open
// files.
TEST_F(HostDosTest, HandlesStartAtFiveAndRunOutAfterThirtyTwo) {
    write_host_file("A.DAT", "keep");
    for (int i = 0; i < DOS_FILE_HANDLE_COUNT; ++i) {
        EXPECT_EQ(dos::open("A.DAT"), DOS_FIRST_FILE_HANDLE + i);
    }
    EXPECT_EQ(dos::open("A.DAT"), -4);
    // Create would empty an existing file, so the lack of a handle has to be found before the file
    // is touched.
    EXPECT_EQ(dos::create("A.DAT"), -4);
    EXPECT_EQ(read_host_file("A.DAT"), "keep") << "a refused create cuts nothing";
    host_dos_close_all();
    EXPECT_EQ(dos::close(DOS_FIRST_FILE_HANDLE), 6) << "closed by close_all";
    // The numbers are handed out from the start again once close_all has freed them.
    EXPECT_EQ(dos::open("A.DAT"), DOS_FIRST_FILE_HANDLE);
}

// The whole of a file as a DOS program reads it by its name.
std::string read_by_name(const std::string& name) {
    // This opens a second handle, so a caller can look at a file it still holds open for writing.
    // A failed open comes back as text, which puts the DOS error into the failure message.
    const int handle = dos::open(name, 0);
    if (handle < 0) return "(error " + std::to_string(-handle) + ")";
    // Only the first 512 bytes are fetched; a longer file would come back cut.
    const std::string bytes = dos::read(handle, 512);
    dos::close(handle);
    return bytes;
}

TEST_F(HostDosTest, WriteOfNothingSetsTheLengthToThePosition) {
    const int handle = dos::create("LEN.DAT");
    ASSERT_GT(handle, 0);
    EXPECT_EQ(dos::write(handle, "0123456789"), 10);
    EXPECT_EQ(dos::seek(handle, 4), 4);
    EXPECT_EQ(dos::write(handle, ""), 0);
    EXPECT_EQ(read_by_name("LEN.DAT"), "0123");
    // The position may go past the end, here to 6 in a file of 4 bytes, and the empty write then
    // fills the gap with two zero bytes.
    EXPECT_EQ(dos::seek(handle, 6), 6);
    EXPECT_EQ(dos::write(handle, ""), 0);
    // The explicit length is needed because a plain literal would end at the first zero byte. The
    // lower-case name must find the same file.
    EXPECT_EQ(read_by_name("len.dat"), std::string("0123\0\0", 6));
    ASSERT_EQ(dos::close(handle), 0);
    EXPECT_EQ(read_host_file("LEN.DAT"), std::string("0123\0\0", 6));
}

// Requests that DOS refuses, each with the DOS error it gets. The drive
// holds A.DAT (empty) and the directory DIR.
struct Refusal {
    const char* name;
    // Kept as a function because the table is built before any test runs; the files it names exist
    // only once the test body has made them.
    std::function<int()> request;  // the DOS error, 0 for none
    int error;
};
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

// A request's DOS error from a helper that answers -error or a count.
int error_of(long answer) { return answer < 0 ? static_cast<int>(-answer) : 0; }

// The error starts at 0 and is set only by a failed read, so 0 means success.
int read_error(int handle, uint16_t count) {
    int error = 0;
    dos::read(handle, count, &error);
    return error;
}

// Past the last handle: counting 32 from 5, as the first test's name has it, ends at 36.
constexpr int kNoHandle = 40;

// A seek fails when its target is negative: from position 0, offset -1 gives -1, and from the end
// of an empty file -(1 << 20) does the same. One row expects 0: reading no bytes succeeds even on
// a handle opened for writing, where reading one byte gets error 5.
const Refusal kRefusals[] = {
    {"UnknownFunction", [] { return dos::call(0x4B, 0, 0); }, 1},
    {"UnknownAccessCode", [] { return error_of(dos::open("A.DAT", 3)); }, 12},
    {"UnknownOrigin", [] { return dos::call(DOS_SEEK, 3, static_cast<uint16_t>(dos::open("A.DAT"))); }, 1},
    {"SeekBeforeTheStart", [] { return error_of(dos::seek(dos::open("A.DAT"), -1, 1)); }, 31},
    {"SeekBeforeTheStartFromTheEnd", [] { return error_of(dos::seek(dos::open("A.DAT"), -(1 << 20), 2)); }, 31},
    {"CloseWithoutAFile", [] { return dos::close(kNoHandle); }, 6},
    {"ReadWithoutAFile", [] { return read_error(kNoHandle, 1); }, 6},
    {"WriteWithoutAFile", [] { return error_of(dos::write(kNoHandle, "x")); }, 6},
    {"SeekWithoutAFile", [] { return error_of(dos::seek(kNoHandle, 0)); }, 6},
    {"ReadOfNothingWhenOpenedForWriting", [] { return read_error(dos::open("A.DAT", 1), 0); }, 0},
    {"ReadWhenOpenedForWriting", [] { return read_error(dos::open("A.DAT", 1), 1); }, 5},
    {"OpenADirectory", [] { return error_of(dos::open("DIR")); }, 5},
    {"OpenADirectoryToRead", [] { return error_of(dos::open("DIR", 0)); }, 5},
    {"DeleteADirectory", [] { return dos::remove("DIR"); }, 5},
    {"OpenNoName", [] { return error_of(dos::open("")); }, 2},
    {"OpenTheRoot", [] { return error_of(dos::open("\\")); }, 2},
};

// FioTest is already a test fixture, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class RequestsThatDosRefuses : public FioTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RequestsThatDosRefuses, GetTheirDosError) {
    write_host_file("A.DAT", "");
    mkdir("DIR", 0755);
    EXPECT_EQ(GetParam().request(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Requests, RequestsThatDosRefuses, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostDosTest, NewFileTakesTheNameAsGiven) {
    const int handle = dos::create("NewFile.Dat");
    ASSERT_GT(handle, 0);
    ASSERT_EQ(dos::close(handle), 0);
    host_dos_commit();
    EXPECT_TRUE(host_file_exists("NewFile.Dat"));
}

// The attribute binds later opens, not the handle that created the file: that one still writes its
// 14 bytes, while a second open for writing already gets error 5.
TEST_F(HostDosTest, ReadOnlyAttribute) {
    const int handle = dos::create("RO.DAT", 0x01);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(dos::write(handle, "still writable"), 14);
    EXPECT_EQ(dos::open("RO.DAT", 1), -5) << "while it is made";
    ASSERT_EQ(dos::close(handle), 0);
    struct stat info;
    ASSERT_EQ(stat("RO.DAT", &info), 0);
    // 0222 covers the write bits of owner, group and others, and none may be left after the close.
    EXPECT_EQ(info.st_mode & 0222, 0u);
    EXPECT_GT(dos::open("RO.DAT", 0), 0) << "reading is allowed";
    EXPECT_EQ(dos::open("RO.DAT", 1), -5);
    EXPECT_EQ(dos::create("X.DAT", 0x10), -5) << "no directories by create";
}

// Host failures and the DOS error codes they become; what the table does not
// name is a general failure.
TEST(DosErrorTest, HostFailuresBecomeDosCodes) {
    struct Case {
        int error;
        DosActivity activity;
        int expected;
    };
    // The same errno can give different codes by activity: EIO is 29 on a write, 30 on a read and
    // 31 otherwise, and ENOENT is 2 for a name but 3 for a path.
    const Case cases[] = {
        {ENOENT, DosActivity::NAME, 2},      {ENOENT, DosActivity::PATH, 3},
        {ENOTDIR, DosActivity::NAME, 3},     {ENAMETOOLONG, DosActivity::NAME, 3},
        {EMFILE, DosActivity::NAME, 4},      {ENFILE, DosActivity::NAME, 4},
        {EACCES, DosActivity::NAME, 5},      {EISDIR, DosActivity::NAME, 5},
        {EROFS, DosActivity::NAME, 5},       {EROFS, DosActivity::WRITE, 19},
        {EBADF, DosActivity::OTHER, 6},      {ENOMEM, DosActivity::NAME, 8},
        {EIO, DosActivity::WRITE, 29},       {EIO, DosActivity::READ, 30},
        {EIO, DosActivity::NAME, 31},        {ELOOP, DosActivity::NAME, 31},
        {EINVAL, DosActivity::OTHER, 31},    {ETXTBSY, DosActivity::NAME, 31},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dos_error_from_errno(c.error, c.activity), c.expected) << "errno " << c.error;
    }
}

}  // namespace
