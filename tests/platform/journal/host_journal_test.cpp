// The host keeps every data file whole: what changed since the last commit
// point is undone by a rollback (the FIO error report's) or, after a kill,
// by the next start; a commit makes it permanent.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <grp.h>
#include <functional>
#include <map>
#include <set>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "dos_requests.h"
#include "fio_fixture.h"
#include "harness/process_runner.h"
#include "platform/journal/dos_journal_format.h"
#include "platform/drive/host_dos.h"

namespace {

// A journal as the kit makes it for the file name is now, of the committed
// length, with these records; its stamp says the writes were not all
// told, so that it is put back as after a power loss, whatever the file
// holds.
std::string journal_for(const char* name, int64_t length, const std::vector<std::pair<int64_t, std::string>>& records,
                        uint64_t device_moved = 0) {
    struct stat info{};
    stat(name, &info);
    info.st_dev += device_moved;
    const uint64_t nonce = 0x5eed;
    static unsigned char header[DOS_STAMPED_RECORDS_AT];
    dos_journal_put_header(header, length,
                           {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino), nonce});
    static DosStamp stamp;
    dos_journal_stamp_start(stamp, length);
    stamp.flags = DOS_STAMP_CHANGED | DOS_STAMP_UNTOLD;
    dos_journal_put_stamp(header + DOS_JOURNAL_HEADER_SIZE, nonce, stamp);
    std::string bytes(reinterpret_cast<const char*>(header), sizeof header);
    for (const auto& [offset, data] : records) {
        std::memcpy(dos_journal_buffer + DOS_JOURNAL_RECORD_HEADER_SIZE, data.data(), data.size());
        dos_journal_put_record_header(nonce, offset, static_cast<uint32_t>(data.size()));
        bytes.append(reinterpret_cast<const char*>(dos_journal_buffer), DOS_JOURNAL_RECORD_HEADER_SIZE + data.size());
    }
    return bytes;
}

using HostJournalTest = FioTest;

std::string pattern(size_t length, char seed) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(seed + i % 61);
    return bytes;
}

std::set<std::string> directory_names() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

struct UndoCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // there before the change
    std::function<void()> arrange;                            // links and the like
    std::function<void()> change;
    std::string opened_next;                                  // what the next start opens
};
void PrintTo(const UndoCase& c, std::ostream* os) { *os << c.what; }

const std::string kBig = pattern(200000, 'a');
const std::string kSmall = pattern(10000, 'A');

const UndoCase kUndoCases[] = {
    {"NewFileWritten", {}, nullptr,
     [] { dos::write(dos::create("NEW.DAT"), "abc"); }, "NEW.DAT"},
    {"NewFileClosedUnwrittenThenWritten", {}, nullptr,
     [] {
         dos::close(dos::create("NEW.DAT"));
         dos::write(dos::open("NEW.DAT"), pattern(1000, '0'));
     },
     "NEW.DAT"},
    {"BytesOverwrittenGrownAndCut", {{"OLD.DAT", kBig}}, nullptr,
     [] {
         const int h = dos::open("OLD.DAT");
         dos::seek(h, 100);
         dos::write(h, std::string(10, '#'));
         dos::seek(h, 150000);
         dos::write(h, std::string(700, '#'));
         dos::seek(h, 300000);
         dos::write(h, "tail");
         dos::seek(h, 160000);
         dos::write(h, "");  // cuts the file here
     },
     "OLD.DAT"},
    {"CreatedOver", {{"OLD.DAT", kSmall}}, nullptr,
     [] { dos::write(dos::create("OLD.DAT"), "new"); }, "OLD.DAT"},
    {"CreatedOverTwice", {{"OLD.DAT", kSmall}}, nullptr,
     [] {
         dos::write(dos::create("OLD.DAT"), "one");
         dos::write(dos::create("OLD.DAT"), "two");
     },
     "OLD.DAT"},
    {"CreatedOverThroughALink", {{"T.DAT", kSmall}},
     [] { ASSERT_EQ(symlink("T.DAT", "L.DAT"), 0); },
     [] { dos::write(dos::create("L.DAT"), "new"); }, "L.DAT"},
    {"CreatedOverWithASecondName", {{"H.DAT", kSmall}},
     [] { ASSERT_EQ(link("H.DAT", "H2.DAT"), 0); },
     [] { dos::write(dos::create("H.DAT"), "new"); }, "H.DAT"},
};

