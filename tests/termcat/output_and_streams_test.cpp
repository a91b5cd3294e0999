// Where termcat build may write, and what it leaves: a link is followed,
// anything but a writable regular file with one name is refused with the
// old file untouched and nothing left beside it; the replaced file keeps
// its mode and owner. "-" is a standard stream for every command, and
// pipes are read to their end. A configuration file is not taken for a
// catalog, nor the other way round.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "e2e_termset/kit_files.h"
#include "harness/process_runner.h"
#include "tool_run.h"

namespace {

// The two contents differ, so reading a target back tells whether it was left alone or replaced.
const std::string kOld = kit::catalog({"Old One"});
const std::string kNewCatalog = kit::catalog({"IBM Pc", "Wyse 50"});

// The set includes "." and "..", so expected sets must list them too. A directory that cannot be
// opened gives an empty set.
std::set<std::string> names_in(const std::string& directory) {
    std::set<std::string> names;
    DIR* d = opendir(directory.c_str());
    while (const dirent* entry = d != nullptr ? readdir(d) : nullptr) names.insert(entry->d_name);
    if (d != nullptr) closedir(d);
    return names;
}

// The text that builds kNewCatalog, from termcat itself.
std::string new_text() {
    // build gets its input from dump, so these tests also depend on dump writing text that build
    // turns back into the same bytes.
    TempDir dir;
    write_file(dir.file("SCRNDEF.DAT"), kNewCatalog);
    return run_termcat({"dump", "SCRNDEF.DAT"}, "", dir.path()).out;
}

// An empty message means that build must say nothing at all. root_only marks the cases whose
// set-up makes a device node or gives a file to another owner, which an ordinary user may not do.
struct TargetCase {
    const char* name;
    bool root_only;
    // Makes the target OUT in dir (and whatever else it needs).
    std::function<void(const TempDir& dir)> arrange;
    int status;
    std::string message;  // after "termcat: OUT: "
    // What the target and its neighbours hold afterwards.
    std::function<void(const TempDir& dir)> verify;
};
void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

// lstat looks at the link itself; stat would follow it and never report a link.
bool is_link(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}
// The result holds the file type as well as the permissions, so callers mask it with 07777 to
// compare permissions alone. A path that cannot be examined gives 0, which matches none of the
// type tests.
mode_t mode_of(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

// Each case arranges OUT, names the status and message expected from build, and then looks at what
// is left. A refusal has to leave the target as the kind of file it was, with its old bytes if it
// had any.
const TargetCase kTargets[] = {
    {"NewFile", false, [](const TempDir&) {}, 0, "",
     [](const TempDir& d) { EXPECT_EQ(read_file(d.file("OUT")), kNewCatalog); }},
    {"RegularFile", false, [](const TempDir& d) { write_file(d.file("OUT"), kOld); }, 0, "",
     [](const TempDir& d) { EXPECT_EQ(read_file(d.file("OUT")), kNewCatalog); }},
    {"LinkToRegular", false,
     [](const TempDir& d) {
         // The real file gets a directory of its own because the test body only compares the names
         // beside the link. Anything left next to the link's target would show up in this
         // directory's listing.
         mkdir(d.file("shared").c_str(), 0755);
         write_file(d.file("shared/SCRNDEF.DAT"), kOld);
         // A relative target is resolved from the directory that holds the link, so this leads to
         // the file written just above.
         symlink("shared/SCRNDEF.DAT", d.file("OUT").c_str());
     },
     0, "",
     [](const TempDir& d) {
         EXPECT_TRUE(is_link(d.file("OUT"))) << "the link stays";
         EXPECT_EQ(read_file(d.file("shared/SCRNDEF.DAT")), kNewCatalog);
         EXPECT_EQ(names_in(d.file("shared")), (std::set<std::string>{".", "..", "SCRNDEF.DAT"}));
     }},
    {"DanglingLink", false, [](const TempDir& d) { symlink("nowhere.dat", d.file("OUT").c_str()); }, 1,
     "a symbolic link to a file that does not exist; give the file's own name",
     [](const TempDir& d) {
         EXPECT_TRUE(is_link(d.file("OUT")));
         // A plain write through the link would have created nowhere.dat; its absence shows that
         // build stopped before that.
         EXPECT_EQ(access(d.file("nowhere.dat").c_str(), F_OK), -1);
     }},
    {"Fifo", false, [](const TempDir& d) { mkfifo(d.file("OUT").c_str(), 0644); }, 1,
     "a FIFO, not a regular file: give a file name, or - for standard output",
     [](const TempDir& d) { EXPECT_TRUE(S_ISFIFO(mode_of(d.file("OUT")))); }},
    // A null device of the test's own, never the machine's /dev/null.
    {"NullDevice", true, [](const TempDir& d) { mknod(d.file("OUT").c_str(), S_IFCHR | 0666, makedev(1, 3)); },
     1, "a character device, not a regular file: give a file name, or - for standard output",
     [](const TempDir& d) { EXPECT_TRUE(S_ISCHR(mode_of(d.file("OUT")))); }},
    {"Directory", false, [](const TempDir& d) { mkdir(d.file("OUT").c_str(), 0755); }, 1,
     "a directory, not a regular file: give a file name, or - for standard output",
     [](const TempDir& d) { EXPECT_TRUE(S_ISDIR(mode_of(d.file("OUT")))); }},
    {"ReadOnly", false,
     [](const TempDir& d) {
         write_file(d.file("OUT"), kOld);
         // The permission bits alone do not stop root from writing, nor anyone from renaming a new
         // file over this one, so the refusal has to come from looking at the mode.
         chmod(d.file("OUT").c_str(), 0444);
     },
     1, "read-only (mode 0444): not replaced",
     [](const TempDir& d) {
         EXPECT_EQ(read_file(d.file("OUT")), kOld);
         EXPECT_EQ(mode_of(d.file("OUT")) & 07777, 0444u);
     }},
    {"TwoHardLinks", false,
     [](const TempDir& d) {
         write_file(d.file("OUT"), kOld);
         // OUT and OTHER are now two names of one file, which raises its link count to 2.
         link(d.file("OUT").c_str(), d.file("OTHER").c_str());
     },
     1,
     "has 2 hard links; replacing it would leave the other names with the old bytes: "
     "build into another name with -o and copy that over it",
     [](const TempDir& d) {
         EXPECT_EQ(read_file(d.file("OUT")), kOld);
         // Both names must still show the old bytes, so the file was neither rewritten in place
         // nor parted from its second name.
         EXPECT_EQ(read_file(d.file("OTHER")), kOld);
     }},
    {"ModeAndOwnerKept", true,
     [](const TempDir& d) {
         write_file(d.file("OUT"), kOld);
         // A new file made by root would normally belong to root, so the foreign owner 65534 shows
         // whether build carried the ownership over.
         chown(d.file("OUT").c_str(), 65534, 65534);
         chmod(d.file("OUT").c_str(), 0640);
     },
     0, "",
     [](const TempDir& d) {
         struct stat info;
         // ASSERT_EQ returns from this lambda only, which is enough to keep the checks below from
         // reading an unfilled struct.
         ASSERT_EQ(stat(d.file("OUT").c_str(), &info), 0);
         EXPECT_EQ(info.st_mode & 07777, 0640u);
         EXPECT_EQ(info.st_uid, 65534u);
         EXPECT_EQ(info.st_gid, 65534u);
         EXPECT_EQ(read_file(d.file("OUT")), kNewCatalog);
     }},
};

class BuildTarget : public ::testing::TestWithParam<TargetCase> {};

// The order matters: the text and the target are in place before the directory is listed, so any
// name that appears later comes from build.
TEST_P(BuildTarget, IsReplacedOrRefusedWhole) {
    const TargetCase& c = GetParam();
    if (c.root_only && geteuid() != 0) GTEST_SKIP() << "needs root";
    TempDir dir;
    write_file(dir.file("text"), new_text());
    c.arrange(dir);
    std::set<std::string> before = names_in(dir.path());
    // A new target adds OUT to the directory. In the other cases the name is already there and the
    // insert changes nothing, so one expectation serves all of them.
    before.insert("OUT");

    const ToolRun run = run_termcat({"build", "text", "-o", "OUT"}, "", dir.path());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.message.empty() ? "" : "termcat: OUT: " + c.message + "\n");
    // This holds for refusals as well as successes: a temporary file that was not removed would be
    // an extra name.
    EXPECT_EQ(names_in(dir.path()), before) << "a file left beside the target";
    c.verify(dir);
}

INSTANTIATE_TEST_SUITE_P(Targets, BuildTarget, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

// The runs on the named file set the expected output, and the same bytes through a pipe must give
// the same. The dump read from the pipe is then fed to build, so the round trip never touches a
// file.
TEST(StandardStreams, EveryCommandReadsAndWritesThem) {
    TempDir dir;
    write_file(dir.file("SCRNDEF.DAT"), kNewCatalog);
    const ToolRun listed = run_termcat({"list", "SCRNDEF.DAT"}, "", dir.path());
    const ToolRun dumped = run_termcat({"dump", "SCRNDEF.DAT"}, "", dir.path());
    const Input pipe = Input::pipe;

    EXPECT_EQ(run_termcat({"list", "-"}, kNewCatalog, "", pipe).out, listed.out);
    const ToolRun dump = run_termcat({"dump", "-"}, kNewCatalog, "", pipe);
    EXPECT_EQ(dump.status, 0) << dump.err;
    EXPECT_EQ(dump.out, dumped.out);
    // Two entries named "A" force a finding, which shows that messages say "standard input" where
    // a file's name would stand.
    const ToolRun check = run_termcat({"check", "-"}, kit::catalog({"A", "A"}), "", pipe);
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.err, "termcat: standard input: entry 2: name \"A\" is also the name of entry 1\n");
    // The round trip through pipes alone.
    const ToolRun built = run_termcat({"build", "-", "-o", "-"}, dump.out, "", pipe);
    EXPECT_EQ(built.status, 0) << built.err;
    // A plain comparison keeps a failure from printing two binary catalogs, as EXPECT_EQ would.
    EXPECT_TRUE(built.out == kNewCatalog) << "build - -o - differs from the catalog";
    const ToolRun consoles = run_termcat({"consoles", "-"}, kit::configuration(kit::zero_record()), "", pipe);
    EXPECT_EQ(consoles.status, 0) << consoles.err;
    // rfind with position 0 can match only at the very start, so this checks how the output
    // begins.
    EXPECT_EQ(consoles.out.rfind(" 0  UNDEFINED\n", 0), 0u);
}

TEST(StandardStreams, PipesAndFifosAreReadToTheirEnd) {
    const std::string expected = run_termcat({"list", "-"}, kNewCatalog).out;
    // /dev/stdin is the pipe itself.
    EXPECT_EQ(run_termcat({"list", "/dev/stdin"}, kNewCatalog, "", Input::pipe).out, expected);

    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    // The writer comes after termcat has begun to wait for it.
    const pid_t writer = fork();
    // Opening a FIFO for writing waits until a reader has it open, so the child cannot write too
    // early. The pause of 100,000 microseconds, a tenth of a second, gives termcat time to be the
    // one that waits first.
    if (writer == 0) {
        usleep(100 * 1000);
        const int fd = open(dir.file("fifo").c_str(), O_WRONLY);
        const bool all = fd >= 0 && write(fd, kNewCatalog.data(), kNewCatalog.size()) ==
                                        static_cast<ssize_t>(kNewCatalog.size());
        // _exit keeps the child from going on with the test and from flushing the stdio buffers it
        // inherited from the parent.
        _exit(all ? 0 : 1);
    }
    ASSERT_GT(writer, 0);
    const ToolRun fifo = run_termcat({"list", "fifo"}, "", dir.path());
    int status = 0;
    // The writer is collected here, so it does not stay behind as a zombie.
    waitpid(writer, &status, 0);
    EXPECT_EQ(fifo.status, 0) << fifo.err;
    EXPECT_EQ(fifo.out, expected);
}

// The file is always written as FILE.DAT, so args must use that name. The message is the part
// after "termcat: FILE.DAT: ".
struct KindCase {
    const char* name;
    std::vector<std::string> args;
    std::string file;
    std::string message;
};
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class WrongKind : public ::testing::TestWithParam<KindCase> {};

// Empty standard output means the kind of file is settled before the first line is printed.
TEST_P(WrongKind, IsRefusedWithWhatTheFileIs) {
    const KindCase& c = GetParam();
    TempDir dir;
    write_file(dir.file("FILE.DAT"), c.file);
    const ToolRun run = run_termcat(c.args, "", dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "termcat: FILE.DAT: " + c.message + "\n");
}

const std::string kConfiguration = kit::configuration(kit::zero_record());
// Four cases share this wording. Its counts describe the file that kit::configuration builds and
// have to change along with it.
const std::string kConfigurationIs = "a console configuration file (32 consoles, 65 records), not a terminal catalog";

// In the last case the same file is given twice. It is the right kind for consoles itself, so the
// refusal is about the --catalog argument.
INSTANTIATE_TEST_SUITE_P(
    Files, WrongKind,
    ::testing::Values(
        KindCase{"CatalogAsConsoles", {"consoles", "FILE.DAT"}, kit::catalog({"IBM Pc", "Wyse 50"}),
                 "a terminal catalog (2 entries, version \"01.00\"), not a console configuration file"},
        KindCase{"ConfigurationAsCatalogToCheck", {"check", "FILE.DAT"}, kConfiguration, kConfigurationIs},
        KindCase{"ConfigurationAsCatalogToList", {"list", "FILE.DAT"}, kConfiguration, kConfigurationIs},
        KindCase{"ConfigurationAsCatalogToDump", {"dump", "FILE.DAT"}, kConfiguration, kConfigurationIs},
        KindCase{"ConfigurationAsCatalogToCompare",
                 {"consoles", "FILE.DAT", "--catalog", "FILE.DAT"},
                 kConfiguration,
                 kConfigurationIs}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// A catalog is binary: build refuses to write it to a terminal, which its
// bytes would drive (through a pipe, above, the bytes go as before).
TEST(StandardStreams, BuildRefusesToWriteACatalogToATerminal) {
    TempDir dir;
    write_file(dir.file("TEXT"), new_text());
    RunOptions options;
    options.program = TERMCAT_PATH;
    options.args = {"build", "TEXT", "-o", "-"};
    options.cwd = dir.path();
    // The refusal depends on standard output being a terminal, so the program runs on a
    // pseudo-terminal.
    options.pty = true;
    PtySession session(options);
    const RunResult result = session.wait(10000);
    EXPECT_EQ(result.exit_status, 1);
    // The first 16 bytes of the catalog are enough to show that writing had begun; the error text
    // may appear in this output, the catalog may not.
    EXPECT_EQ(result.output.find(kNewCatalog.substr(0, 16)), std::string::npos) << "catalog bytes on the terminal";
}
