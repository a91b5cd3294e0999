// Failures of the CONFIG.SYS check and of the creation of CONFIGUR.DAT that
// must neither pass for success nor leave a file changed: a read fault in
// either pass over \CONFIG.SYS, a create whose re-open is refused, and a
// backup that cannot be committed.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/system/file_calls.h"
#include "scripted_host.h"
#include "termset/config_sys.h"
#include "termset/configuration_file.h"
#include "termset/state.h"

namespace {

// Longer than a block of the check, so that the backup reads the file again
// where the check has let go of its first block.
std::string incomplete_text() {
    std::string text = "BUFFERS=20\r\nDOS=HIGH\r\nSHELL=C:\\COMMAND.COM /P\r\nLASTDRIVE=Z\r\n";
    while (text.size() <= CONFIG_BLOCK_SIZE) text += "REM the operator's own settings\r\n";
    return text;
}
const std::string kIncomplete = incomplete_text();
const std::string kOlderBackup = "BUFFERS=10\r\n\x1a";

const std::string kChecking =
    "\r\nChecking for \\ANSI.SYS\r\n"
    "Checking for \\CONFIG.SYS\r\n"
    "\\CONFIG.SYS found. Checking for completeness\r\n";
const std::string kAdding = "\\CONFIG.SYS is missing information. Adding.\r\n";

std::string report(int fio_error, const std::string& file) {
    return "\r\n\r\nFIO ERROR #" + std::to_string(fio_error) + " while accessing file " + file + "\r\n\r\n";
}

template <typename Step>
int status_of(Step step) {
    try {
        step();
    } catch (const ProgramEnded& ended) {
        return ended.status;
    }
    return -1;
}

struct CheckFailure {
    const char* what;
    DosFault fault;
    std::string armed_by_open_of;
    std::string console;  // after \CONFIG.SYS was found
};

void PrintTo(const CheckFailure& c, std::ostream* os) { *os << c.what; }

class CheckerFailure : public ScriptedHost, public ::testing::WithParamInterface<CheckFailure> {};

// The report names the file, the run ends with 2, and both files are as
// before: \CONFIG.OLD too, though it was being written when the read failed.
TEST_P(CheckerFailure, IsReportedAndChangesNothing) {
    const CheckFailure& c = GetParam();
    write_file("ANSI.SYS", "driver");
    write_file("CONFIG.SYS", kIncomplete);
    write_file("CONFIG.OLD", kOlderBackup);
    keys("k");
    plant(c.fault, c.armed_by_open_of);

    EXPECT_EQ(status_of(check_config_sys), 2);
    EXPECT_EQ(console(), kChecking + c.console);
    EXPECT_EQ(read_file("CONFIG.SYS"), kIncomplete);
    EXPECT_EQ(read_file("CONFIG.OLD"), kOlderBackup);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, CheckerFailure,
    ::testing::Values(
        CheckFailure{"ReadFaultWhileScanning", {DOS_READ, "\\CONFIG.SYS", "", 0, 30}, "",
                     report(5, "\\CONFIG.SYS")},
        CheckFailure{"ReadFaultWhileBackingUp", {DOS_READ, "\\CONFIG.SYS", "", 0, 30}, "\\CONFIG.OLD",
                     kAdding + report(5, "\\CONFIG.SYS")},
        CheckFailure{"BackupReopenRefused", {DOS_OPEN, "\\CONFIG.OLD", "", 0, 5}, "",
                     kAdding + report(8, "\\CONFIG.OLD")}),
    [](const auto& info) { return std::string(info.param.what); });

class ConfigurationCreation : public ScriptedHost {};

TEST_F(ConfigurationCreation, AFailedReopenLeavesNoFile) {
    catalog_missing = true;
    keys("k");
    plant({DOS_OPEN, "CONFIGUR.DAT", "", 0, 5});
    EXPECT_EQ(status_of(create_configuration_file), 2);
    EXPECT_EQ(console(), report(8, "CONFIGUR.DAT"));
    EXPECT_FALSE(file_exists("CONFIGUR.DAT"));
}

// The flush of \CONFIG.OLD's data fails; every other flush succeeds.
int failing_backup_flush(int fd) {
    char link[64];
    char target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, target, sizeof target - 1);
    const std::string name(target, length > 0 ? static_cast<size_t>(length) : 0);
    if (name.find("/CONFIG.OLD") != std::string::npos) {
        errno = EIO;
        return -1;
    }
    return host_system_file_calls.fsync(fd);
}

class BackupCommit : public ScriptedHost {
protected:
    void TearDown() override {
        host_file_calls = host_system_file_calls;
        ScriptedHost::TearDown();
    }
};

// \CONFIG.SYS is not changed on the strength of a backup that may not be on
// the disk.
TEST_F(BackupCommit, AFailedFlushOfTheBackupStopsTheCheck) {
    write_file("ANSI.SYS", "driver");
    write_file("CONFIG.SYS", kIncomplete);
    write_file("CONFIG.OLD", kOlderBackup);
    keys("k");
    host_file_calls.fsync = failing_backup_flush;

    EXPECT_EQ(status_of(check_config_sys), 2);
    EXPECT_EQ(console(), kChecking + kAdding + report(11, "\\CONFIG.OLD"));
    EXPECT_EQ(read_file("CONFIG.SYS"), kIncomplete);
    EXPECT_EQ(read_file("CONFIG.OLD"), kOlderBackup);
}

}  // namespace
