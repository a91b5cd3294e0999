// What a DOS drive holds and who may write it: only regular files are opened
// or created, a created file is writable by its owner whatever the umask,
// and a file this user may only read is opened for reading.
#include <cerrno>
#include <filesystem>
#include <fcntl.h>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/scratch.h"
#include "dos_requests.h"
#include "fio_fixture.h"

namespace {

using HostRefusalsTest = FioTest;

// Neither blocks nor reads a device: each answers 5, whatever the access.
TEST_F(HostRefusalsTest, NamesThatLeadToNoRegularFileAreRefused) {
    ASSERT_EQ(mkfifo("PIPE.DAT", 0666), 0);
    ASSERT_EQ(symlink("/dev/zero", "ZERO.DAT"), 0);
    ASSERT_EQ(symlink("PIPE.DAT", "TOPIPE.DAT"), 0);
    ASSERT_EQ(symlink("NOWHERE.DAT", "DANGLING.DAT"), 0);
    for (const char* name : {"PIPE.DAT", "ZERO.DAT", "TOPIPE.DAT", "DANGLING.DAT"}) {
        SCOPED_TRACE(name);
        for (const uint8_t access : {0, 1, 2}) EXPECT_EQ(dos::open(name, access), -5) << int(access);
        EXPECT_EQ(dos::create(name), -5);
    }
    struct stat info;
    ASSERT_EQ(lstat("NOWHERE.DAT", &info), -1) << "nothing was created through the link";
}

// A link is followed to a file inside the current directory or the drive
// root, or a directory below them; one that leads out is refused, and the
// file out there is never written.
TEST_F(HostRefusalsTest, LinksAreFollowedOnlyInsideTheDrive) {
    const std::string outside = make_scratch_directory("links-outside-");
    const std::string drive = make_scratch_directory("links-drive-");
    ASSERT_FALSE(outside.empty() || drive.empty());
    write_host_file(outside + "/FAR.DAT", "far");
    write_host_file(drive + "/ROOT.DAT", "root");
    write_host_file("HERE.DAT", "here");
    ASSERT_EQ(mkdir("SUB", 0755), 0);
    write_host_file("SUB/DOWN.DAT", "down");
    setenv("BREVANDOR_DRIVE", drive.c_str(), 1);
    const std::string here = directory + "/HERE.DAT";
    const struct { const char* name; std::string target; const char* bytes; } followed[] = {
        {"TOHERE.DAT", "HERE.DAT", "here"},
        {"TOSUB.DAT", "SUB/DOWN.DAT", "down"},
        {"ABSOLUTE.DAT", here, "here"},
        {"TOROOT.DAT", drive + "/ROOT.DAT", "root"},
        {"TWOHOPS.DAT", "TOHERE.DAT", "here"},
    };
    for (const auto& link : followed) {
        SCOPED_TRACE(link.name);
        ASSERT_EQ(symlink(link.target.c_str(), link.name), 0);
        const int handle = dos::open(link.name, 2);
        ASSERT_GT(handle, 4);
        EXPECT_EQ(dos::read(handle, 10), link.bytes);
        EXPECT_EQ(dos::close(handle), 0);
    }
    ASSERT_EQ(symlink((outside + "/FAR.DAT").c_str(), "FAR.DAT"), 0);
    ASSERT_EQ(symlink("FAR.DAT", "TOFAR.DAT"), 0);
    for (const char* name : {"FAR.DAT", "TOFAR.DAT"}) {
        SCOPED_TRACE(name);
        for (const uint8_t access : {0, 1, 2}) EXPECT_EQ(dos::open(name, access), -5) << int(access);
        EXPECT_EQ(dos::create(name), -5);
    }
    EXPECT_EQ(read_host_file(outside + "/FAR.DAT"), "far");
    unsetenv("BREVANDOR_DRIVE");
    std::filesystem::remove_all(outside);
    std::filesystem::remove_all(drive);
}

// A file with a second name, here or outside the drive, or a link to one:
// refused with 5 for every access and for a create over it, and neither
// name's file is changed. The same file with one name again opens.
TEST_F(HostRefusalsTest, FilesWithMoreThanOneNameAreRefused) {
    const std::string outside = make_scratch_directory("hard-links-outside-");
    ASSERT_FALSE(outside.empty());
    write_host_file(outside + "/SECRET.DAT", "secret");
    ASSERT_EQ(link((outside + "/SECRET.DAT").c_str(), "CONFIG.OLD"), 0);
    write_host_file("TWICE.DAT", "twice");
    ASSERT_EQ(link("TWICE.DAT", "AGAIN.DAT"), 0);
    ASSERT_EQ(symlink("TWICE.DAT", "TOTWICE.DAT"), 0);
    for (const char* name : {"CONFIG.OLD", "TWICE.DAT", "AGAIN.DAT", "TOTWICE.DAT"}) {
        SCOPED_TRACE(name);
        for (const uint8_t access : {0, 1, 2}) EXPECT_EQ(dos::open(name, access), -5) << int(access);
        EXPECT_EQ(dos::create(name), -5);
    }
    EXPECT_EQ(read_host_file(outside + "/SECRET.DAT"), "secret");
    EXPECT_EQ(read_host_file("TWICE.DAT"), "twice");
    ASSERT_EQ(unlink("AGAIN.DAT"), 0);
    const int handle = dos::open("TWICE.DAT", 2);
    ASSERT_GT(handle, 4);
    EXPECT_EQ(dos::close(handle), 0);
    std::filesystem::remove_all(outside);
}

TEST_F(HostRefusalsTest, CreatedFilesAreTheOwnersWhateverTheUmask) {
    for (const mode_t mask : {0277, 0222, 0077}) {
        SCOPED_TRACE(mask);
        const mode_t saved = umask(mask);
        const int plain = dos::create("PLAIN.DAT");
        const int locked = dos::create("LOCKED.DAT", 0x01);
        umask(saved);
        ASSERT_GT(plain, 0);
        ASSERT_GT(locked, 0);
        EXPECT_EQ(dos::write(plain, "abc"), 3);
        EXPECT_EQ(dos::write(locked, "abc"), 3);
        dos::close(plain);
        dos::close(locked);
        struct stat info;
        ASSERT_EQ(stat("PLAIN.DAT", &info), 0);
        EXPECT_EQ(info.st_mode & 0600, 0600u);
        EXPECT_EQ(info.st_mode & 0077 & mask, 0u) << "the umask still holds for the others";
        ASSERT_EQ(stat("LOCKED.DAT", &info), 0);
        EXPECT_EQ(info.st_mode & 0222, 0u) << "created read-only";
        EXPECT_EQ(info.st_mode & 0400, 0400u);
        const int again = dos::open("PLAIN.DAT", 2);
        EXPECT_GT(again, 0);
        dos::close(again);
        unlink("PLAIN.DAT");
        unlink("LOCKED.DAT");
    }
}

TEST_F(HostRefusalsTest, CreateOverAFileKeepsItsPermissions) {
    write_host_file("KEPT.DAT", "old");
    ASSERT_EQ(chmod("KEPT.DAT", 0640), 0);
    const mode_t saved = umask(0077);
    const int handle = dos::create("KEPT.DAT");
    umask(saved);
    dos::write(handle, "new");
    dos::close(handle);
    struct stat info;
    ASSERT_EQ(stat("KEPT.DAT", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(read_host_file("KEPT.DAT"), "new");
}

// A root-owned 0644 file, for an operator who is not root: not read-only for
// DOS, so it opens for reading and writing fails with 5; a file without any
// write bit stays read-only (its open fails with 5).
TEST_F(HostRefusalsTest, AFileThisUserMayOnlyReadOpensForReading) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    write_host_file("ROOTS.DAT", "driver");
    write_host_file("NOBITS.DAT", "locked");
    ASSERT_EQ(chmod("ROOTS.DAT", 0644), 0);
    ASSERT_EQ(chmod("NOBITS.DAT", 0444), 0);
    ASSERT_EQ(chmod(".", 0755), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const gid_t nobody_group = 65534;
        if (setgroups(0, nullptr) != 0 || setgid(nobody_group) != 0 || setuid(65534) != 0) _exit(100);
        int failures = 0;
        const int handle = dos::open("ROOTS.DAT", 2);
        if (handle <= 0) _exit(101);
        if (dos::read(handle, 6) != "driver") ++failures;
        if (dos::write(handle, "x") != -5) ++failures;
        if (dos::write(handle, "") != -5) ++failures;
        if (dos::close(handle) != 0) ++failures;
        if (dos::open("ROOTS.DAT", 1) != -5) ++failures;
        if (dos::open("NOBITS.DAT", 2) != -5) ++failures;
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_host_file("ROOTS.DAT"), "driver");
}

}  // namespace

namespace {

// DOS positions a file with 32 bits: a file of 4 GB or more is refused at
// its open, before a byte of it is read; one byte less is a file.
TEST_F(HostRefusalsTest, FilesOfFourGigabytesOrMoreAreRefused) {
    for (const char* name : {"HUGE.DAT", "LARGEST.DAT"}) {
        const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const off_t length = std::string(name) == "HUGE.DAT" ? (off_t{1} << 32) : (off_t{1} << 32) - 1;
        ASSERT_EQ(ftruncate(fd, length), 0) << "a sparse file";
        ::close(fd);
    }
    for (const uint8_t access : {0, 1, 2}) EXPECT_EQ(dos::open("HUGE.DAT", access), -5) << int(access);
    const int largest = dos::open("LARGEST.DAT", 0);
    EXPECT_GT(largest, 0);
    EXPECT_EQ(dos::seek(largest, 0, 2), -1L & 0xFFFFFFFFL) << "its end, in 32 bits";
}

// On a read-only file system a file opened for reading and writing is read,
// so that a run that needs no write there goes on; a write is refused.
int open_on_read_only_file_system(const char* path, int flags, uint32_t permissions) {
    if ((flags & (HOST_OPEN_WRITE | HOST_OPEN_CREATE)) != 0) {
        errno = EROFS;
        return -1;
    }
    return host_system_file_calls.open(path, flags, permissions);
}

TEST_F(HostRefusalsTest, ReadOnlyFileSystemOpensForReading) {
    write_host_file("ANSI.SYS", "driver");
    FileCallsScope restore;
    host_file_calls.open = open_on_read_only_file_system;
    const int handle = dos::open("ANSI.SYS", 2);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(dos::read(handle, 6), "driver");
    EXPECT_EQ(dos::write(handle, "x"), -5);
    EXPECT_EQ(dos::open("ANSI.SYS", 1), -5) << "opened for writing only";
    EXPECT_EQ(dos::create("NEW.DAT"), -5);
}

}  // namespace
