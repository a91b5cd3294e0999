// The host's DOS file services answered directly, below FIO.
#include <cerrno>
#include <string>
#include <sys/stat.h>

#include "fio_fixture.h"
#include "platform/drive/dos_errors.h"
#include "platform/drive/dos_handles.h"
#include "platform/drive/host_dos.h"

namespace {

// Fills in the registers and calls host_dos_call itself, so these tests see DOS handles and DOS
// error codes rather than FIO slots and FIO answers. The fixture still supplies the empty
// directory and closes the handles left open.
class HostDosTest : public FioTest {
protected:
    static DosRequest request(uint8_t function, uint8_t al = 0) {
        DosRequest r{};
        // AH holds the function and AL its argument: 0x4B with al 0 becomes 0x4B00.
        r.ax = static_cast<uint16_t>(function << 8 | al);
        return r;
    }

    // Opens or creates a name; the DOS handle, or -(DOS error).
    static int call_named(uint8_t function, const char* name, uint8_t al = 2, uint16_t cx = 0) {
        // For an open, al is the access code: 0 to read, 1 to write, 2 for both. For a create, cx
        // holds the file attributes.
        DosRequest r = request(function, al);
        r.cx = cx;
        r.data = const_cast<char*>(name);
        const int error = host_dos_call(r);
        return error != 0 ? -error : r.ax;
    }

    static int write(uint16_t handle, const std::string& bytes) {
        DosRequest r = request(DOS_WRITE);
        r.bx = handle;
        // The count is 16 bits wide, so 65536 bytes would turn into 0, and a write of 0 changes
        // the file's length instead.
        r.cx = static_cast<uint16_t>(bytes.size());
        r.data = const_cast<char*>(bytes.data());
        const int error = host_dos_call(r);
        return error != 0 ? -error : r.ax;
    }

    static int seek(uint16_t handle, int32_t offset, uint8_t origin = 0) {
        DosRequest r = request(DOS_SEEK, origin);
        r.bx = handle;
        // The offset travels as CX:DX, high half first; -1 goes out as 0xFFFF in both. The new
        // position comes back as DX:AX.
        r.cx = static_cast<uint16_t>(static_cast<uint32_t>(offset) >> 16);
        r.dx = static_cast<uint16_t>(static_cast<uint32_t>(offset));
        const int error = host_dos_call(r);
        return error != 0 ? -error : static_cast<int>(static_cast<uint32_t>(r.dx) << 16 | r.ax);
    }

