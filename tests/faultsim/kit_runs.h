// Whole termset runs on a scratch copy of a kit, for the tests that fail,
// kill, hold or cut the power under them: starting a build of termset with
// its keys, the kit's files and their states, a clean run recorded call by
// call, and the fixtures the tests share.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace kit_runs {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Running a program

struct Run {
    std::string output;
    int status = -1;  // exit status, or -1
    int signal = 0;
    bool timed_out = false;
};

// A program started with its keys written and its input closed.
struct Started {
    pid_t pid = -1;
    int output = -1;
    std::string output_so_far;
};

Started start(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
              const std::vector<std::string>& env, const std::string& input);

// Takes in what the program has written so far, waiting at most wait_ms.
// False once its output has ended.
bool read_output(Started& started, int wait_ms);

// Reads the output to its end and waits for the program, killing it after
// 20 seconds.
Run finish(Started& started);

Run run(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
        const std::vector<std::string>& env, const std::string& input);

// ---------------------------------------------------------------------------
// The files of a kit

struct Kit {
    std::map<std::string, std::string> drive;  // \CONFIG.SYS, \CONFIG.OLD, \ANSI.SYS
    std::map<std::string, std::string> data;   // SCRNDEF.DAT, CONFIGUR.DAT
    // Called on each of the two directories once its files are there: what
    // else lies there.
    std::function<void(const std::filesystem::path&)> plant;
};

// The three files termset changes; nullopt: missing.
struct State {
    std::optional<std::string> config_sys;
    std::optional<std::string> config_old;
    std::optional<std::string> configuration;
};

inline const char* const kFileNames[] = {"\\CONFIG.SYS", "\\CONFIG.OLD", "CONFIGUR.DAT"};

inline std::optional<std::string> State::*const kFiles[] = {&State::config_sys, &State::config_old,
                                                             &State::configuration};

std::optional<std::string> read_if_there(const fs::path& path);
void write_bytes(const fs::path& path, const std::string& bytes);
// Bytes as a quoted C string.
std::string quoted(const std::string& bytes);
// A file's length, and its bytes when it is short; "missing".
std::string describe(const std::optional<std::string>& file);
// Where two files of the same length differ.
std::string difference(const std::optional<std::string>& a, const std::optional<std::string>& b);

// A scratch copy of the kit: a data directory (the current one) and a
// drive root.
class Scratch {
public:
    Scratch(const fs::path& base, const Kit& kit) : data_(base / "data"), drive_(base / "drive") {
        fs::remove_all(base);
        fs::create_directories(data_);
        fs::create_directories(drive_);
        for (const auto& [name, bytes] : kit.drive) write_bytes(drive_ / name, bytes);
        for (const auto& [name, bytes] : kit.data) write_bytes(data_ / name, bytes);
        if (kit.plant) {
            kit.plant(drive_);
            kit.plant(data_);
        }
    }

    State state() const {
        return {read_if_there(drive_ / "CONFIG.SYS"), read_if_there(drive_ / "CONFIG.OLD"),
                read_if_there(data_ / "CONFIGUR.DAT")};
    }

    // Names in either directory that are none of the kit's files.
    std::vector<std::string> strangers() const {
        std::vector<std::string> found;
        const char* const known[] = {"CONFIG.SYS", "CONFIG.OLD", "ANSI.SYS", "SCRNDEF.DAT", "CONFIGUR.DAT"};
        for (const fs::path& dir : {drive_, data_}) {
            for (const auto& entry : fs::directory_iterator(dir)) {
                const std::string name = entry.path().filename().string();
                if (std::find(std::begin(known), std::end(known), name) == std::end(known)) {
                    found.push_back(name);
                }
            }
        }
        return found;
    }

    // Passed to every program started in the kit from now on.
    void pass_to_every_run(const std::string& variable) { env_.push_back(variable); }

    Run termset(const std::string& keys, const std::vector<std::string>& extra_env = {}) const {
        Started started = start_termset(TERMSET_FAULTSIM_PATH, keys, extra_env);
        return finish(started);
    }

    // A run of this build of termset that goes on while the test does.
    Started start_termset(const char* program, const std::string& keys,
                          const std::vector<std::string>& extra_env = {}) const {
        std::vector<std::string> env = {"BREVANDOR_DRIVE=" + drive_.string()};
        env.insert(env.end(), env_.begin(), env_.end());
        env.insert(env.end(), extra_env.begin(), extra_env.end());
        return start(program, {}, data_.string(), env, keys);
    }

