// Fault simulation of whole termset runs. A clean run of each fixture is
// recorded first: every host file call it makes, and the state of the three
// files at each key the operator typed. Then the run is repeated once for
// every call and every error that call can meet, the call failing with it,
// and once more for every call with the process killed before it. After
// each case:
//   - a failure is reported with status 2 and "FIO ERROR #n while accessing
//     file X" (a run that ends 0 or 1 must be the clean run, which only a
//     failed close of a file that was never written may leave alone);
//   - every file is as the operator last saw it at a prompt, or as at the
//     next prompt (after a kill: as the next start of a program finds it);
//     when a write of that prompt's commit failed, a reported failure may
//     also leave a file as the commit before (it is put back, not torn);
//   - a clean run of termset afterwards succeeds, leaves \CONFIG.SYS and
//     \CONFIG.OLD as the clean run did and CONFIGUR.DAT as at one of its
//     prompts, and nothing of the host's own beside them.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "harness/child_process.h"
#include "kit_files.h"

extern char** environ;

namespace {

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
              const std::vector<std::string>& env, const std::string& input) {
    Started started;
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return started;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<std::string> argv_text = launch_words(program, args);
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "BREVANDOR_", 10) != 0) env_text.emplace_back(*e);
    }
    env_text.insert(env_text.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);

    const int spawned = posix_spawn(&started.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (spawned != 0) {
        close(in[1]);
        close(out[0]);
        started.pid = -1;
        return started;
    }
    // The keys fit in the pipe: written at once, then the end of input.
    signal(SIGPIPE, SIG_IGN);
    if (!input.empty()) (void)!write(in[1], input.data(), input.size());
    close(in[1]);
    started.output = out[0];
    return started;
}

// Takes in what the program has written so far, waiting at most wait_ms.
// False once its output has ended.
bool read_output(Started& started, int wait_ms) {
    pollfd watch = {started.output, POLLIN, 0};
    if (poll(&watch, 1, wait_ms) <= 0) return true;
    char buffer[4096];
    const ssize_t n = read(started.output, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) return true;
    if (n <= 0) return false;
    started.output_so_far.append(buffer, static_cast<size_t>(n));
    return true;
}

