// FIO on the host file system: DOS names, DOS errors and a full disk as a
// Linux directory tree shows them.
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "dos_seam.h"
#include "fio/fio_slots.h"
#include "fio_fixture.h"
#include "platform/drive/dos_handles.h"
#include "platform/drive/host_dos.h"

namespace {

using HostFilesTest = FioTest;

// Two layers of codes are checked: the DOS request answers 3, seen through the seam, and FIO turns
// it into 9. The seam must hold exactly one call, so the failed open is not tried again.
TEST_F(HostFilesTest, MissingDirectoryIsPathNotFound) {
    DosSeam seam;
    Name name("NODIR\\FILE.DAT");
    FioHandle handle = 0;
    EXPECT_EQ(fio(FIO_OPEN, name.text, 0, &handle), 9);
    ASSERT_EQ(seam.calls.size(), 1u);
    EXPECT_EQ(seam.calls[0].result, 3);
    EXPECT_EQ(fio(FIO_CREATE, name.text, 1, &handle), 9);
    EXPECT_EQ(fio(FIO_DELETE, name.text), 9);

    // The host reports a plain file in the middle of a path differently from a missing directory,
    // yet FIO must answer the same 9.
    write_host_file("PLAIN", "");
    Name through_file("PLAIN\\FILE.DAT");
    EXPECT_EQ(fio(FIO_OPEN, through_file.text, 0, &handle), 9) << "a file used as a directory";
}

// No write permission bit is the read-only attribute, for root as well.
TEST_F(HostFilesTest, ReadOnlyFileCannotBeOpenedCutOrDeleted) {
    write_host_file("LOCKED.DAT", "keep");
    ASSERT_EQ(chmod("LOCKED.DAT", 0444), 0);
    DosSeam seam;
    Name name("LOCKED.DAT");
    FioHandle handle = 0;
    // FIO answers a refused open with 11 but a refused create or delete with 8, though the DOS
    // error behind the open is 5.
    EXPECT_EQ(fio(FIO_OPEN, name.text, 0, &handle), 11);
    EXPECT_EQ(seam.calls.back().result, 5);
    EXPECT_EQ(fio(FIO_CREATE, name.text, 1, &handle), 8);
    EXPECT_EQ(fio(FIO_DELETE, name.text), 8);
    // The create must be refused before it cuts the file, so the old content has to survive.
    EXPECT_EQ(read_host_file("LOCKED.DAT"), "keep");
    // Slot 0 is still free, so the refused open and create have not used up a slot.
    EXPECT_EQ(fio_free_slot(), 0);
}

// Each host file holds its own name, so the bytes read tell which of several candidates was
// opened.
TEST_F(HostFilesTest, NamesMatchHostEntriesWhateverTheirCase) {
    struct Case {
        std::vector<std::string> host_files;  // each holds its own name as content
        const char* dos_name;
        const char* expected;
    };
    // In the third case the request is in lower case, yet DATA.DAT is expected and not data.dat.
    // In the fourth, Data.dat wins because an upper-case D sorts before a lower-case d.
    const Case cases[] = {
        {{"scrndef.dat"}, "SCRNDEF.DAT", "scrndef.dat"},
        {{"ScrnDef.Dat"}, "scrndef.dat", "ScrnDef.Dat"},
        {{"data.dat", "DATA.DAT", "Data.dat"}, "data.dat", "DATA.DAT"},  // exact match wins
        {{"data.dat", "Data.dat", "dAta.dat"}, "DATA.DAT", "Data.dat"},  // else lowest bytes
        {{"sub/", "sub/conf.dat"}, "SUB\\CONF.DAT", "sub/conf.dat"},
        {{"Sub/", "Sub/Deep/", "Sub/Deep/x.dat"}, "\\SUB\\DEEP\\X.DAT", "Sub/Deep/x.dat"},
    };
    for (const Case& c : cases) {
        // A fresh directory for each case; the fixture removes the last one.
        TearDown();
        SetUp();
        // A trailing slash marks a directory; a directory must be listed before the files inside
        // it.
        for (const std::string& file : c.host_files) {
            if (file.back() == '/') {
                mkdir(file.c_str(), 0755);
            } else {
                write_host_file(file, file);
            }
        }
        Name name(c.dos_name);
        FioHandle handle = -1;
        ASSERT_EQ(fio(FIO_OPEN, name.text, 0, &handle), 0) << c.dos_name;
        // The zeroed buffer is longer than any expected name, so the bytes read end in a zero and
        // compare as a string.
        char record[32] = {};
        const int length = static_cast<int>(std::string(c.expected).size());
        EXPECT_EQ(fio(FIO_READ, record, 0, length, handle), 0);
        EXPECT_STREQ(record, c.expected) << c.dos_name;
    }
}

TEST_F(HostFilesTest, CreateOverALowerCaseFileReusesIt) {
    write_host_file("config.sys", "old");
    fio(FIO_CLOSE, create("\\CONFIG.SYS"));
    host_dos_commit();
    EXPECT_EQ(read_host_file("config.sys"), "");
    EXPECT_FALSE(host_file_exists("CONFIG.SYS"));
}

// The variable is changed between requests in one process, and each new value must take effect on
// the next name.
TEST_F(HostFilesTest, LeadingBackslashNamesTheDriveRoot) {
    mkdir("drive", 0755);
    setenv("BREVANDOR_DRIVE", (directory + "/drive").c_str(), 1);
    fio(FIO_CLOSE, create("\\CONFIG.SYS"));
    fio(FIO_CLOSE, create("SCRNDEF.DAT"));
    host_dos_commit();
    EXPECT_TRUE(host_file_exists("drive/CONFIG.SYS"));
    EXPECT_FALSE(host_file_exists("CONFIG.SYS"));
    EXPECT_TRUE(host_file_exists("SCRNDEF.DAT")) << "names without backslash stay here";

    setenv("BREVANDOR_DRIVE", "", 1);
    fio(FIO_CLOSE, create("\\ANSI.SYS"));
    host_dos_commit();
    EXPECT_TRUE(host_file_exists("ANSI.SYS")) << "an empty drive is the current directory";

    // A drive directory that does not exist gives the same 9 as any missing directory.
    setenv("BREVANDOR_DRIVE", (directory + "/nodrive").c_str(), 1);
    Name name("\\CONFIG.SYS");
    FioHandle handle = -1;
    EXPECT_EQ(fio(FIO_OPEN, name.text, 0, &handle), 9);
}

// A file-size limit stands in for a full disk: the write reports what it
// managed, and FIO_WRITE turns that into error 5.
TEST_F(HostFilesTest, FullDiskWritesWhatFitsAndFailsTheRecord) {
    // Created before the fork, so the child inherits the open file and the parent can read the
    // result afterwards. The limit is set in the child because it could not be raised again for
    // the tests that follow.
    const FioHandle handle = create("FULL.DAT");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal would kill the child at the limit; ignored, the write returns an
        // error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        char record[628];
        for (int i = 0; i < 628; ++i) record[i] = static_cast<char>('a' + i % 26);
        // Record 0 fills bytes 0 to 627. Record 1 starts at 628 and only 372 of its bytes fit
        // below 1000. Record 2 would start at 1256, where nothing fits.
        const int first = fio(FIO_WRITE, record, 0, 628, handle);
        const int second = fio(FIO_WRITE, record, 1, 628, handle);
        const int third = fio(FIO_WRITE, record, 2, 628, handle);
        fio(FIO_CLOSE, handle);
        _exit(first * 100 + second * 10 + third);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 55) << "first 0, then 5 and 5";
    const std::string bytes = read_host_file("FULL.DAT");
    ASSERT_EQ(bytes.size(), 1000u);
    // The last byte of the file is byte 371 of the second record, an 'h'.
    EXPECT_EQ(bytes[999], static_cast<char>('a' + (999 - 628) % 26));
}

