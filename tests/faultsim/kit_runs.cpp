/*
 * Spawns a program with its keys piped in, collects what it prints and how it ended, and builds on
 * that the recordings and checks the fault tests share. start() hands back a Started that owns the
 * child and the read end of its output; read_output() may drain it along the way, and one finish()
 * must follow, as it closes that end and reaps the child. record() turns such runs into a
 * Recording: one traced run for the list of calls, then one run per key prefix for the file
 * states. on_every_call() spreads those calls over worker threads, and
 * expect_repaired_by_the_next_run() judges a scratch kit against the recorded states.
 */
#include "kit_runs.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>

#include "harness/child_process.h"
#include "kit_files.h"

extern char** environ;

namespace kit_runs {

Started start(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
              const std::vector<std::string>& env, const std::string& input) {
    Started started;
    int in[2];
    int out[2];
    // Close-on-exec keeps these ends out of children that other worker threads spawn meanwhile; a
    // stray copy of a write end would hold back the end of input or output. The dup2 actions below
    // give the child plain copies as its stdin and stdout.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return started;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<std::string> argv_text = launch_words(program, args);
    std::vector<char*> argv;
    // These pointers reach into argv_text, which must not change until posix_spawn has returned;
    // the same holds for env_text and envp.
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text;
    // BREVANDOR_ settings of the test's own environment are dropped, so the child sees just those
    // the caller passes in env.
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "BREVANDOR_", 10) != 0) env_text.emplace_back(*e);
    }
    env_text.insert(env_text.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);

    // posix_spawn returns the error number itself, and does not search PATH for argv[0].
    const int spawned = posix_spawn(&started.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends must be closed here: while the parent held out[1], reading the output would
    // never come to its end.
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
    // With SIGPIPE ignored, a child that is gone before it reads its keys makes this write fail
    // instead of ending the test process.
    if (!input.empty()) (void)!write(in[1], input.data(), input.size());
    close(in[1]);
    started.output = out[0];
    return started;
}

