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
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "kit_files.h"
#include "kit_runs.h"

namespace {

using namespace kit_runs;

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
    if (call.name == "open") {
        if (error != EACCES) return false;
        return call.detail.rfind("rw ", 0) == 0 || call.detail.find(" directory ") != std::string::npos;
    }
    if (call.name != "close") return false;
    const bool ours = call.detail.find("+journal") != std::string::npos;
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
    // So do the journal's flush before them, which comes at the commit too.
    const bool puts_out = struck.name == "pwrite" ||
                          (struck.name == "fsync" && struck.detail.find("+journal") != std::string::npos);
    const bool commit_undone = outcome == REPORTED && puts_out && commit >= 0 && commit <= prompt;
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
    // A lock file that a failed step on it left (its removal, or a lock
    // that another run seemed to hold) is taken over by the next start.
    const bool lock_kept = struck.detail.find("BREVANDOR+lock") != std::string::npos;
    if (outcome != KILLED) {
        for (const std::string& name : scratch.strangers()) {
            if (!(lock_kept && name == "BREVANDOR+lock")) problems << name << " left behind; ";
        }
    }
    // One clean run repairs everything.
    expect_repaired_by_the_next_run(scratch, clean, problems);

    std::lock_guard<std::mutex> hold(lock);
    ++tally.cases;
    if (outcome == REPORTED) ++tally.reported;
    if (outcome == ABSORBED) ++tally.absorbed;
    if (outcome == KILLED) ++tally.killed;
    return problems.str();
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

// The catalog entry that every console record of the file copies (0 for
// the empty records of a new file), or -1 when they differ or one is no
// entry (torn).
int entry_everywhere(const std::string& configuration, const std::string& catalog, int entries) {
    int found = -1;
    for (int console = 1; console <= 32; ++console) {
        const std::string record = configuration.substr(static_cast<size_t>(console) * kit::kRecordSize, kit::kRecordSize);
        int entry = record == kit::zero_record() ? 0 : -1;
        for (int e = 1; e <= entries; ++e) {
            if (kit::record(catalog, e) == record) entry = e;
        }
        if (entry < 0 || (found >= 0 && entry != found)) return -1;
        found = entry;
    }
    return found;
}

// On a new kit (new_kit) both runs may make CONFIGUR.DAT: the one that
// finds the other's file made meanwhile is refused, whichever it is, and
// the file holds what the other run's screen showed last as set.
// Run A held before its call-th host file call while run B runs with its
// keys and ends; then A goes on. "" or why A could not be held there.
struct HeldPair {
    Run a;
    Run b;
    size_t shown_by_a = 0;  // what A had shown while held
};
std::string run_held_pair(Scratch& scratch, const fs::path& base, const char* program, const std::string& keys_a,
                          const Recording& clean, size_t call, const std::string& keys_b, HeldPair& pair) {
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
        const Run alone = finish(a);
        return "run A was never held there (status " + std::to_string(alone.status) + ", its screen " +
               quoted(alone.output) + ")";
    }
    // What A has shown by now, while it is held.
    while (read_output(a, 20) && a.output_so_far.size() < clean.run.output.size()) {
        if (!fs::exists(hold)) break;
        pollfd watch = {a.output, POLLIN, 0};
        if (poll(&watch, 1, 0) <= 0) break;
    }
    pair.shown_by_a = a.output_so_far.size();
    pair.b = scratch.termset(keys_b);
    fs::remove(hold);
    pair.a = finish(a);
    return "";
}