    const fs::path& data() const { return data_; }
    const fs::path& drive() const { return drive_; }

    // Under wine the locks of a killed process are let go by wine's server
    // a moment after the process is gone (as POSIX record locks of the
    // server's, which a Linux lock query sees): the next start waits for
    // that, as a next start on Windows, which comes later, never sees them.
    void wait_for_the_dead_runs_locks() const {
        for (const fs::path& dir : {data_, drive_}) {
            const int fd = open((dir / "BREVANDOR+lock").c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            for (int waited = 0; waited < 10000; waited += 5) {
                struct flock query = {};
                query.l_type = F_WRLCK;
                query.l_whence = SEEK_SET;
                if (fcntl(fd, F_GETLK, &query) != 0 || query.l_type == F_UNLCK) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            close(fd);
        }
    }

    // What the next start of a program finds after a kill.
    Run next_start(const std::vector<std::string>& extra_env = {}) const {
        wait_for_the_dead_runs_locks();
        std::vector<std::string> env = {"BREVANDOR_DRIVE=" + drive_.string()};
        env.insert(env.end(), env_.begin(), env_.end());
        env.insert(env.end(), extra_env.begin(), extra_env.end());
        return run(NEXT_START_PATH, {"\\CONFIG.SYS", "\\CONFIG.OLD", "CONFIGUR.DAT"}, data_.string(), env, "");
    }

private:
    fs::path data_;
    fs::path drive_;
    std::vector<std::string> env_;
};

// ---------------------------------------------------------------------------
// The clean run

struct Call {
    std::string name;    // the table entry
    std::string detail;  // "create", "written" or ""
    int commit_of = -1;  // j: made by the commit before key j was awaited
    int keys_read = 0;   // keys read before the call
};

struct Recording {
    Run run;
    std::vector<Call> calls;
    std::vector<State> states;        // states[j]: after the first j keys
    std::vector<size_t> shown;        // shown[j]: console bytes out when key j was awaited
    State before;
    // What each call did to the files, one line each (the fault layer's
    // BREVANDOR_FAULT_RECORD), and the scratch directories it names.
    std::vector<std::string> effects;
    fs::path data;
    fs::path drive;
};

Recording record(const fs::path& base, const Kit& kit, const std::string& keys,
                 const char* program = TERMSET_FAULTSIM_PATH);

// Where the output ends with the FIO error report on one of the kit's
// files, or npos.
size_t report_at_end(const std::string& output);
size_t common_prefix(const std::string& a, const std::string& b);

// Every call, or every step-th: FAULTSIM_CALL_STEP in the environment, or
// as the build sets it, takes a sample of a slower build's calls (the
// sanitizer build's, the Windows build's under wine).
long call_step();

// Calls each(scratch, i) for every i below count, on up to most threads at
// once, each with a scratch directory of its own below base.
void on_workers(const fs::path& base, size_t count, unsigned most,
                const std::function<void(const fs::path& scratch, size_t i)>& each);

// After a case: one clean run repairs everything, leaving \CONFIG.SYS and
// \CONFIG.OLD as the clean run did, CONFIGUR.DAT as at one of its prompts
// and nothing of the host's own beside them.
void expect_repaired_by_the_next_run(const Scratch& scratch, const Recording& clean, std::ostringstream& problems);

// ---------------------------------------------------------------------------
// The fixtures

struct Fixture {
    const char* name;
    Kit kit;
    std::string keys;
};

// The catalog of the fixtures, and its number of entries.
std::string catalog_file();
int catalog_entries();

// Nothing on the drive: \CONFIG.SYS and CONFIGUR.DAT are created, then a
// terminal is chosen.
Fixture empty_drive();
// An incomplete \CONFIG.SYS with an older backup: both are rewritten, the
// addition over the end-of-file mark and the bytes after it.
Fixture incomplete_config_sys();
// Complete files: one selection, then a second.
Fixture two_selections();
// A new kit: the catalog and a complete \CONFIG.SYS, no CONFIGUR.DAT; two
// selections.
Fixture new_kit();

// A fixture's clean run, recorded in a scratch directory of the test's own
// (below base, which the test removes when it is done).
struct RecordedFixture {
    fs::path base;
    Recording clean;
};
RecordedFixture record_fixture(const std::string& test, const Fixture& f);
// Calls each(scratch, call) for every call of the clean run (or every
// step-th: call_step()) at which a case kills a run, on four workers.
void on_every_call(const RecordedFixture& fixture,
                   const std::function<void(const fs::path& scratch, size_t call)>& each);

}  // namespace kit_runs