class UndoTest : public FioTest, public ::testing::WithParamInterface<UndoCase> {
protected:
    void arrange() {
        const UndoCase& c = GetParam();
        for (const auto& [name, bytes] : c.files) write_host_file(name, bytes);
        if (c.arrange) c.arrange();
        names_before_ = directory_names();
    }

    void expect_as_before() {
        const UndoCase& c = GetParam();
        for (const auto& [name, bytes] : c.files) {
            EXPECT_EQ(read_host_file(name) == bytes, true) << name << " is not as before";
        }
        EXPECT_EQ(directory_names(), names_before_) << "files made or left beside the data files";
        struct stat info;
        if (lstat("L.DAT", &info) == 0) {
            EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link was replaced";
        }
        if (stat("H2.DAT", &info) == 0) {
            EXPECT_EQ(info.st_nlink, 2u) << "the second name lost its file";
        }
    }

private:
    std::set<std::string> names_before_;
};

TEST_P(UndoTest, RollbackPutsTheFilesBack) {
    arrange();
    GetParam().change();
    host_dos_rollback();
    expect_as_before();
}

TEST_P(UndoTest, TheNextStartAfterAKillPutsTheFilesBack) {
    arrange();
    dos::change_and_die(GetParam().change);
    dos::next_start_opens(GetParam().opened_next);
    expect_as_before();
}

INSTANTIATE_TEST_SUITE_P(Changes, UndoTest, ::testing::ValuesIn(kUndoCases),
                         [](const auto& info) { return std::string(info.param.what); });

// Closing a handle that wrote commits its file, and so does a commit point
// (a wait for a key) for the files still open: neither rollback nor a kill
// takes such a change back, and nothing of the host's stays beside them.
TEST_F(HostJournalTest, CommittedChangesStay) {
    write_host_file("OLD.DAT", kSmall);
    const std::string changed = "head" + kSmall.substr(4);
    // The created file is closed after its write; the handle on OLD.DAT stays
    // open with an uncommitted change after the commit point.
    const auto created_and_committed = [] {
        const int made = dos::create("NEW.DAT");
        dos::write(made, "made");
        dos::close(made);
        const int handle = dos::open("OLD.DAT");
        dos::write(handle, "head");
        host_dos_commit();
        dos::write(handle, "more");
    };
    created_and_committed();
    host_dos_rollback();
    EXPECT_EQ(read_host_file("NEW.DAT"), "made");
    EXPECT_EQ(read_host_file("OLD.DAT"), changed);
    host_dos_close_all();
    EXPECT_EQ(directory_names(), (std::set<std::string>{"NEW.DAT", "OLD.DAT"}));

    std::filesystem::remove("NEW.DAT");
    write_host_file("OLD.DAT", kSmall);
    dos::change_and_die(created_and_committed);
    dos::next_start_opens("OLD.DAT");
    EXPECT_EQ(read_host_file("NEW.DAT"), "made");
    EXPECT_EQ(read_host_file("OLD.DAT"), changed);
    host_dos_close_all();
    EXPECT_EQ(directory_names(), (std::set<std::string>{"NEW.DAT", "OLD.DAT"}));
}