std::string check_two_runs(const fs::path& base, const Kit& kit, const char* program, const std::string& keys_a,
                           const Recording& clean, size_t call, const std::string& keys_b, int entry_b,
                           int entries, bool new_kit, bool* b_refused) {
    Scratch scratch(base, kit);
    HeldPair pair;
    if (std::string why = run_held_pair(scratch, base, program, keys_a, clean, call, keys_b, pair); !why.empty()) {
        return why;
    }
    const Run& done_a = pair.a;
    const Run& b = pair.b;
    const size_t shown_by_a = pair.shown_by_a;

    std::ostringstream problems;
    if (done_a.timed_out || b.timed_out) return "did not end";
    // Its first screen shows what it found, which may be B's selection; from
    // its own first selection on, it shows what it would alone.
    const size_t own = clean.run.output.size() - clean.shown[2];
    const bool a_refused = new_kit && done_a.status == 2 && report_at_end(done_a.output) != std::string::npos;
    if (!a_refused && (done_a.status != clean.run.status || done_a.output.size() < own ||
                       done_a.output.compare(done_a.output.size() - own, own, clean.run.output, clean.shown[2],
                                             own) != 0)) {
        problems << "run A ended otherwise than alone (status " << done_a.status << "); ";
    }
    *b_refused = b.status == 2;
    if (b.status == 2) {
        if (report_at_end(b.output) == std::string::npos) problems << "run B: status 2 without the report; ";
    } else if (b.status != 0) {
        problems << "run B ended with status " << b.status << ", its screen " << quoted(b.output) << "; ";
    }
    const std::optional<std::string> file = read_if_there(scratch.data() / "CONFIGUR.DAT");
    if (!file) {
        if (a_refused && *b_refused) return problems.str();  // neither made it
        return problems.str() + "CONFIGUR.DAT is gone";
    }
    const int entry = entry_everywhere(*file, kit.data.at("SCRNDEF.DAT"), entries);
    if (entry < 0) return problems.str() + "a console record is torn or differs from the others";
    if (a_refused) {
        // B's file: its selection, or the records a new file gets, as B
        // alone makes them.
        Scratch alone(base / "alone", kit);
        (void)alone.termset("q\r");
        const std::optional<std::string> made_alone = read_if_there(alone.data() / "CONFIGUR.DAT");
        const int made = made_alone ? entry_everywhere(*made_alone, kit.data.at("SCRNDEF.DAT"), entries) : -2;
        const int expected = b.status == 0 && entry_b > 0 ? entry_b : made;
        if (entry != expected) {
            problems << "run A refused, but CONFIGUR.DAT holds entry " << entry << ", not B's " << expected << "; ";
        }
        return problems.str();
    }
    // B's selection is the later one when A's last was permanent before B
    // ran: A had let go of the lock (closed what it locked, or removed its
    // lock file) after committing it, before the wait for the q of its quit.
    const int a_last = entry_everywhere(*clean.states.back().configuration, kit.data.at("SCRNDEF.DAT"), entries);
    bool a_permanent = false;
    for (size_t i = 0; i < call; ++i) {
        const Call& c = clean.calls[i];
        const bool lets_go = (c.name == "unlink" && c.detail.find("BREVANDOR+lock") != std::string::npos) ||
                             (c.name == "close" && c.detail.find("locked ") != std::string::npos);
        if (c.commit_of == static_cast<int>(keys_a.size()) - 2 && lets_go) {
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
                          int entries, bool new_kit, size_t sparser = 1) {
    const fs::path base = fs::temp_directory_path() / ("tworuns-" + fixture + "-" + std::to_string(getpid()));
    Recording clean = record(base / "clean", kit, keys_a, program);
    EXPECT_FALSE(clean.calls.empty());
    TwoRuns tally;
    std::mutex lock;
    const struct { const char* keys; int entry; } b_runs[] = {{"q\r", 0}, {"1\rq\r", 1}};
    // A new kit's run makes three times the calls: every fourth of them.
    const size_t step = static_cast<size_t>(call_step()) * (new_kit ? 4 : 1) * sparser;
    const size_t count = (clean.calls.size() + step - 1) / step * 2;
    on_workers(base, count, 4, [&](const fs::path& scratch, size_t i) {
        const size_t call = i / 2 * step;
        const auto& b_run = b_runs[i % 2];
        bool refused = false;
        const std::string problem =
            check_two_runs(scratch, kit, program, keys_a, clean, call, b_run.keys, b_run.entry, entries, new_kit,
                           &refused);
        std::lock_guard<std::mutex> hold(lock);
        ++tally.cases;
        if (refused) ++tally.b_refused;
        if (problem.empty()) return;
        const Call& c = clean.calls[call];
        tally.broken.push_back("A held before call " + std::to_string(call + 1) + " (" + c.name +
                               (c.detail.empty() ? "" : " " + c.detail) + "), B typing " +
                               (b_run.entry > 0 ? "a selection" : "a quit") + ": " + problem);
    });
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
    on_workers(base, cases.size(), 4, [&](const fs::path& scratch, size_t i) {
        const Case& c = cases[i];
        const std::string problem = check_case(scratch, kit, keys, clean, c, tally, lock);
        if (problem.empty()) return;
        const Call& call = clean.calls[c.call];
        std::lock_guard<std::mutex> hold(lock);
        tally.broken.push_back("call " + std::to_string(c.call + 1) + " (" + call.name +
                               (call.detail.empty() ? "" : " " + call.detail) + ") with " + error_name(c.error) +
                               ": " + problem);
    });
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


TEST(FaultSimulation, EmptyDrive) {
    const Fixture f = empty_drive();
    expect_whole(simulate(f.name, f.kit, f.keys));
}

TEST(FaultSimulation, IncompleteConfigSys) {
    const Fixture f = incomplete_config_sys();
    expect_whole(simulate(f.name, f.kit, f.keys));
}

TEST(FaultSimulation, TwoSelections) {
    const Fixture f = two_selections();
    expect_whole(simulate(f.name, f.kit, f.keys));
}

// Two stations of one kit at once, in both builds: A chooses entries 3 and
// 5 while B starts, or chooses entry 1.
void expect_two_runs_whole(const Fixture& f, bool new_kit) {
    for (const auto& [name, program] : {std::pair{"pc", TERMSET_FAULTSIM_PATH},
                                        std::pair{"multiuser", TERMSET_FAULTSIM_MULTIUSER_PATH}}) {
        const TwoRuns tally = simulate_two_runs(std::string("two-runs-") + f.name + "-" + name, program, f.kit,
                                                f.keys, catalog_entries(), new_kit);
        EXPECT_TRUE(tally.broken.empty());
        const size_t shown = std::min<size_t>(tally.broken.size(), 25);
        for (size_t i = 0; i < shown; ++i) ADD_FAILURE() << tally.broken[i];
    }
}

TEST(TwoRunsAtOnce, NeitherTearsNorUndoesTheOther) { expect_two_runs_whole(two_selections(), false); }

// On a new kit both would make CONFIGUR.DAT.
TEST(TwoRunsAtOnce, OnANewKitNeitherReplacesTheOthersFile) { expect_two_runs_whole(new_kit(), true); }

// A extends \CONFIG.SYS (backing it up) and then chooses entries 3 and 5,
// held before each of its calls in turn, while B starts and quits: B finds
// \CONFIG.SYS as A left it, or extends it itself. Whoever extends it, it is
// extended once, its backup is the operator's file, CONFIGUR.DAT holds A's
// last selection unless A reported the file, and nothing is left beside.
std::string check_extend(const fs::path& base, const Kit& kit, const char* program, const std::string& keys_a,
                         const Recording& clean, size_t call, int entries) {
    Scratch scratch(base, kit);
    HeldPair pair;
    if (std::string why = run_held_pair(scratch, base, program, keys_a, clean, call, "q\r", pair); !why.empty()) {
        return why;
    }
    std::ostringstream problems;
    if (pair.a.timed_out || pair.b.timed_out) return "did not end";
    const auto reported = [](const Run& run) {
        return run.status == 2 && report_at_end(run.output) != std::string::npos;
    };
    for (const auto& [name, run] : {std::pair<const char*, const Run*>{"A", &pair.a}, {"B", &pair.b}}) {
        if (run->status != 0 && run->status != 1 && !reported(*run)) {
            problems << "run " << name << " ended with status " << run->status << "; ";
        }
    }
    const State now = scratch.state();
    const State& last = clean.states.back();
    if (now.config_sys != last.config_sys) problems << "\\CONFIG.SYS is " << describe(now.config_sys) << "; ";
    if (now.config_old != last.config_old) problems << "\\CONFIG.OLD is " << describe(now.config_old) << "; ";
    const int entry = now.configuration ? entry_everywhere(*now.configuration, kit.data.at("SCRNDEF.DAT"), entries)
                                        : -1;
    if (entry < 0) problems << "a console record is torn or differs from the others; ";
    // What A's screen showed last as set: A's keys meet the screens they
    // were typed for only where A extended the file itself.
    const std::string shown = "Currently Set Up As:";
    const size_t at = pair.a.output.rfind(shown);
    const std::string name =
        at == std::string::npos ? "" : pair.a.output.substr(at + shown.size(), pair.a.output.find(':', at + shown.size()) -
                                                                                     at - shown.size());
    const std::string record =
        entry > 0 ? kit::record(kit.data.at("SCRNDEF.DAT"), entry) : std::string();
    if (!reported(pair.a) && entry >= 0 && (name.empty() || record.compare(0, name.size(), name) != 0)) {
        problems << "CONFIGUR.DAT holds entry " << entry << ", not '" << name << "', which A showed last as set; ";
    }
    for (const std::string& name : scratch.strangers()) problems << name << " left behind; ";
    return problems.str();
}

TEST(TwoRunsAtOnce, WhileOneExtendsConfigSys) {
    Fixture f = incomplete_config_sys();
    f.keys = "b3\r5\rq\r";
    for (const auto& [name, program] : {std::pair{"pc", TERMSET_FAULTSIM_PATH}}) {
        const fs::path base = fs::temp_directory_path() / ("tworuns-extend-" + std::string(name) + "-" +
                                                           std::to_string(getpid()));
        const Recording clean = record(base / "clean", f.kit, f.keys, program);
        ASSERT_FALSE(clean.calls.empty());
        std::vector<std::string> broken;
        std::mutex lock;
        const size_t step = static_cast<size_t>(call_step());
        const size_t count = (clean.calls.size() + step - 1) / step;
        on_workers(base, count, 4, [&](const fs::path& scratch, size_t i) {
            const size_t call = i * step;
            const std::string problem = check_extend(scratch, f.kit, program, f.keys, clean, call, catalog_entries());
            if (problem.empty()) return;
            std::lock_guard<std::mutex> hold(lock);
            broken.push_back("A held before call " + std::to_string(call + 1) + " (" + clean.calls[call].name + " " +
                             clean.calls[call].detail + "): " + problem);
        });
        fs::remove_all(base);
        std::sort(broken.begin(), broken.end());
        std::printf("two-runs-extend-%s: run A held before each of its %zu host file calls (every %zu.), B quitting; "
                    "%zu broken\n",
                    name, clean.calls.size(), step, broken.size());
        EXPECT_TRUE(broken.empty());
        for (size_t i = 0; i < broken.size() && i < 20; ++i) ADD_FAILURE() << broken[i];
    }
}

}  // namespace

namespace {

// What an operator, another program or an older kit left under the name
// of a lock file: the runs lock without it, and leave it as it was. Every
// fourth call of A's.
struct Planted {
    const char* name;
    void (*make)(const fs::path& at);
    // Whether it is as made; "" or what changed.
    std::string (*changed)(const fs::path& at);
};

constexpr char kOldLockName[] = "BREVANDOR+lock";
constexpr char kSecret[] = "not the kit's\n";

std::string unchanged_file(const fs::path& file, unsigned mode, uid_t owner) {
    struct stat facts = {};
    if (lstat(file.c_str(), &facts) != 0) return "it is gone";
    if (!S_ISREG(facts.st_mode) || (facts.st_mode & 07777) != mode || facts.st_uid != owner) {
        return "its mode or owner changed";
    }
    return read_if_there(file) == std::string(kSecret) ? "" : "its bytes changed";
}

const Planted kPlanted[] = {
    {"Fifo", [](const fs::path& at) { mkfifo((at / kOldLockName).c_str(), 0644); },
     [](const fs::path& at) -> std::string {
         struct stat facts = {};
         return lstat((at / kOldLockName).c_str(), &facts) == 0 && S_ISFIFO(facts.st_mode) ? "" : "the FIFO changed";
     }},
    {"Directory", [](const fs::path& at) { fs::create_directory(at / kOldLockName); },
     [](const fs::path& at) -> std::string {
         return fs::is_directory(fs::symlink_status(at / kOldLockName)) && fs::is_empty(at / kOldLockName)
                    ? ""
                    : "the directory changed";
     }},
    // A link to a private file outside the kit.
    {"LinkToAPrivateFile",
     [](const fs::path& at) {
         write_bytes(at.parent_path() / (at.filename().string() + "-private"), kSecret);
         chmod((at.parent_path() / (at.filename().string() + "-private")).c_str(), 0600);
         fs::create_symlink(at.parent_path() / (at.filename().string() + "-private"), at / kOldLockName);
     },
     [](const fs::path& at) -> std::string {
         if (!fs::is_symlink(at / kOldLockName)) return "the link changed";
         return unchanged_file(at.parent_path() / (at.filename().string() + "-private"), 0600, getuid());
     }},
    // Another user's private file, and a second name of it.
    {"AnotherUsersPrivateFile",
     [](const fs::path& at) {
         write_bytes(at / kOldLockName, kSecret);
         chmod((at / kOldLockName).c_str(), 0600);
         if (chown((at / kOldLockName).c_str(), 65534, 65534) != 0) {}
     },
     [](const fs::path& at) -> std::string {
         return unchanged_file(at / kOldLockName, 0600, getuid() == 0 ? 65534 : getuid());
     }},
};

void PrintTo(const Planted& planted, std::ostream* out) { *out << planted.name; }

class UnderTheOldLockName : public ::testing::TestWithParam<Planted> {};

TEST_P(UnderTheOldLockName, TwoRunsLockWithoutItAndLeaveItAsItWas) {
    const Planted& planted = GetParam();
    Fixture f = two_selections();
    f.kit.plant = planted.make;
    const TwoRuns tally = simulate_two_runs(std::string("planted-") + planted.name, TERMSET_FAULTSIM_PATH, f.kit,
                                            f.keys, catalog_entries(), false, 4);
    EXPECT_TRUE(tally.broken.empty());
    const size_t shown = std::min<size_t>(tally.broken.size(), 10);
    for (size_t i = 0; i < shown; ++i) ADD_FAILURE() << tally.broken[i];
    // After a whole run, the object is as it was in both directories. Where
    // the directory has no lock of its own (the Windows build stands in),
    // the lock file is needed, and the run reports the file it could not
    // lock instead.
    const bool lock_file_needed = std::getenv("BREVANDOR_TEST_LAUNCHER") != nullptr;
    const fs::path base = fs::temp_directory_path() / (std::string("planted-after-") + planted.name + "-" +
                                                       std::to_string(getpid()));
    {
        Scratch scratch(base, f.kit);
        const kit_runs::Run whole = scratch.termset(f.keys);
        EXPECT_EQ(whole.status, lock_file_needed ? 2 : 0) << quoted(whole.output);
        for (const fs::path& dir : {scratch.drive(), scratch.data()}) EXPECT_EQ(planted.changed(dir), "") << dir;
    }
    fs::remove_all(base);
}

INSTANTIATE_TEST_SUITE_P(Planted, UnderTheOldLockName, ::testing::ValuesIn(kPlanted),
                         [](const ::testing::TestParamInfo<Planted>& info) { return std::string(info.param.name); });

}  // namespace