TEST_F(HostFilesTest, DataFilesKeepOffTheConsoleDescriptors) {
    write_host_file("A.DAT", "abc");
    const int saved = dup(STDIN_FILENO);
    // With descriptor 0 free, a plain host open would return it, as the lowest free number is
    // handed out first. The checks wait until standard input is restored, so a failure cannot
    // leave it closed.
    close(STDIN_FILENO);
    const FioHandle handle = open("A.DAT");
    const int fd = dos_handle_fd(fio_slots[handle].dos_handle);
    const bool stdin_stayed_closed = fcntl(STDIN_FILENO, F_GETFD) == -1;
    dup2(saved, STDIN_FILENO);
    close(saved);
    EXPECT_TRUE(stdin_stayed_closed);
    EXPECT_GT(fd, STDERR_FILENO);
    // The descriptor must also not pass to programs started with exec.
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
}

TEST_F(HostFilesTest, PrintAppendsToThePrinterFile) {
    char text[] = "line\r\n";
    EXPECT_EQ(fio(FIO_PRINT, text, 6), 6) << "no printer: invalid handle";
    setenv("BREVANDOR_PRINTER", (directory + "/printer.out").c_str(), 1);
    EXPECT_EQ(fio(FIO_PRINT, text, 6), 0);
    // The second print sends only 4 of the 6 bytes and must land after the first, not over it.
    EXPECT_EQ(fio(FIO_PRINT, text, 4), 0);
    EXPECT_EQ(read_host_file("printer.out"), "line\r\nline");
}

}  // namespace