// What a killed run leaves beside a file but never finished is not taken
// for a journal: a journal shorter than its header is thrown away, and one
// whose last record was cut short is read up to that record.
TEST_F(HostJournalTest, IncompleteJournalsPutBackOnlyWhatTheyHoldWhole) {
    // Made for D.DAT as it is when the journal is made.
    const auto journal = [](int64_t length, const std::vector<std::pair<int64_t, std::string>>& records,
                            size_t cut) {
        const std::string bytes = journal_for("D.DAT", length, records);
        return bytes.substr(0, bytes.size() - cut);
    };
    struct Case {
        const char* what;
        std::function<std::string()> journal;
        std::string after;
        bool journal_stays;
    };
    const std::string now = "XXXXXXXXXXXXXXX";
    const Case cases[] = {
        {"HeaderCut", [&] { return journal(10, {}, 0).substr(0, DOS_JOURNAL_HEADER_SIZE - 3); }, now, false},
        {"Empty", [] { return std::string(); }, now, false},
        // A first page that never reached the disk: the change never began.
        {"FirstPageLost",
         [&] {
             std::string bytes = journal(10, {{0, "0123"}}, 0);
             bytes.replace(0, std::min<size_t>(bytes.size(), 4096), std::min<size_t>(bytes.size(), 4096), '\0');
             return bytes;
         },
         now, false},
        // Fewer bytes than a header that do not begin one are not the kit's.
        {"ShortAndNotTheKits", [] { return std::string("operator's notes: keep!\n"); }, now, true},
        {"LastRecordCut", [&] { return journal(10, {{0, "0123"}, {6, "6789"}}, 1); }, "0123XXXXXX", false},
        {"Whole", [&] { return journal(10, {{0, "0123"}, {6, "6789"}}, 0); }, "0123XX6789", false},
        // The disk mounted again under another device number holds the
        // same files.
        {"DiskMountedAgain", [] { return journal_for("D.DAT", 10, {{0, "0123"}}, 7); }, "0123XXXXXX", false},
        // A journal with another start, or whose check fails, is none of
        // the kit's; one made for another file than the one there now is
        // not its: neither is acted on.
        {"NotTheKits", [] { return std::string("BRJC") + std::string(60, '\0'); }, now, true},
        {"CheckFails",
         [&] {
             std::string bytes = journal(10, {{0, "0123"}}, 0);
             bytes[5] ^= 1;
             return bytes;
         },
         now, true},
        {"AnotherFiles",
         [&] {
             write_host_file("E.DAT", "e");
             return journal_for("E.DAT", 0, {});
         },
         now, true},
    };
    for (const Case& c : cases) {
        host_dos_close_all();
        write_host_file("D.DAT", now);
        write_host_file("D.DAT+journal", c.journal());
        dos::next_start_opens("D.DAT");
        EXPECT_EQ(read_host_file("D.DAT"), c.after) << c.what;
        EXPECT_EQ(host_file_exists("D.DAT+journal"), c.journal_stays) << c.what;
        std::filesystem::remove("D.DAT+journal");
    }
}

// The host's own files can never be reached by a DOS name.
TEST_F(HostJournalTest, NamesOfTheHostsOwnFilesNameNoFile) {
    for (const char* name : {"D.DAT+journal", "D.DAT+part"}) write_host_file(name, "x");
    write_host_file("D.DAT", "data");
    for (const char* name : {"D.DAT+JOURNAL", "d.dat+part", "D.DAT+Part"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(dos::open(name, 0), -2);
        EXPECT_EQ(dos::create(name), -5);
        EXPECT_EQ(dos::remove(name), 2);
    }
}

// The next flush of OLD.DAT's data fails; every other flush succeeds.
bool data_flush_fails = false;

int failing_data_flush(int fd) {
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, target, sizeof target - 1);
    target[length > 0 ? length : 0] = '\0';
    const std::string name = target;
    if (data_flush_fails && name.size() >= 8 && name.compare(name.size() - 8, 8, "/OLD.DAT") == 0) {
        data_flush_fails = false;
        errno = EIO;
        return -1;
    }
    return host_system_file_calls.fsync(fd);
}