    // Returns the error code as it is, not negated as the helpers above do. Count and buffer stay
    // zero, so a read through it asks for no bytes.
    static int simple(uint8_t function, uint16_t handle, uint8_t al = 0) {
        DosRequest r = request(function, al);
        r.bx = handle;
        return host_dos_call(r);
    }
};

TEST_F(HostDosTest, HandlesStartAtFiveAndRunOutAfterThirtyTwo) {
    write_host_file("A.DAT", "keep");
    for (int i = 0; i < DOS_FILE_HANDLE_COUNT; ++i) {
        EXPECT_EQ(call_named(DOS_OPEN, "A.DAT"), DOS_FIRST_FILE_HANDLE + i);
    }
    EXPECT_EQ(call_named(DOS_OPEN, "A.DAT"), -4);
    // The free handle has to be found before the file is emptied; the other order would lose
    // "keep" and then fail.
    EXPECT_EQ(call_named(DOS_CREATE, "A.DAT"), -4);
    EXPECT_EQ(read_host_file("A.DAT"), "keep") << "a refused create cuts nothing";
    host_dos_close_all();
    EXPECT_EQ(simple(DOS_CLOSE, DOS_FIRST_FILE_HANDLE), 6) << "closed by close_all";
    EXPECT_EQ(call_named(DOS_OPEN, "A.DAT"), DOS_FIRST_FILE_HANDLE);
}

TEST_F(HostDosTest, WriteOfNothingSetsTheLengthToThePosition) {
    const int handle = call_named(DOS_CREATE, "LEN.DAT");
    ASSERT_GT(handle, 0);
    EXPECT_EQ(write(handle, "0123456789"), 10);
    EXPECT_EQ(seek(handle, 4), 4);
    EXPECT_EQ(write(handle, ""), 0);
    EXPECT_EQ(read_host_file("LEN.DAT"), "0123");
    // Position 6 lies two bytes behind the end of "0123", so this time the empty write lengthens
    // the file, with zero bytes in the gap.
    EXPECT_EQ(seek(handle, 6), 6);
    EXPECT_EQ(write(handle, ""), 0);
    // The length 6 is given because the text holds zero bytes; without it the string would end
    // after "0123".
    EXPECT_EQ(read_host_file("LEN.DAT"), std::string("0123\0\0", 6));
}

TEST_F(HostDosTest, RequestsThatDosRefuses) {
    write_host_file("A.DAT", "");
    mkdir("DIR", 0755);
    EXPECT_EQ(simple(0x4B, 0), 1) << "an unknown function";
    EXPECT_EQ(call_named(DOS_OPEN, "A.DAT", 3), -12) << "an unknown access code";
    const int handle = call_named(DOS_OPEN, "A.DAT");
    EXPECT_EQ(simple(DOS_SEEK, static_cast<uint16_t>(handle), 3), 1) << "an unknown origin";
    EXPECT_EQ(seek(static_cast<uint16_t>(handle), -1), -31) << "before the start";
    // With 32 handles from 5 on, the last is 36, so 40 can never be an open file.
    for (const uint8_t function : {DOS_CLOSE, DOS_READ, DOS_WRITE, DOS_SEEK}) {
        EXPECT_EQ(simple(function, 40), 6) << int(function);
    }
    const int write_only = call_named(DOS_OPEN, "A.DAT", 1);
    // A count of 0 succeeds even on a write-only handle; the request for one byte below is what
    // meets the access check.
    EXPECT_EQ(simple(DOS_READ, static_cast<uint16_t>(write_only)), 0) << "nothing asked";
    char byte = 0;
    DosRequest read_one = request(DOS_READ);
    read_one.bx = static_cast<uint16_t>(write_only);
    read_one.cx = 1;
    read_one.data = &byte;
    EXPECT_EQ(host_dos_call(read_one), 5) << "reading a handle opened for writing";
    EXPECT_EQ(call_named(DOS_OPEN, "DIR"), -5);
    // A POSIX host lets a directory be opened for reading, so this refusal cannot be left to the
    // host's open.
    EXPECT_EQ(call_named(DOS_OPEN, "DIR", 0), -5);
    EXPECT_EQ(call_named(DOS_DELETE, "DIR"), -5);
    EXPECT_EQ(call_named(DOS_OPEN, ""), -2);
    EXPECT_EQ(call_named(DOS_OPEN, "\\"), -2);
}

// Capitals are made by fio, above this layer; here the name reaches the disk in mixed case.
TEST_F(HostDosTest, NewFileTakesTheNameAsGiven) {
    ASSERT_GT(call_named(DOS_CREATE, "NewFile.Dat"), 0);
    EXPECT_TRUE(host_file_exists("NewFile.Dat"));
}

TEST_F(HostDosTest, ReadOnlyAttribute) {
    // Attribute 0x01 marks the new file read-only. That binds later opens, while the handle from
    // the create itself can still write.
    const int handle = call_named(DOS_CREATE, "RO.DAT", 0, 0x01);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(write(static_cast<uint16_t>(handle), "still writable"), 14);
    struct stat info;
    ASSERT_EQ(stat("RO.DAT", &info), 0);
    // 0222 covers the write bits of owner, group and others; none may be set.
    EXPECT_EQ(info.st_mode & 0222, 0u);
    EXPECT_GT(call_named(DOS_OPEN, "RO.DAT", 0), 0) << "reading is allowed";
    EXPECT_EQ(call_named(DOS_OPEN, "RO.DAT", 1), -5);
    EXPECT_EQ(call_named(DOS_CREATE, "X.DAT", 0, 0x10), -5) << "no directories by create";
}

// Host failures and the DOS error codes they become; what the table does not
// name is a general failure.
TEST(DosErrorTest, HostFailuresBecomeDosCodes) {
    struct Case {
        int error;
        DosActivity activity;
        int expected;
    };
    // One errno can give several codes, depending on the activity: EIO is 29 for a write, 30 for a
    // read and 31 for a name, and EROFS is 5 for a name but 19 for a write. A new row therefore
    // needs the activity that its caller passes.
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
