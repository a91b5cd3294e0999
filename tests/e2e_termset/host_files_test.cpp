// The files of the drive as an operator's machine has them: a restrictive
// umask, a \CONFIG.SYS that is no regular file, and files that only root
// may write.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "kit_files.h"
#include "kit_run.h"
#include "kit_screen.h"

namespace kit {
namespace {

const std::string kVersion = "01.00";
const std::vector<std::string> kNames = {"Wyse 50", "IBM Pc", "ADDS Viewpoint"};

// Runs the build through a shell that sets the umask first.
RunResult run_with_umask(const Kit& kit, const std::string& mask, const std::string& keys) {
    RunOptions options = kit.options(Build::pc);
    options.args = {"-c", "umask " + mask + " && exec \"$0\"", options.program};
    options.program = "/bin/sh";
    options.input = keys;
    return run_program(options);
}

// Every file the runs create stays writable by its owner: the next runs
// can change them again.
TEST(RestrictiveUmask, CreatedFilesStayWritable) {
    for (const std::string mask : {"0277", "0222"}) {
        SCOPED_TRACE(mask);
        Kit kit;
        kit.remove_root("ANSI.SYS");
        kit.remove_root("CONFIG.SYS");
        kit.put("SCRNDEF.DAT", catalog(kNames));

        RunResult result = run_with_umask(kit, mask, "ab3\rQ\r");
        EXPECT_EQ(result.output.find("FIO ERROR"), std::string::npos) << result.output;
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(kit.get_root("CONFIG.SYS"), "FILES=25\r\n\x1a");

        // An incomplete \CONFIG.SYS: \CONFIG.OLD is created and \CONFIG.SYS
        // and CONFIGUR.DAT written again.
        kit.put_root("CONFIG.SYS", "BUFFERS=10\r\n");
        result = run_with_umask(kit, mask, "ab1\rQ\r");
        EXPECT_EQ(result.output.find("FIO ERROR"), std::string::npos) << result.output;
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(kit.get_root("CONFIG.OLD"), "BUFFERS=10\r\n\x1a");
        EXPECT_EQ(kit.get_root("CONFIG.SYS"), "BUFFERS=10\r\nFILES=25\r\n\x1a");
        EXPECT_TRUE(same_bytes(configuration(record(catalog(kNames), 1)), kit.get("CONFIGUR.DAT")));
    }
}

// A drive holds only files and directories: a \CONFIG.SYS that leads to a
// device or is a FIFO is refused (DOS error 5, FIO error 11) at once,
// instead of being read without end or waited for.
TEST(ConfigSysThatIsNoFile, IsRefused) {
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "FIFO" : "link to /dev/zero");
        Kit kit;
        kit.remove_root("CONFIG.SYS");
        const std::string drive = kit.options(Build::pc).env[0].second;
        const std::string name = drive + "/CONFIG.SYS";
        ASSERT_EQ(fifo ? mkfifo(name.c_str(), 0666) : symlink("/dev/zero", name.c_str()), 0);
        RunTweaks tweaks;
        tweaks.timeout_ms = 5000;
        const RunResult result = kit.run(Build::pc, "kQ\r", tweaks);
        EXPECT_TRUE(same_bytes(checking_ansi(true) + fio_error(11, "\\CONFIG.SYS"), result.output));
        EXPECT_EQ(result.exit_status, 2);
    }
}

// \ANSI.SYS and SCRNDEF.DAT belong to root (mode 0644) and the operator is
// another user: DOS would not call them read-only, so they are opened for
// reading and the run goes on.
TEST(FilesOnlyRootMayWrite, AreReadByAnOperator) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    Kit kit;
    kit.put("SCRNDEF.DAT", catalog(kNames));
    RunOptions options = kit.options(Build::pc);
    const std::string drive = options.env[0].second;
    ASSERT_EQ(chmod(options.cwd.c_str(), 0777), 0);
    ASSERT_EQ(chmod(drive.c_str(), 0755), 0);
    // The build tree may lie where that user cannot reach (a checkout in a
    // private directory): the operator runs a copy from the kit directory.
    const std::string program = options.cwd + "/termset";
    std::filesystem::copy_file(options.program, program);
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    options.args = {"65534", program};
    options.program = AS_USER_EXEC_PATH;
    options.input = "Q\r";
    const RunResult result = run_program(options);
    EXPECT_TRUE(same_bytes(quiet_check() + screen(&kVersion, page(kNames, 1, 3), "IBM Pc") + "Q\r",
                           result.output));
    EXPECT_EQ(result.exit_status, 0);
}