// A commit that fails is a write fault. At a close the change stays
// undoable, for the report that follows; at a commit point the change stays
// as the prompt shows it, and the file's next use fails.
TEST_F(HostJournalTest, FailedCommits) {
    FileCallsScope restore;
    host_file_calls.fsync = failing_data_flush;
    write_host_file("OLD.DAT", kSmall);
    int handle = dos::open("OLD.DAT");
    ASSERT_EQ(dos::write(handle, "new"), 3);
    data_flush_fails = true;
    EXPECT_EQ(dos::close(handle), 29);
    host_dos_rollback();
    EXPECT_TRUE(read_host_file("OLD.DAT") == kSmall) << "the change was not undone";

    handle = dos::open("OLD.DAT");
    ASSERT_EQ(dos::write(handle, "new"), 3);
    data_flush_fails = true;
    host_dos_commit();
    EXPECT_EQ(dos::write(handle, "more"), -29);
    EXPECT_EQ(dos::close(handle), 29);
    host_dos_rollback();
    EXPECT_TRUE(read_host_file("OLD.DAT") == "new" + kSmall.substr(3)) << "the change shown was undone";
    EXPECT_EQ(directory_names(), std::set<std::string>{"OLD.DAT"});
}

}  // namespace

namespace {

// A journal of the given committed length with one record, made for the
// file that name is now (nothing there: for no file).
std::string journal_of(int64_t length, int64_t offset, const std::string& data, const char* name = "D.DAT") {
    return journal_for(name, length, {{offset, data}});
}

// What the repair at a start leaves alone: nothing of the kit's own, or
// nothing it may change without writing outside the drive or waiting.
struct LeftAlone {
    const char* what;
    std::function<void(const std::string& outside)> arrange;
    std::vector<std::string> unchanged;  // names of the drive; "OUTSIDE": the file outside
    const char* opened;                  // the file the start opens
    const char* told = nullptr;          // the companion a diagnostic names, once
    std::vector<std::string> gone = {};  // what holds nothing and goes
};
void PrintTo(const LeftAlone& c, std::ostream* os) { *os << c.what; }

const std::string kKept = "the operator's own bytes\r\n";

const LeftAlone kLeftAlone[] = {
    {"JournalOfALinkOutOfTheDrive",
     [](const std::string& outside) {
         ASSERT_EQ(symlink(outside.c_str(), "ZZZ"), 0);
         write_file("ZZZ+journal", journal_of(0, 0, "", "ZZZ"));
     },
     {"OUTSIDE", "ZZZ+journal"}, "ZZZ", "ZZZ+journal"},
    {"JournalThatIsADirectory",
     [](const std::string&) {
         write_file("CONFIG.SYS", kKept);
         ASSERT_EQ(mkdir("CONFIG.SYS+journal", 0755), 0);
     },
     {"CONFIG.SYS"}, "CONFIG.SYS", "CONFIG.SYS+journal"},
    {"JournalThatIsAFifo",
     [](const std::string&) {
         write_file("D.DAT", kKept);
         ASSERT_EQ(mkfifo("D.DAT+journal", 0644), 0);
     },
     {"D.DAT"}, "D.DAT", "D.DAT+journal"},
    {"JournalBesideAFifo",
     [](const std::string&) {
         ASSERT_EQ(mkfifo("X.DAT", 0644), 0);
         write_file("X.DAT+journal", journal_of(4, 0, "abcd", "X.DAT"));
     },
     {"X.DAT+journal"}, "X.DAT", "X.DAT+journal"},
    {"LengthNoDosFileHas",
     [](const std::string&) {
         write_file("D.DAT", kKept);
         write_file("D.DAT+journal", journal_of(int64_t{1} << 40, 0, "x"));
     },
     {"D.DAT"}, "D.DAT", "D.DAT+journal"},
    {"RecordPastTheLength",
     [](const std::string&) {
         write_file("D.DAT", kKept);
         write_file("D.DAT+journal", journal_of(4, int64_t{1} << 30, "x"));
     },
     {}, "D.DAT"},
    // What lies beside a file the program never opens is not its to act on.
    {"CompanionOfAFileNotOpened",
     [](const std::string&) {
         write_file("NOTES.TXT", kKept);
         write_file("NOTES.TXT+journal", journal_of(0, 0, "", "NOTES.TXT"));
     },
     {"NOTES.TXT", "NOTES.TXT+journal"}, "OTHER.DAT"},
};

class RepairAtTheStart : public FioTest, public ::testing::WithParamInterface<LeftAlone> {};

TEST_P(RepairAtTheStart, LeavesAloneWhatIsNotTheKitsToChange) {
    const LeftAlone& c = GetParam();
    TempDir elsewhere;
    const std::string outside = elsewhere.file("outside.txt");
    write_file(outside, kKept);
    c.arrange(outside);
    std::map<std::string, std::string> before;
    for (const std::string& name : c.unchanged) {
        before[name] = name == "OUTSIDE" ? read_file(outside) : read_file(name);
    }
    // The start runs in a child that may not wait: a FIFO must not hold it.
    // It opens the file twice: what is left alone is told of once.
    const std::string told = elsewhere.file("stderr");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(5);
        const int error_output = ::open(told.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (error_output < 0 || dup2(error_output, STDERR_FILENO) < 0) _exit(3);
        dos::next_start_opens(c.opened);
        const int again = dos::open(c.opened, 0);
        if (again > 0) dos::close(again);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the start was held up";
    const std::string diagnostics = read_file(told);
    if (c.told == nullptr) {
        EXPECT_EQ(diagnostics, "");
    } else {
        // "PROGRAM: PATH/NAME: left as it is: REASON", once.
        const std::string naming = "/" + std::string(c.told) + ": left as it is: ";
        int named = 0;
        std::istringstream lines(diagnostics);
        for (std::string line; std::getline(lines, line);) {
            const size_t program_end = line.find(": ");
            const size_t at = line.find(naming);
            if (program_end != std::string::npos && at != std::string::npos && at > program_end &&
                line.size() > at + naming.size()) {
                ++named;
            }
        }
        EXPECT_EQ(named, 1) << diagnostics;
    }
    for (const std::string& name : c.unchanged) {
        EXPECT_EQ(name == "OUTSIDE" ? read_file(outside) : read_file(name), before[name]) << name;
    }
    struct stat kept;
    for (const std::string& name : c.gone) EXPECT_NE(access(name.c_str(), F_OK), 0) << name << " is left";
    if (lstat("CONFIG.SYS", &kept) == 0) {
        EXPECT_TRUE(S_ISREG(kept.st_mode)) << "CONFIG.SYS is no link now";
    }
    struct stat info;
    if (c.what == std::string("LengthNoDosFileHas") || c.what == std::string("RecordPastTheLength")) {
        ASSERT_EQ(stat("D.DAT", &info), 0);
        EXPECT_LT(info.st_size, 1 << 20) << "a length taken from the journal";
    }
}

INSTANTIATE_TEST_SUITE_P(Companions, RepairAtTheStart, ::testing::ValuesIn(kLeftAlone),
                         [](const auto& info) { return std::string(info.param.what); });

// A run of root's killed in a user's kit left its journal, root's own,
// beside the user's file: the user's next start puts the file back with
// it, and it goes. Another user's journal is left alone.
TEST_F(HostJournalTest, RootsJournalInAUsersKitPutsTheFileBack) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    constexpr uid_t kUser = 65534;
    write_file("D.DAT", "0123XXXXXX");
    write_file("D.DAT+journal", journal_for("D.DAT", 10, {{0, "abcd"}}));
    write_file("E.DAT", "0123XXXXXX");
    write_file("E.DAT+journal", journal_for("E.DAT", 10, {{0, "abcd"}}));
    ASSERT_EQ(chown(".", kUser, kUser), 0);
    ASSERT_EQ(chown("D.DAT", kUser, kUser), 0);
    ASSERT_EQ(chown("E.DAT", kUser, kUser), 0);
    ASSERT_EQ(chown("E.DAT+journal", 4242, 4242), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(kUser) != 0 || setuid(kUser) != 0) _exit(100);
        const int error_output = ::open("/dev/null", O_WRONLY);
        if (error_output < 0 || dup2(error_output, STDERR_FILENO) < 0) _exit(101);
        dos::next_start_opens("D.DAT");
        dos::next_start_opens("E.DAT");
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(read_file("D.DAT"), "abcdXXXXXX");
    EXPECT_NE(access("D.DAT+journal", F_OK), 0) << "root's journal is left";
    EXPECT_EQ(read_file("E.DAT"), "0123XXXXXX");
    EXPECT_EQ(access("E.DAT+journal", F_OK), 0);
}

// Names the host moved aside to free them (Windows: NAME~N-PROCESS) and a
// kill kept from going: those of the file opened, its companions and the
// lock file go at the next start; what only looks like one, or belongs to
// a file not opened, stays.
TEST_F(HostJournalTest, NamesMovedAsideGoAtTheNextStart) {
    write_file("D.DAT", kKept);
    const char* const gone[] = {"D.DAT~1-1464", "D.DAT+journal~2-1464", "D.DAT+part~3-7", "BREVANDOR+lock~4-1372"};
    const char* const kept[] = {"NOTES.TXT~1-1464", "D.DAT~1", "D.DAT~-1", "D.DAT~1-", "D.DAT~a-1", "D.DAT1-1"};
    for (const char* name : gone) write_file(name, "old");
    for (const char* name : kept) write_file(name, kKept);
    ASSERT_EQ(mkdir("D.DAT~5-1464", 0755), 0);
    dos::next_start_opens("D.DAT");
    for (const char* name : gone) EXPECT_NE(access(name, F_OK), 0) << name << " is left";
    for (const char* name : kept) EXPECT_EQ(read_file(name), kKept) << name;
    struct stat info;
    EXPECT_EQ(lstat("D.DAT~5-1464", &info), 0) << "a directory is not the host's";
    EXPECT_EQ(read_file("D.DAT"), kKept);
}

}  // namespace