// Reads the output to its end and waits for the program, killing it after
// 20 seconds.
Run finish(Started& started) {
    Run result;
    if (started.pid < 0) return result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timed_out = true;
            kill(started.pid, SIGKILL);
            break;
        }
        if (!read_output(started, static_cast<int>(left.count()))) break;
    }
    close(started.output);
    result.output = started.output_so_far;
    int status = 0;
    while (waitpid(started.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

Run run(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
        const std::vector<std::string>& env, const std::string& input) {
    Started started = start(program, args, cwd, env, input);
    return finish(started);
}

// ---------------------------------------------------------------------------
// The files of a kit

struct Kit {
    std::map<std::string, std::string> drive;  // \CONFIG.SYS, \CONFIG.OLD, \ANSI.SYS
    std::map<std::string, std::string> data;   // SCRNDEF.DAT, CONFIGUR.DAT
};

// The three files termset changes; nullopt: missing.
struct State {
    std::optional<std::string> config_sys;
    std::optional<std::string> config_old;
    std::optional<std::string> configuration;
};

const char* const kFileNames[] = {"\\CONFIG.SYS", "\\CONFIG.OLD", "CONFIGUR.DAT"};

std::optional<std::string> State::*const kFiles[] = {&State::config_sys, &State::config_old,
                                                      &State::configuration};

std::optional<std::string> read_if_there(const fs::path& path) {
    if (!fs::exists(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string describe(const std::optional<std::string>& file) {
    if (!file) return "missing";
    std::string text = std::to_string(file->size()) + " bytes";
    if (file->size() <= 48) {
        text += " \"";
        for (char c : *file) {
            if (c >= 32 && c < 127) {
                text += c;
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
                text += hex;
            }
        }
        text += "\"";
    }
    return text;
}

// Where two files of the same length differ.
std::string difference(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (!a || !b || a->size() != b->size()) return "";
    const auto at = std::mismatch(a->begin(), a->end(), b->begin()).first - a->begin();
    return ", first different byte at " + std::to_string(at);
}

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
    }

    State state() const {
        return {read_if_there(drive_ / "CONFIG.SYS"), read_if_there(drive_ / "CONFIG.OLD"),
                read_if_there(data_ / "CONFIGUR.DAT")};
    }

    // Names in either directory that are none of the kit's files.
    std::vector<std::string> strangers() const {
        std::vector<std::string> found;
        // An empty lock file that no run holds is taken over by the next.
        const char* const known[] = {"CONFIG.SYS", "CONFIG.OLD", "ANSI.SYS", "SCRNDEF.DAT", "CONFIGUR.DAT",
                                     "BREVANDOR+lock"};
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

    Run termset(const std::string& keys, const std::vector<std::string>& extra_env = {}) const {
        Started started = start_termset(TERMSET_FAULTSIM_PATH, keys, extra_env);
        return finish(started);
    }

    // A run of this build of termset that goes on while the test does.
    Started start_termset(const char* program, const std::string& keys,
                          const std::vector<std::string>& extra_env = {}) const {
        std::vector<std::string> env = {"BREVANDOR_DRIVE=" + drive_.string()};
        env.insert(env.end(), extra_env.begin(), extra_env.end());
        return start(program, {}, data_.string(), env, keys);
    }

    const fs::path& data() const { return data_; }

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
    void next_start() const {
        wait_for_the_dead_runs_locks();
        run(NEXT_START_PATH, {"\\CONFIG.SYS", "\\CONFIG.OLD", "CONFIGUR.DAT"}, data_.string(),
            {"BREVANDOR_DRIVE=" + drive_.string()}, "");
    }

private:
    fs::path data_;
    fs::path drive_;
};

// ---------------------------------------------------------------------------
// The clean run

struct Call {
    std::string name;    // the table entry
    std::string detail;  // "create", "written" or ""
    int commit_of = -1;  // j: made by the commit before key j was awaited
};

struct Recording {
    Run run;
    std::vector<Call> calls;
    std::vector<State> states;        // states[j]: after the first j keys
    std::vector<size_t> shown;        // shown[j]: console bytes out when key j was awaited
    State before;
};

Recording record(const fs::path& base, const Kit& kit, const std::string& keys,
                 const char* program = TERMSET_FAULTSIM_PATH) {
    Recording r;
    {
        Scratch scratch(base, kit);
        r.before = scratch.state();
        const fs::path trace = base / "trace";
        Started traced = scratch.start_termset(program, keys, {"BREVANDOR_FAULT_TRACE=" + trace.string()});
        r.run = finish(traced);
        std::ifstream in(trace);
        std::string line;
        int waits = 0;
        bool committing = false;
        while (std::getline(in, line)) {
            if (line == "- wait") {
                committing = true;
                continue;
            }
            if (line == "- key") {
                committing = false;
                ++waits;
                continue;
            }
            std::istringstream fields(line);
            long number = 0;
            Call call;
            fields >> number >> call.name;
            std::getline(fields, call.detail);
            call.detail.erase(0, call.detail.find_first_not_of(' '));
            if (committing) call.commit_of = waits;
            r.calls.push_back(call);
        }
    }
    for (size_t j = 0; j <= keys.size(); ++j) {
        Scratch scratch(base, kit);
        Started started = scratch.start_termset(program, keys.substr(0, j));
        const Run prefix = finish(started);
        r.states.push_back(scratch.state());
        r.shown.push_back(prefix.output.size());
    }
    fs::remove_all(base);
    return r;
}

// ---------------------------------------------------------------------------
// The cases

// The errors each call can meet.
std::vector<int> errors_of(const Call& call) {
    const std::string& n = call.name;
    if (n == "open") {
        if (call.detail.find(" create") != std::string::npos) return {ENOSPC, EIO, EACCES, EMFILE};
        return {EIO, EACCES, EMFILE};
    }
    if (n == "pwrite" || n == "write" || n == "fsync") return {ENOSPC, EIO};
    if (n == "stat" || n == "lstat" || n == "unlink" || n == "rename") return {EIO, EACCES};
    if (n == "fchmod") return {EIO, EPERM};
    if (n == "dup_above") return {EMFILE};
    if (n == "lock") return {EWOULDBLOCK, EIO};
    if (n == "reserve") return {ENOSPC, EOPNOTSUPP, EIO};
    if (n == "file_size_limit") return {EINVAL};
    return {EIO};  // close, pread, fstat, ftruncate, read_directory
}

struct Case {
    size_t call;  // index into the recording's calls
    int error;    // 0: killed before the call
};

std::string error_name(int error) {
    switch (error) {
    case 0: return "a kill";
    case ENOSPC: return "ENOSPC";
    case EIO: return "EIO";
    case EACCES: return "EACCES";
    case EMFILE: return "EMFILE";
    case EPERM: return "EPERM";
    case EOPNOTSUPP: return "EOPNOTSUPP";
    case EINVAL: return "EINVAL";
    case EWOULDBLOCK: return "EWOULDBLOCK";
    default: return "errno " + std::to_string(error);
    }
}

struct Tally {
    int cases = 0;
    int reported = 0;  // ended by the FIO error report
    int absorbed = 0;  // ended as the clean run did
    int killed = 0;
    std::vector<std::string> broken;
};

// Where the output ends with the FIO error report on one of the kit's
// files, or npos.
size_t report_at_end(const std::string& output) {
    const std::string start = "\r\n\r\nFIO ERROR #";
    const size_t at = output.rfind(start);
    if (at == std::string::npos) return at;
    size_t i = at + start.size();
    const size_t digits = i;
    while (i < output.size() && output[i] >= '0' && output[i] <= '9') ++i;
    if (i == digits) return std::string::npos;
    for (const char* file : {"\\CONFIG.SYS", "\\CONFIG.OLD", "\\ANSI.SYS", "CONFIGUR.DAT", "SCRNDEF.DAT"}) {
        if (output.compare(i, std::string::npos, std::string(" while accessing file ") + file + "\r\n\r\n") == 0) {
            return at;
        }
    }
    return std::string::npos;
}

size_t common_prefix(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// A failure that the run may meet and still end as the clean run did: a
// read/write open refused (the file is then opened for reading, and a write
// through it would be reported), a directory that may not be read (names
// are then taken as given, and only the named file's companions looked
// for), the close of a file that was only read or of one of the host's
// own files beside a data file, a reservation of space that the host
// would not make (the writes then go straight to the file), and the steps
// on a directory's lock file.
bool may_pass(const Call& call, int error) {
    if (call.name == "reserve" || call.name == "file_size_limit") return true;
    // A step on a directory's lock file: one that cannot be made leaves the
    // run to go on without it, one removed under it is opened again, and
    // one that is not removed is taken over by the next run.
    if (call.detail.find("BREVANDOR+lock") != std::string::npos) return true;
    // A new file's mark that finds no room stays empty, and the create goes on.
    if (call.name == "pwrite" && error == ENOSPC && call.detail.find("+new") != std::string::npos) return true;
    if (call.name == "open") {
        if (error != EACCES) return false;
        return call.detail.rfind("rw ", 0) == 0 || call.detail.find(" directory ") != std::string::npos;
    }
    if (call.name != "close") return false;
    const bool ours = call.detail.find("+journal") != std::string::npos ||
                      call.detail.find("+new") != std::string::npos;
    return ours || call.detail.rfind("written", 0) != 0;
}

// What is wrong with one case, or "".
std::string check_case(const fs::path& base, const Kit& kit, const std::string& keys,
                       const Recording& clean, const Case& c, Tally& tally, std::mutex& lock) {
    Scratch scratch(base, kit);
    std::vector<std::string> env = {"BREVANDOR_FAULT_AT=" + std::to_string(c.call + 1)};
    env.push_back(c.error == 0 ? "BREVANDOR_FAULT_CRASH=1" : "BREVANDOR_FAULT_ERRNO=" + error_name(c.error));
    const Run faulted = scratch.termset(keys, env);
    std::ostringstream problems;
    if (faulted.timed_out) return "did not end";

    enum { REPORTED, ABSORBED, KILLED } outcome = REPORTED;
    if (c.error == 0) {
        outcome = KILLED;
        // Windows has no signals: a process killed there ends with the
        // status its killer gave it, 128 + 9 from the fault layer.
        if (faulted.signal != SIGKILL && faulted.status != 128 + SIGKILL) {
            problems << "not killed (status " << faulted.status << "); ";
        }
        scratch.next_start();
    } else if (faulted.status == 2) {
        const size_t report = report_at_end(faulted.output);
        if (report == std::string::npos) {
            problems << "status 2 without the FIO error report at the end; ";
        } else if (common_prefix(clean.run.output, faulted.output) < report) {
            problems << "the screen before the report differs from the clean run's; ";
        }
    } else {
        outcome = ABSORBED;
        if (!may_pass(clean.calls[c.call], c.error)) {
            problems << "the failure ended with status " << faulted.status << "; ";
        }
        if (faulted.status != clean.run.status || faulted.output != clean.run.output) {
            problems << "the run differs from the clean one; ";
        }
    }

    // The last prompt the operator saw, and the files allowed now.
    const size_t seen = common_prefix(clean.run.output, faulted.output);
    int prompt = -1;
    for (size_t j = 0; j < clean.shown.size(); ++j) {
        if (clean.shown[j] <= seen) prompt = static_cast<int>(j);
    }
    if (outcome == ABSORBED) prompt = static_cast<int>(clean.states.size()) - 1;
    const State& at_prompt = prompt < 0 ? clean.before : clean.states[prompt];
    const State& next =
        clean.states[std::min(static_cast<size_t>(prompt + 1), clean.states.size() - 1)];
    // Bytes gathered for a file that the commit at a prompt could not write
    // leave that file as the commit before found it; it takes no change
    // after that, and the failure is reported at its next use, at this
    // prompt or a later one.
    const Call& struck = clean.calls[c.call];
    const int commit = struck.commit_of;
    const bool commit_undone = outcome == REPORTED && struck.name == "pwrite" && commit >= 0 && commit <= prompt;
    const State& before_commit = commit < 1 ? clean.before : clean.states[commit - 1];
    const State now = scratch.state();
    for (int f = 0; f < 3; ++f) {
        const auto& file = now.*kFiles[f];
        const auto& then = at_prompt.*kFiles[f];
        const auto& later = next.*kFiles[f];
        if (commit_undone && file == before_commit.*kFiles[f]) continue;
        if (file != then && file != later) {
            problems << kFileNames[f] << " is " << describe(file) << ": not as at prompt " << prompt << " ("
                     << describe(then) << difference(file, then) << ") nor as at the next ("
                     << describe(later) << difference(file, later) << "); ";
        }
    }
    if (outcome != KILLED) {
        for (const std::string& name : scratch.strangers()) problems << name << " left behind; ";
    }

    // One clean run repairs everything.
    const Run again = scratch.termset("q\rq\rq\r");
    if (again.status != 0 && again.status != 1) {
        problems << "the next run ended with status " << again.status << " (signal " << again.signal << "); ";
    }
    const State repaired = scratch.state();
    const State& last = clean.states.back();
    if (repaired.config_sys != last.config_sys) {
        problems << "after the next run \\CONFIG.SYS is " << describe(repaired.config_sys) << "; ";
    }
    if (repaired.config_old != last.config_old) {
        problems << "after the next run \\CONFIG.OLD is " << describe(repaired.config_old) << "; ";
    }
    bool known = false;
    for (const State& s : clean.states) known = known || repaired.configuration == s.configuration;
    if (!known) problems << "after the next run CONFIGUR.DAT is " << describe(repaired.configuration) << "; ";
    for (const std::string& name : scratch.strangers()) problems << name << " left after the next run; ";

    std::lock_guard<std::mutex> hold(lock);
    ++tally.cases;
    if (outcome == REPORTED) ++tally.reported;
    if (outcome == ABSORBED) ++tally.absorbed;
    if (outcome == KILLED) ++tally.killed;
    return problems.str();
}

// Every call, or every step-th: FAULTSIM_CALL_STEP in the environment, or
// as the build sets it, takes a sample of a slower build's calls (the
// sanitizer build's, the Windows build's under wine).
long call_step() {
    const char* step_text = std::getenv("FAULTSIM_CALL_STEP");
    return std::max(1L, std::strtol(step_text != nullptr ? step_text : FAULTSIM_CALL_STEP, nullptr, 10));
}

// ---------------------------------------------------------------------------
// Two runs at once

// Run A makes its selections and is held before each of its host file
// calls in turn, while run B starts and quits, or makes a selection of its
// own, and ends. Then A goes on. Whatever the point: no console record is
// torn, A ends as it would alone, B ends with 0 or with the FIO error
// report of a file another run holds, and CONFIGUR.DAT holds the selection
// that a screen showed last as set.
struct TwoRuns {
    int cases = 0;
    int b_refused = 0;
    std::vector<std::string> broken;
};

// The catalog entry that every console record of the file copies, or -1
// when they differ or one is no entry (torn).
int entry_everywhere(const std::string& configuration, const std::string& catalog, int entries) {
    int found = -1;
    for (int console = 1; console <= 32; ++console) {
        const std::string record = configuration.substr(static_cast<size_t>(console) * kit::kRecordSize, kit::kRecordSize);
        int entry = -1;
        for (int e = 1; e <= entries; ++e) {
            if (kit::record(catalog, e) == record) entry = e;
        }
        if (entry < 0 || (found >= 0 && entry != found)) return -1;
        found = entry;
    }
    return found;
}

std::string check_two_runs(const fs::path& base, const Kit& kit, const char* program, const std::string& keys_a,
                           const Recording& clean, size_t call, const std::string& keys_b, int entry_b,
                           int entries, bool* b_refused) {
    Scratch scratch(base, kit);
    const fs::path hold = base / "held";
    Started a = scratch.start_termset(program, keys_a,
                                      {"BREVANDOR_FAULT_HOLD=" + std::to_string(call + 1),
                                       "BREVANDOR_FAULT_HOLD_FILE=" + hold.string()});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool output_open = true;
    while (!fs::exists(hold) && std::chrono::steady_clock::now() < deadline && output_open) {
        output_open = read_output(a, 5);
    }
    if (!fs::exists(hold)) {
        finish(a);
        return "run A was never held there";
    }
    // What A has shown by now, while it is held.
    while (read_output(a, 20) && a.output_so_far.size() < clean.run.output.size()) {
        if (!fs::exists(hold)) break;
        pollfd watch = {a.output, POLLIN, 0};
        if (poll(&watch, 1, 0) <= 0) break;
    }
    const size_t shown_by_a = a.output_so_far.size();
    const Run b = scratch.termset(keys_b);
    fs::remove(hold);
    const Run done_a = finish(a);

    std::ostringstream problems;
    if (done_a.timed_out || b.timed_out) return "did not end";
    // Its first screen shows what it found, which may be B's selection; from
    // its own first selection on, it shows what it would alone.
    const size_t own = clean.run.output.size() - clean.shown[2];
    if (done_a.status != clean.run.status || done_a.output.size() < own ||
        done_a.output.compare(done_a.output.size() - own, own, clean.run.output, clean.shown[2], own) != 0) {
        problems << "run A ended otherwise than alone (status " << done_a.status << "); ";
    }
    *b_refused = b.status == 2;
    if (b.status == 2) {
        if (report_at_end(b.output) == std::string::npos) problems << "run B: status 2 without the report; ";
    } else if (b.status != 0) {
        problems << "run B ended with status " << b.status << "; ";
    }
    const std::optional<std::string> file = read_if_there(scratch.data() / "CONFIGUR.DAT");
    if (!file) return problems.str() + "CONFIGUR.DAT is gone";
    const int entry = entry_everywhere(*file, kit.data.at("SCRNDEF.DAT"), entries);
    if (entry < 0) return problems.str() + "a console record is torn or differs from the others";
    // B's selection is the later one when A's last was permanent before B
    // ran: A had let go of the lock (removed its lock file) after committing
    // it, before the wait for the q of its quit.
    const int a_last = entry_everywhere(*clean.states.back().configuration, kit.data.at("SCRNDEF.DAT"), entries);
    bool a_permanent = false;
    for (size_t i = 0; i < call; ++i) {
        const Call& c = clean.calls[i];
        if (c.commit_of == static_cast<int>(keys_a.size()) - 2 && c.name == "unlink" &&
            c.detail.find("BREVANDOR+lock") != std::string::npos) {
            a_permanent = true;
        }
    }
    if (call > 0 && clean.calls[call - 1].commit_of < 0 && shown_by_a >= clean.shown[keys_a.size() - 2]) {
        a_permanent = true;  // past the commit, at the quit
    }
    const int expected = (entry_b > 0 && b.status == 0 && a_permanent) ? entry_b : a_last;
    if (entry != expected) {
        problems << "CONFIGUR.DAT holds entry " << entry << ", not " << expected
                 << ", the selection a screen showed last; ";
    }
    return problems.str();
}

TwoRuns simulate_two_runs(const std::string& fixture, const char* program, const Kit& kit, const std::string& keys_a,
                          int entries) {
    const fs::path base = fs::temp_directory_path() / ("tworuns-" + fixture + "-" + std::to_string(getpid()));
    Recording clean = record(base / "clean", kit, keys_a, program);
    EXPECT_FALSE(clean.calls.empty());
    TwoRuns tally;
    std::mutex lock;
    std::atomic<size_t> next{0};
    const struct { const char* keys; int entry; } b_runs[] = {{"q\r", 0}, {"1\rq\r", 1}};
    const size_t step = static_cast<size_t>(call_step());
    const size_t count = (clean.calls.size() + step - 1) / step * 2;
    const unsigned workers = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w) {
        pool.emplace_back([&, w] {
            const fs::path scratch = base / ("worker" + std::to_string(w));
            for (size_t i = next++; i < count; i = next++) {
                const size_t call = i / 2 * step;
                const auto& b_run = b_runs[i % 2];
                bool refused = false;
                const std::string problem = check_two_runs(scratch, kit, program, keys_a, clean, call, b_run.keys,
                                                           b_run.entry, entries, &refused);
                std::lock_guard<std::mutex> hold(lock);
                ++tally.cases;
                if (refused) ++tally.b_refused;
                if (problem.empty()) continue;
                const Call& c = clean.calls[call];
                tally.broken.push_back("A held before call " + std::to_string(call + 1) + " (" + c.name +
                                       (c.detail.empty() ? "" : " " + c.detail) + "), B typing " +
                                       (b_run.entry > 0 ? "a selection" : "a quit") + ": " + problem);
            }
        });
    }
    for (std::thread& t : pool) t.join();
    fs::remove_all(base);
    std::sort(tally.broken.begin(), tally.broken.end());
    std::printf("%s: run A held before each of its %zu host file calls (every %zu.), %d cases: run B refused a "
                "file in %d; %zu broken\n",
                fixture.c_str(), clean.calls.size(), step, tally.cases, tally.b_refused, tally.broken.size());
    return tally;
}

// Every case of a fixture; a sample of every step-th call when the build is
// slow (the sanitizer build).
Tally simulate(const std::string& fixture, const Kit& kit, const std::string& keys) {
    const fs::path base = fs::temp_directory_path() / ("faultsim-" + fixture + "-" + std::to_string(getpid()));
    const Recording clean = record(base / "clean", kit, keys);
    EXPECT_FALSE(clean.calls.empty()) << "no host file calls were traced";
    EXPECT_TRUE(clean.run.status == 0 || clean.run.status == 1) << "clean run: status " << clean.run.status;

    const long step = call_step();
    std::vector<Case> cases;
    for (size_t call = 0; call < clean.calls.size(); call += static_cast<size_t>(step)) {
        for (int error : errors_of(clean.calls[call])) cases.push_back({call, error});
        cases.push_back({call, 0});
    }

    Tally tally;
    std::mutex lock;
    std::atomic<size_t> next{0};
    const unsigned workers = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w) {
        pool.emplace_back([&, w] {
            const fs::path scratch = base / ("worker" + std::to_string(w));
            for (size_t i = next++; i < cases.size(); i = next++) {
                const Case& c = cases[i];
                const std::string problem = check_case(scratch, kit, keys, clean, c, tally, lock);
                if (problem.empty()) continue;
                const Call& call = clean.calls[c.call];
                std::lock_guard<std::mutex> hold(lock);
                tally.broken.push_back("call " + std::to_string(c.call + 1) + " (" + call.name +
                                       (call.detail.empty() ? "" : " " + call.detail) + ") with " +
                                       error_name(c.error) + ": " + problem);
            }
        });
    }
    for (std::thread& t : pool) t.join();
    fs::remove_all(base);

    std::sort(tally.broken.begin(), tally.broken.end());
    std::printf("%s: %zu host file calls, %d cases (every %ld. call): %d reported, %d as the clean run, "
                "%d killed; %zu broken\n",
                fixture.c_str(), clean.calls.size(), tally.cases, step, tally.reported, tally.absorbed,
                tally.killed, tally.broken.size());
    return tally;
}

void expect_whole(const Tally& tally) {
    EXPECT_TRUE(tally.broken.empty());
    const size_t shown = std::min<size_t>(tally.broken.size(), 25);
    for (size_t i = 0; i < shown; ++i) ADD_FAILURE() << tally.broken[i];
}

const std::vector<std::string> kTerminals = {"Wyse 50", "IBM Pc", "Televideo 925", "ADDS Viewpoint",
                                              "DEC VT100"};

std::string catalog_file() { return kit::catalog(kTerminals); }

// Nothing on the drive: \CONFIG.SYS and CONFIGUR.DAT are created, then a
// terminal is chosen.
TEST(FaultSimulation, EmptyDrive) {
    Kit kit;
    kit.data["SCRNDEF.DAT"] = catalog_file();
    expect_whole(simulate("empty-drive", kit, "ab4\rq\r"));
}

// An incomplete \CONFIG.SYS with an older backup: both are rewritten, the
// addition over the end-of-file mark and the bytes after it.
TEST(FaultSimulation, IncompleteConfigSys) {
    Kit kit;
    kit.drive["ANSI.SYS"] = "driver";
    kit.drive["CONFIG.SYS"] =
        "BUFFERS=20\r\nDOS=HIGH\r\nSHELL=C:\\COMMAND.COM /P\r\nLASTDRIVE=Z\r\n\x1a" "after the end";
    kit.drive["CONFIG.OLD"] = "BUFFERS=10\r\n\x1a";
    kit.data["SCRNDEF.DAT"] = catalog_file();
    kit.data["CONFIGUR.DAT"] = kit::configuration(kit::record(catalog_file(), 2));
    expect_whole(simulate("incomplete-config-sys", kit, "bq\r"));
}

// A kit whose files are all there and complete.
Kit complete_kit() {
    Kit kit;
    kit.drive["ANSI.SYS"] = "driver";
    kit.drive["CONFIG.SYS"] = "DEVICE=ANSI.SYS\r\nFILES=20\r\n";
    kit.data["SCRNDEF.DAT"] = catalog_file();
    kit.data["CONFIGUR.DAT"] = kit::configuration(kit::record(catalog_file(), 2));
    return kit;
}

// Complete files: one selection, then a second.
TEST(FaultSimulation, TwoSelections) { expect_whole(simulate("two-selections", complete_kit(), "3\r5\rq\r")); }

// Two stations of one kit at once, in both builds: A chooses entries 3 and
// 5 while B starts, or chooses entry 1.
TEST(TwoRunsAtOnce, NeitherTearsNorUndoesTheOther) {
    const Kit kit = complete_kit();
    const int entries = static_cast<int>(kTerminals.size());
    for (const auto& [name, program] : {std::pair{"pc", TERMSET_FAULTSIM_PATH},
                                        std::pair{"multiuser", TERMSET_FAULTSIM_MULTIUSER_PATH}}) {
        const TwoRuns tally = simulate_two_runs(std::string("two-runs-") + name, program, kit, "3\r5\rq\r", entries);
        EXPECT_TRUE(tally.broken.empty());
        const size_t shown = std::min<size_t>(tally.broken.size(), 25);
        for (size_t i = 0; i < shown; ++i) ADD_FAILURE() << tally.broken[i];
    }
}

}  // namespace