// A drive root on a read-only file system, in a mount namespace of the
// test's own: a run that needs to write nothing there goes on, and one that
// must write there reports the file whose write failed.
RunResult run_with_read_only_root(const Kit& kit, const std::string& keys, const std::string& drive) {
    RunOptions options = kit.options(Build::pc);
    const std::string program = options.program;
    options.program = "/usr/bin/unshare";
    options.args = {"--mount", "--propagation", "private", "/bin/sh", "-c",
                    "set -e; stage=$(mktemp -d); cp -a \"$1\"/. \"$stage\"/; mount -t tmpfs tmpfs \"$1\"; "
                    "cp -a \"$stage\"/. \"$1\"/; rm -rf \"$stage\"; mount -o remount,ro \"$1\"; exec \"$2\"",
                    "sh", drive, program};
    options.input = keys;
    return run_program(options);
}

bool can_mount_privately() {
    return geteuid() == 0 && std::system("unshare --mount --propagation private true 2>/dev/null") == 0;
}

TEST(ReadOnlyDriveRoot, ACompleteConfigSysNeedsNoWrite) {
    if (!can_mount_privately()) GTEST_SKIP() << "needs root and a mount namespace of its own";
    Kit kit;
    kit.put("SCRNDEF.DAT", catalog({"Alpha", "Beta"}));
    kit.put("CONFIGUR.DAT", configuration(zero_record()));
    const RunResult result = run_with_read_only_root(kit, "2\rQ\r", kit.options(Build::pc).env[0].second);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output.find("FIO ERROR"), std::string::npos) << result.output;
    EXPECT_EQ(record(kit.get("CONFIGUR.DAT"), 1).substr(0, 4), "Beta");
}

// What a killed run left beside \CONFIG.SYS cannot go from a read-only
// root: it is left for a start that may write, and the run goes on.
TEST(ReadOnlyDriveRoot, ALeftoverJournalIsLeftAndTheRunGoesOn) {
    if (!can_mount_privately()) GTEST_SKIP() << "needs root and a mount namespace of its own";
    Kit kit;
    kit.put("SCRNDEF.DAT", catalog({"Alpha", "Beta"}));
    kit.put("CONFIGUR.DAT", configuration(zero_record()));
    kit.put_root("CONFIG.SYS+journal", std::string(4096, '\0'));
    const RunResult result = run_with_read_only_root(kit, "2\rQ\r", kit.options(Build::pc).env[0].second);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output.find("FIO ERROR"), std::string::npos) << result.output;
    EXPECT_EQ(record(kit.get("CONFIGUR.DAT"), 1).substr(0, 4), "Beta");
}

TEST(ReadOnlyDriveRoot, AnIncompleteConfigSysReportsTheBackup) {
    if (!can_mount_privately()) GTEST_SKIP() << "needs root and a mount namespace of its own";
    Kit kit;
    kit.put_root("CONFIG.SYS", "FILES=10\r\n");
    kit.put("CONFIGUR.DAT", configuration(zero_record()));
    const RunResult result = run_with_read_only_root(kit, "k", kit.options(Build::pc).env[0].second);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_NE(result.output.find("while accessing file \\CONFIG.OLD"), std::string::npos) << result.output;
    EXPECT_EQ(kit.get_root("CONFIG.SYS"), "FILES=10\r\n");
}

}  // namespace
}  // namespace kit