// Takes in what the program has written so far, waiting at most wait_ms.
// False once its output has ended.
bool read_output(Started& started, int wait_ms) {
    pollfd watch = {started.output, POLLIN, 0};
    // True here means "not ended yet", on a timeout as on an interrupted poll. A closed output
    // also wakes poll, and the read then returns 0.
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
    // A failed start gives the default Run: status -1, signal 0, no output.
    if (started.pid < 0) return result;
    // Fixed once, before the loop, so a program that keeps printing can't push it back; each read
    // waits for at most the time left.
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
    // A killed program has no exit status: after the SIGKILL above, status stays -1 and signal is
    // 9.
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

Run run(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
        const std::vector<std::string>& env, const std::string& input) {
    Started started = start(program, args, cwd, env, input);
    return finish(started);
}

std::optional<std::string> read_if_there(const fs::path& path) {
    // A missing file gives nullopt, an empty one an empty string, and comparisons of State rely on
    // that difference.
    if (!fs::exists(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Bytes as a quoted C string.
std::string quoted(const std::string& bytes) {
    std::string text = "\"";
    for (char c : bytes) {
        if (c >= 32 && c < 127) {
            text += c;
        } else {
            char hex[8];
            // The cast stops sign extension: byte 0x9B as a negative char would print as
            // \xFFFFFF9B and overrun the four characters meant for it.
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
            text += hex;
        }
    }
    return text + "\"";
}

std::string describe(const std::optional<std::string>& file) {
    if (!file) return "missing";
    std::string text = std::to_string(file->size()) + " bytes";
    if (file->size() <= 48) text += " " + quoted(*file);
    return text;
}

// Where two files of the same length differ.
std::string difference(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    // Equal lengths are required because mismatch() walks b for as long as a lasts. "AB" against
    // "AX" gives 1.
    if (!a || !b || a->size() != b->size()) return "";
    const auto at = std::mismatch(a->begin(), a->end(), b->begin()).first - a->begin();
    return ", first different byte at " + std::to_string(at);
}

Recording record(const fs::path& base, const Kit& kit, const std::string& keys, const char* program) {
    Recording r;
    {
        Scratch scratch(base, kit);
        r.before = scratch.state();
        // Both logs lie beside the data and drive directories, not in them, so strangers() doesn't
        // report them. The next Scratch on this base wipes them, so they are read within this
        // block.
        const fs::path trace = base / "trace";
        const fs::path effects = base / "effects";
        Started traced = scratch.start_termset(
            program, keys,
            {"BREVANDOR_FAULT_TRACE=" + trace.string(), "BREVANDOR_FAULT_RECORD=" + effects.string(),
             "BREVANDOR_FAULT_TAG_INODES=1"});
        r.run = finish(traced);
        r.data = scratch.data();
        r.drive = scratch.drive();
        std::ifstream effect_lines(effects);
        for (std::string line; std::getline(effect_lines, line);) r.effects.push_back(line);
        std::ifstream in(trace);
        std::string line;
        int waits = 0;
        bool committing = false;
        while (std::getline(in, line)) {
            // Calls between "- wait" and "- key" belong to a commit. For a call, "- wait", a call,
            // "- key", a call, commit_of becomes -1, 0, -1 and keys_read 0, 0, 1.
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
            // Drops the blank left after the name; a line without detail keeps an empty string.
            call.detail.erase(0, call.detail.find_first_not_of(' '));
            if (committing) call.commit_of = waits;
            call.keys_read = waits;
            r.calls.push_back(call);
        }
    }
    // Runs once for each prefix, the empty and the full one included, each on a fresh copy: two
    // keys give three states.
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

size_t report_at_end(const std::string& output) {
    const std::string start = "\r\n\r\nFIO ERROR #";
    // The last occurrence counts, since the report has to close the output.
    const size_t at = output.rfind(start);
    if (at == std::string::npos) return at;
    size_t i = at + start.size();
    const size_t digits = i;
    while (i < output.size() && output[i] >= '0' && output[i] <= '9') ++i;
    if (i == digits) return std::string::npos;
    for (const char* file : {"\\CONFIG.SYS", "\\CONFIG.OLD", "\\ANSI.SYS", "CONFIGUR.DAT", "SCRNDEF.DAT"}) {
        // Compares the whole rest of the output, so anything printed after the report makes it no
        // match.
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

long call_step() {
    const char* step_text = std::getenv("FAULTSIM_CALL_STEP");
    // The environment goes before the build's value. Text without a number, 0 and negative values
    // all become 1, so on_every_call() can divide by the step.
    return std::max(1L, std::strtol(step_text != nullptr ? step_text : FAULTSIM_CALL_STEP, nullptr, 10));
}

void on_workers(const fs::path& base, size_t count, unsigned most,
                const std::function<void(const fs::path& scratch, size_t i)>& each) {
    std::atomic<size_t> next{0};
    // hardware_concurrency() may return 0, hence the lower bound of 1.
    const unsigned workers = std::max(1u, std::min(most, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w) {
        // w is captured by value because the loop goes on changing it; the rest may be references,
        // as the threads are joined before this function returns. each runs on several threads at
        // once and must guard whatever it shares; an exception leaving it would terminate the
        // process.
        pool.emplace_back([&, w] {
            const fs::path scratch = base / ("worker" + std::to_string(w));
            // The shared counter gives each index to one worker, in no fixed order between
            // workers.
            for (size_t i = next++; i < count; i = next++) each(scratch, i);
        });
    }
    for (std::thread& t : pool) t.join();
}

RecordedFixture record_fixture(const std::string& test, const Fixture& f) {
    RecordedFixture fixture;
    // The process id keeps test processes running at the same time apart. record() clears and
    // removes just the "clean" directory below this one.
    fixture.base = fs::temp_directory_path() / (test + "-" + f.name + "-" + std::to_string(getpid()));
    fixture.clean = record(fixture.base / "clean", f.kit, f.keys);
    return fixture;
}

void on_every_call(const RecordedFixture& fixture,
                   const std::function<void(const fs::path& scratch, size_t call)>& each) {
    const size_t step = static_cast<size_t>(call_step());
    // Rounds up so the tail is sampled too: 10 calls with step 3 give 4 cases, at calls 0, 3, 6
    // and 9.
    on_workers(fixture.base, (fixture.clean.calls.size() + step - 1) / step, 4,
               [&](const fs::path& scratch, size_t i) { each(scratch, i * step); });
}

// Appends what it finds to problems and goes on, so one case can report several; nothing is added
// when all holds.
void expect_repaired_by_the_next_run(const Scratch& scratch, const Recording& clean, std::ostringstream& problems) {
    scratch.wait_for_the_dead_runs_locks();
    const Run again = scratch.termset("q\rq\rq\r");
    if (again.status != 0 && again.status != 1) {
        problems << "the next run ended with status " << again.status << " (signal " << again.signal << "); ";
    }
    const State repaired = scratch.state();
    // The last state is that of the run given all keys; record() stores at least one, so back() is
    // valid.
    const State& last = clean.states.back();
    if (repaired.config_sys != last.config_sys) {
        problems << "after the next run \\CONFIG.SYS is " << describe(repaired.config_sys) << "; ";
    }
    if (repaired.config_old != last.config_old) {
        problems << "after the next run \\CONFIG.OLD is " << describe(repaired.config_old) << "; ";
    }
    // Any prompt's state will do, as the killed run may have stopped before or after a selection;
    // a missing file matches a prompt where it was missing.
    bool known = false;
    for (const State& s : clean.states) known = known || repaired.configuration == s.configuration;
    if (!known) problems << "after the next run CONFIGUR.DAT is " << describe(repaired.configuration) << "; ";
    for (const std::string& name : scratch.strangers()) problems << name << " left after the next run; ";
}

namespace {

// catalog_file() and catalog_entries() both draw on this list, so the count follows when an entry
// is added.
const std::vector<std::string> kTerminals = {"Wyse 50", "IBM Pc", "Televideo 925", "ADDS Viewpoint",
                                              "DEC VT100"};

}  // namespace

std::string catalog_file() { return kit::catalog(kTerminals); }
int catalog_entries() { return static_cast<int>(kTerminals.size()); }

Fixture empty_drive() {
    Fixture f{"empty-drive", {}, "ab4\rq\r"};
    f.kit.data["SCRNDEF.DAT"] = catalog_file();
    return f;
}

Fixture incomplete_config_sys() {
    Fixture f{"incomplete-config-sys", {}, "bq\r"};
    f.kit.drive["ANSI.SYS"] = "driver";
    // The literal is split after \x1a because a hex escape takes in all hex digits that follow,
    // and "af" of "after" would join it.
    f.kit.drive["CONFIG.SYS"] =
        "BUFFERS=20\r\nDOS=HIGH\r\nSHELL=C:\\COMMAND.COM /P\r\nLASTDRIVE=Z\r\n\x1a" "after the end";
    f.kit.drive["CONFIG.OLD"] = "BUFFERS=10\r\n\x1a";
    f.kit.data["SCRNDEF.DAT"] = catalog_file();
    f.kit.data["CONFIGUR.DAT"] = kit::configuration(kit::record(catalog_file(), 2));
    return f;
}

Fixture two_selections() {
    Fixture f{"two-selections", {}, "3\r5\rq\r"};
    f.kit.drive["ANSI.SYS"] = "driver";
    f.kit.drive["CONFIG.SYS"] = "DEVICE=ANSI.SYS\r\nFILES=20\r\n";
    f.kit.data["SCRNDEF.DAT"] = catalog_file();
    f.kit.data["CONFIGUR.DAT"] = kit::configuration(kit::record(catalog_file(), 2));
    return f;
}

// Differs from two_selections() just in lacking CONFIGUR.DAT; keys and drive are the same.
Fixture new_kit() {
    Fixture f{"new-kit", {}, "3\r5\rq\r"};
    f.kit.drive["ANSI.SYS"] = "driver";
    f.kit.drive["CONFIG.SYS"] = "DEVICE=ANSI.SYS\r\nFILES=20\r\n";
    f.kit.data["SCRNDEF.DAT"] = catalog_file();
    return f;
}

}  // namespace kit_runs