namespace {

// The name operations and directory flushes a step makes, in their order.
std::vector<std::string> name_steps;
std::set<int> directory_fds;

std::string last_name(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}
bool is_lock(const char* path) { return last_name(path) == "BREVANDOR+lock"; }
int logged_open(const char* path, int flags, uint32_t permissions) {
    const int fd = host_system_file_calls.open(path, flags, permissions);
    if (fd >= 0 && (flags & HOST_OPEN_DIRECTORY) != 0) directory_fds.insert(fd);
    // A directory's lock file is no step of a change.
    if (fd >= 0 && (flags & HOST_OPEN_CREATE) != 0 && !is_lock(path)) name_steps.push_back("create " + last_name(path));
    return fd;
}
int logged_close(int fd) {
    directory_fds.erase(fd);
    return host_system_file_calls.close(fd);
}
int logged_fsync(int fd) {
    if (directory_fds.count(fd) != 0) {
        name_steps.push_back("flush directory");
    } else {
        char link[64];
        char target[4096];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t length = readlink(link, target, sizeof target - 1);
        target[length > 0 ? length : 0] = '\0';
        name_steps.push_back("flush " + last_name(target));
    }
    return host_system_file_calls.fsync(fd);
}
int logged_unlink(const char* path) {
    if (!is_lock(path)) name_steps.push_back("unlink " + last_name(path));
    return host_system_file_calls.unlink(path);
}
int logged_rename(const char* from, const char* to) {
    name_steps.push_back("rename " + last_name(from) + " " + last_name(to));
    return host_system_file_calls.rename(from, to);
}

void log_name_steps() {
    name_steps.clear();
    directory_fds.clear();
    host_file_calls.open = logged_open;
    host_file_calls.close = logged_close;
    host_file_calls.fsync = logged_fsync;
    host_file_calls.unlink = logged_unlink;
    host_file_calls.rename = logged_rename;
}

// True when the steps hold these, in this order, with nothing of these
// kinds between them.
::testing::AssertionResult in_order(const std::vector<std::string>& wanted) {
    std::string all;
    for (const std::string& step : name_steps) all += step + "; ";
    for (size_t start = 0; start + wanted.size() <= name_steps.size(); ++start) {
        if (std::equal(wanted.begin(), wanted.end(), name_steps.begin() + static_cast<long>(start))) {
            return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure() << "steps: " << all;
}

// A file system may put name operations on the device out of order: each
// one that a later step relies on is flushed before that step.
TEST_F(HostJournalTest, NameOperationsAreFlushedBeforeTheStepsThatRelyOnThem) {
    FileCallsScope restore;
    write_host_file("OLD.DAT", kSmall);
    log_name_steps();
    const int handle = dos::create("OLD.DAT");  // made beside the committed file, which stays
    ASSERT_GT(handle, 0);
    EXPECT_TRUE(in_order({"create OLD.DAT+part"}));
    ASSERT_GT(dos::write(handle, "new"), 0);
    ASSERT_EQ(dos::close(handle), 0);  // its data on the device before it takes the name
    EXPECT_TRUE(in_order({"flush OLD.DAT+part", "rename OLD.DAT+part OLD.DAT", "flush directory"}));
    EXPECT_EQ(read_host_file("OLD.DAT"), "new");

    log_name_steps();
    ASSERT_GT(dos::write(dos::create("NEW.DAT"), "half"), 0);
    host_dos_rollback();  // a new file undone: its name never appeared
    EXPECT_TRUE(in_order({"create NEW.DAT+part", "unlink NEW.DAT+part"}));
    EXPECT_FALSE(host_file_exists("NEW.DAT"));

    host_dos_close_all();
    write_host_file("HALF.DAT", "the operator's");
    write_host_file("HALF.DAT+part", "half-made");
    log_name_steps();
    dos::next_start_opens("HALF.DAT");  // a killed run's new file only goes
    EXPECT_TRUE(in_order({"unlink HALF.DAT+part"}));
    EXPECT_EQ(read_host_file("HALF.DAT"), "the operator's");
}

// The flush that puts a new file's name on the device waits for the next
// flush of a file open for writing in its directory, which takes it along;
// nothing of that file changes before it, and its close does not pass it.
TEST_F(HostJournalTest, ANewNameIsFlushedWithTheNextChangeBesideIt) {
    FileCallsScope restore;
    write_host_file("SYS.DAT", kSmall);
    for (const bool written : {true, false}) {
        const int other = dos::open("SYS.DAT");
        ASSERT_GT(other, 0);
        log_name_steps();
        const int made = dos::create("BACKUP.DAT");
        ASSERT_GT(dos::write(made, "copy"), 0);
        ASSERT_EQ(dos::close(made), 0);
        EXPECT_TRUE(in_order({"flush BACKUP.DAT+part", "rename BACKUP.DAT+part BACKUP.DAT"}));
        EXPECT_FALSE(in_order({"rename BACKUP.DAT+part BACKUP.DAT", "flush directory"})) << "not yet";
        if (written) {
            ASSERT_GT(dos::write(other, "x"), 0);
            EXPECT_TRUE(in_order({"rename BACKUP.DAT+part BACKUP.DAT", "create SYS.DAT+journal",
                                  "flush SYS.DAT+journal", "flush directory"}))
                << "one flush for the journal's name and the backup's";
        }
        ASSERT_EQ(dos::close(other), 0);
        if (!written) {
            EXPECT_TRUE(in_order({"rename BACKUP.DAT+part BACKUP.DAT", "flush directory"})) << "at the close";
        }
    }
}

}  // namespace
