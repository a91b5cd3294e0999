// brevandor_bench: the kit's programs side by side with a floor and with
// the usual menu tools, on a pseudo-terminal, in one run.
//
//   brevandor_bench [--quick] [--passes N] [--rounds N] [--config-rounds N]
//                   [--scratch DIR] [--report FILE]
//                   [--instmenu PATH] [--termset PATH] [--floor PATH]
//
// Prints its tables in Markdown on standard output. The figures are only
// printed; the exit status is 1 only when the kit's own programs could not
// be run at all.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <sys/utsname.h>
#include <unistd.h>

#include "counts.h"
#include "kit.h"
#include "report.h"
#include "spawn.h"

namespace fs = std::filesystem;

namespace {

// What the run is doing, on standard error, for whoever waits for it.
void progress(const std::string& step) {
    // The clock starts at the first call, not at program start, so the first step reports 0 s.
    // Later steps count whole seconds from there, cut down: 1.9 s shows as 1.
    static const Clock::time_point start = Clock::now();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start);
    std::cerr << "bench: " << seconds.count() << " s: " << step << std::endl;
}

// The defaults of a full run; parse_options overwrites them one by one. The paths come from macros
// that the build has to define, and edit_floor is set only that way, as no option changes it.
struct Options {
    bool quick = false;
    int passes = 3;
    int rounds = 60;
    int config_rounds = 101;
    std::string scratch = BENCH_SCRATCH;
    std::string instmenu = BENCH_INSTMENU;
    std::string termset = BENCH_TERMSET;
    std::string floor = BENCH_FLOOR;
    std::string edit_floor = BENCH_EDIT_FLOOR;
    std::string report_file;  // a copy of the tables, when set
};

// A program that pauses longer than this in the middle of its first screen gets a reference that
// is too short, and every later run then waits only for that shorter count. The silence itself
// never enters a timed figure, since timed runs wait for a number of bytes instead.
constexpr int QUIET_MS = 300;  // silence that ends a reference screen

// A program of the start-up table and how to drive it.
struct Program {
    Command command;
    // Sent in every run, also after a failed one, so that the program ends by itself before
    // wait_exit gives up.
    std::string quit_keys;
    std::string page_keys;  // empty: no page change is measured
    // Its size is the number of bytes the timed, strace and valgrind runs wait for, and its text
    // is what timed runs are compared with. take_reference has to fill it before any of them.
    std::string screen;     // the reference first screen
    std::string page;       // the reference page after page_keys
    // Gathers the results of all runs of this program; run_bench copies it out for the report at
    // the end.
    Subject figures;
};

// Looks in a fixed list of directories, first match first, so the caller's PATH has no influence
// on which tool is measured. An empty result means the tool is absent, and callers skip its
// figures.
std::string find_in_path(const std::string& name) {
    for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin", "/usr/sbin", "/sbin"}) {
        const std::string path = std::string(dir) + "/" + name;
        if (access(path.c_str(), X_OK) == 0) return path;
    }
    return "";
}

// Puts a tool such as strace in front of a command: {strace, -f} and {termset} give {strace, -f,
// termset}. Working directory and environment stay those of the command, and the command passed in
// is not changed.
Command with_prefix(const std::vector<std::string>& prefix, const Command& command) {
    Command wrapped = command;
    wrapped.argv = prefix;
    wrapped.argv.insert(wrapped.argv.end(), command.argv.begin(), command.argv.end());
    return wrapped;
}

// The menu of the peers: instmenu's entries, as tag and text.
std::vector<std::string> menu_items() {
    const char* const entries[] = {"General Ledger",    "Accounts Payable",    "Payroll",
                                   "Accounts Receivable", "Inventory Control", "Purchase Orders",
                                   "Point of Sale",     "Billing",             "Order Entry",
                                   "Work in Process",   "Customer Information", "Fixed Assets",
                                   "Sample Data Files"};
    std::vector<std::string> items;
    // The modules are numbered from 1 to 13 in the order of the array. With 99 and Q that makes 15
    // entries, or 30 strings, since each tag is followed by its text.
    int tag = 1;
    for (const char* entry : entries) {
        items.push_back(std::to_string(tag++));
        items.push_back(entry);
    }
    items.insert(items.end(), {"99", "Installation/Utilities", "Q", "Quit"});
    return items;
}

// Builds the command line that whiptail and dialog share. The numbers after the prompt are height,
// width and the count of visible entries; the 15 has to follow menu_items if entries are added
// there, or the list would scroll. The working directory is left for the caller to set.
Command peer_menu(const std::string& path, const std::vector<std::string>& environment) {
    Command command;
    command.argv = {path, "--title", "Brevandor Installation Menu", "--menu", "Select:",
                    "24", "80", "15"};
    const std::vector<std::string> items = menu_items();
    command.argv.insert(command.argv.end(), items.begin(), items.end());
    command.env = environment;
    return command;
}

// The reference run: the first screen is everything until the program has
// been quiet for a while; the page likewise after the page keys.
bool take_reference(Program& program) {
    PtyRun run(program.command);
    if (!run.started()) return false;
    program.screen = run.read_until_quiet(QUIET_MS, 20000);
    if (!program.page_keys.empty()) {
        // The mark comes before the keys, so that the page's output is told apart from the first
        // screen. count_calls repeats the same order and waits for as many bytes as this page has.
        run.mark();
        run.type(program.page_keys);
        program.page = run.read_until_quiet(QUIET_MS, 20000);
    }
    run.type(program.quit_keys);
    run.wait_exit(10000);
    // Without a single byte there is nothing for later runs to wait for, so an empty screen counts
    // as a failure just like a program that did not start.
    return !program.screen.empty();
}

// One start of the program, timed until as many bytes have come as the reference screen holds. The
// figure goes into the list of its pass, which run_bench must have sized beforehand.
void timed_run(Program& program, int pass) {
    PtyRun run(program.command);
    const double ms = run.wait_for_bytes(program.screen.size(), 10000);
    // A negative time means the bytes did not all come; the run is counted as failed and leaves no
    // time behind, so it cannot distort the medians.
    if (ms < 0) {
        ++program.figures.failed_runs;
    } else {
        program.figures.first_screen_ms[static_cast<size_t>(pass)].push_back(ms);
        // Only the first screen's length is compared, so output beyond it does no harm. A screen
        // that differs is counted, but its time is kept.
        if (run.output().compare(0, program.screen.size(), program.screen) != 0) {
            ++program.figures.differing_screens;
        }
    }
    run.type(program.quit_keys);
    run.wait_exit(5000);
}

// Under strace: the first screen, the page change where there is one, the
// quit keys; the calls are then read from the log.
void count_calls(Program& program, const std::string& strace, const std::string& log) {
    // An old log must not be taken for this run's if the tool fails to write a new one. Removing a
    // file that is not there is no error.
    fs::remove(log);
    {
        // The -o option sends the trace to a file instead of mixing it with the program's output,
        // whose bytes are counted below. The -- ends strace's own options. The block around the
        // run ends it before the log is read.
        PtyRun run(with_prefix({strace, "-f", "-o", log, "--"}, program.command));
        run.wait_for_bytes(program.screen.size(), 30000);
        if (!program.page_keys.empty()) {
            run.mark();
            run.type(program.page_keys);
            run.wait_for_bytes(program.page.size(), 30000);
        }
        run.type(program.quit_keys);
        run.wait_exit(30000);
    }
    const std::vector<std::string> calls = trace_calls(read_file(log));
    program.figures.calls_to_first_wait = calls_to_first_wait(calls);
    // A program without page keys keeps the initial value of this figure, as no page change was
    // provoked in its trace.
    if (!program.page_keys.empty()) {
        program.figures.calls_for_page_change = calls_for_command(calls);
    }
}

// Follows the first screen and then the quit keys, without a page change, so the figure covers a
// whole short run. The time limits are far longer than in timed_run because memcheck slows a
// program down many times.
void count_heap(Program& program, const std::string& valgrind, const std::string& log) {
    fs::remove(log);
    {
        PtyRun run(with_prefix({valgrind, "--tool=memcheck", "--log-file=" + log},
                               program.command));
        run.wait_for_bytes(program.screen.size(), 60000);
        run.type(program.quit_keys);
        run.wait_exit(60000);
    }
    long allocations = -1, bytes = -1;
    // The figures are touched only when the log holds a usage line; otherwise they keep the values
    // they had before.
    if (heap_usage(read_file(log), allocations, bytes)) {
        program.figures.heap_allocations = allocations;
        program.figures.heap_bytes = bytes;
    }
}

// termset in a kit that has only its catalog and \ANSI.SYS: it creates
// \CONFIG.SYS (and waits for a key after saying so) and CONFIGUR.DAT.
void count_fresh_kit_heap(Program& termset, const std::string& valgrind, const std::string& dir,
                          const std::string& log) {
    fs::create_directories(dir);
    write_catalog(dir + "/SCRNDEF.DAT");
    write_file(dir + "/ANSI.SYS", "");
    // The blank answers the wait after the message about the new file; Q and Enter then leave the
    // menu. Without the blank, the Q would be used up by that wait.
    write_file(dir + "/keys", " Q\r");
    Command command = with_prefix({valgrind, "--tool=memcheck", "--log-file=" + log},
                                  termset.command);
    command.cwd = dir;
    // The command brings the environment of the shared kit along. Only the drive variable is
    // redirected, so termset works on the fresh directory and all else stays equal. The caller's
    // command is untouched, because with_prefix returned a copy.
    for (std::string& variable : command.env) {
        if (variable.rfind("BREVANDOR_DRIVE=", 0) == 0) variable = "BREVANDOR_DRIVE=" + dir;
    }
    int status = -1;
    timed_pipe_run(command, dir + "/keys", 60000, status);
    long allocations = -1, bytes = -1;
    if (heap_usage(read_file(log), allocations, bytes)) {
        termset.figures.fresh_heap_allocations = allocations;
        termset.figures.fresh_heap_bytes = bytes;
    }
}

// With this variable set, the dynamic loader prints the libraries it would map and exits without
// running the program. An empty listing is recorded as unknown, which keeps it apart from a
// program that needs no libraries.
void list_libraries(Program& program) {
    Command query;
    query.argv = {program.command.argv.front()};
    query.env = program.command.env;
    query.env.push_back("LD_TRACE_LOADED_OBJECTS=1");
    const std::string listing = command_output(query);
    program.figures.libraries = shared_libraries(listing);
    program.figures.libraries_known = !listing.empty();
}

// One kit directory per CONFIG.SYS case, so that every run finds its own
// file as it was.
struct ConfigRun {
    ConfigCase figures;
    std::string dir;
    std::string config_sys;  // the file as each run finds it
    std::string keys_file;
    // 0 for a file that is already complete, 1 for one that the run has to extend. Any other
    // status makes the run count as unexpected.
    int expected_status;
    Command command;
    // Its argv stays empty for complete files, and that emptiness is the test by which the
    // functions below skip the floor.
    Command floor;  // the floor of a durable edit, for an incomplete file
};

// Must come before every run on an incomplete file: a run extends the file, so the next one would
// find it complete, do less work and end with 0 instead of 1. The backup of the earlier run goes
// too, so each run makes its own. It is called outside the timed part.
void prepare_config_run(const ConfigRun& run) {
    write_file(run.dir + "/CONFIG.SYS", run.config_sys, true);
    fs::remove(run.dir + "/CONFIG.OLD");
}

// One round for one case: termset first, then the floor on a freshly restored file. If termset's
// run fails or ends with the wrong status, it is only counted and the floor is left out of this
// round.
void time_config_run(ConfigRun& run) {
    prepare_config_run(run);
    int status = -1;
    const double ms = timed_pipe_run(run.command, run.keys_file, 60000, status);
    if (ms < 0 || status != run.expected_status) {
        ++run.figures.unexpected_runs;
        return;
    }
    run.figures.run_ms.push_back(ms);
    if (run.floor.argv.empty()) return;
    // The run just timed has extended the file. Without restoring it the floor would find nothing
    // to add, end with 0 and be counted as unexpected.
    prepare_config_run(run);
    const double floor_ms = timed_pipe_run(run.floor, "/dev/null", 60000, status);
    if (floor_ms < 0 || status != 1) {
        ++run.figures.floor_unexpected_runs;
        return;
    }
    run.figures.floor_ms.push_back(floor_ms);
}

// The flushes and the bytes read from files (pread) of one run of the
// command under strace; -1 each where it cannot be told.
struct FileCalls {
    int flushes = -1;
    long bytes_read = -1;
};
// Runs the command once more, untimed, since strace slows it down. Without strace, or for a case
// that has no floor command, both figures stay -1.
FileCalls count_file_calls(const ConfigRun& run, const Command& command, const std::string& keys_file,
                           const std::string& strace, const std::string& log) {
    if (strace.empty() || command.argv.empty()) return {};
    prepare_config_run(run);
    int status = -1;
    // The filter limits the log to the two flush calls and pread64, so the loop below only has to
    // tell flushes from reads. Bytes read by other calls are not counted.
    timed_pipe_run(with_prefix({strace, "-f", "-o", log, "-e", "trace=fsync,fdatasync,pread64", "--"}, command),
                   keys_file, 60000, status);
    // From here on the counts start at 0, so a run that never flushes reports 0 and not the -1
    // that stands for unknown.
    FileCalls counts{0, 0};
    for (const std::string& call : trace_calls(read_file(log))) {
        if (call.find("fsync(") != std::string::npos || call.find("fdatasync(") != std::string::npos) {
            ++counts.flushes;
        } else if (call.find("pread64(") != std::string::npos) {
            // strace writes the result after the last equals sign, so the search goes from the
            // end: "= 4096" adds 4096. A failed call shows "= -1" and its error, and the lower
            // bound of 0 keeps it from reducing the sum.
            const size_t equals = call.rfind("= ");
            if (equals != std::string::npos) counts.bytes_read += std::max(0L, std::atol(call.c_str() + equals + 2));
        }
    }
    return counts;
}

// The floor's five flushes alone, as it times them itself.
void time_floor_flushes(ConfigRun& run, const std::string& log, int rounds) {
    if (run.floor.argv.empty()) return;
    Command timed = run.floor;
    // The floor adds up the time of its flushes and writes it to the file this variable names,
    // just before it ends with 1 after extending an existing file.
    timed.env.push_back("BENCH_FLUSH_TIMES=" + log);
    for (int round = 0; round < rounds; ++round) {
        prepare_config_run(run);
        // Removed before each round, so that a run which writes no figure cannot have the previous
        // round's figure counted again. Such a round adds nothing.
        fs::remove(log);
        int status = -1;
        timed_pipe_run(timed, "/dev/null", 60000, status);
        const std::string text = read_file(log);
        if (status == 1 && !text.empty()) run.figures.floor_flush_ms.push_back(std::atof(text.c_str()));
    }
}

// Text without a line feed comes back whole, as the search then gives npos and substr takes all
// there is.
std::string first_line_of(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string cpu_model() {
    std::ifstream info("/proc/cpuinfo");
    std::string line;
    while (std::getline(info, line)) {
        // The first processor's entry stands for the machine. The 2 steps over the colon and the
        // blank after it.
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    }
    return "unknown CPU";
}

// Falls back in two steps: an empty path means the tool was not found, and a tool that prints
// nothing is named by its path.
std::string tool_version(const std::string& path, const std::string& flag) {
    if (path.empty()) return "not installed";
    Command query;
    query.argv = {path, flag};
    const std::string version = first_line_of(command_output(query));
    return version.empty() ? path : version;
}

// Options are applied from left to right, so the order matters: "--quick --rounds 10" runs 10
// rounds, while "--rounds 10 --quick" runs 3.
bool parse_options(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Steps over the value it returns, so the loop does not read it as an option. At the end
        // of the line it gives an empty string, which the counted options turn into 0 and then
        // raise to their least value, 1.
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--quick") {
            options.quick = true;
            options.passes = 1;
            options.rounds = 3;
            options.config_rounds = 1;
        } else if (arg == "--passes") {
            options.passes = std::max(1, std::atoi(value().c_str()));
        } else if (arg == "--rounds") {
            options.rounds = std::max(1, std::atoi(value().c_str()));
        } else if (arg == "--config-rounds") {
            options.config_rounds = std::max(1, std::atoi(value().c_str()));
        } else if (arg == "--scratch") {
            options.scratch = value();
        } else if (arg == "--instmenu") {
            options.instmenu = value();
        } else if (arg == "--termset") {
            options.termset = value();
        } else if (arg == "--floor") {
            options.floor = value();
        } else if (arg == "--report") {
            options.report_file = value();
        } else {
            std::cerr << "brevandor_bench: unknown option " << arg << "\n";
            return false;
        }
    }
    return true;
}

int run_bench(const Options& options) {
    // Made absolute because the programs run with the kit as their working directory, where a
    // relative path would lead elsewhere; the program paths below are treated likewise.
    const std::string scratch = fs::absolute(options.scratch).string();
    // Whatever the directory held is deleted, so that no file of an earlier run affects this one.
    // A directory given with --scratch must therefore hold nothing worth keeping.
    fs::remove_all(scratch);
    const std::string kit = scratch + "/kit";
    const std::string home = scratch + "/home";
    const std::string logs = scratch + "/logs";
    for (const std::string& dir : {kit, home, logs}) fs::create_directories(dir);
    write_catalog(kit + "/SCRNDEF.DAT");
    write_file(kit + "/ANSI.SYS", "");
    write_file(kit + "/CONFIG.SYS", config_sys_text(0, true));

    // The same environment for every program.
    const std::vector<std::string> environment = {
        "PATH=/usr/bin:/bin", "HOME=" + home, "TERM=xterm", "LC_ALL=C.UTF-8",
        "BREVANDOR_DRIVE=" + kit};

    // The floor first: it gets instmenu's screen once instmenu has shown it.
    std::vector<Program> programs(5);
    // These references, and the pointers in shown, point into the vector, so it must keep its five
    // elements: adding one could move them all. The places are fixed, with the peers at 3 and 4.
    Program& floor = programs[0];
    Program& instmenu = programs[1];
    Program& termset = programs[2];
    floor.figures.title = "floor";
    instmenu.figures.title = "instmenu";
    termset.figures.title = "termset, " + std::to_string(CATALOG_ENTRIES) + " entries";
    programs[3].figures.title = "whiptail --menu";
    programs[4].figures.title = "dialog --menu";

    instmenu.command = {{fs::absolute(options.instmenu).string()}, environment, kit};
    instmenu.quit_keys = "Q\r";
    termset.command = {{fs::absolute(options.termset).string()}, environment, kit};
    termset.quit_keys = "Q\r";
    termset.page_keys = "R\r";
    const char* const peers[] = {"whiptail", "dialog"};
    for (int i = 0; i < 2; ++i) {
        Program& peer = programs[static_cast<size_t>(3 + i)];
        const std::string path = find_in_path(peers[i]);
        if (path.empty()) {
            peer.figures.available = false;
            peer.figures.missing_reason = "not installed";
            continue;
        }
        peer.command = peer_menu(path, environment);
        peer.command.cwd = kit;
        peer.quit_keys = "\r";  // takes the first entry and ends
    }

    progress("reference screens");
    // Reference screens; this also creates CONFIGUR.DAT, so that every
    // timed termset run finds the same files.
    for (Program* program : {&instmenu, &termset}) {
        // The kit's own programs are what the benchmark is about, so a missing screen ends the run
        // here, while the floor and the peers are only marked as unavailable below.
        if (!take_reference(*program)) {
            std::cerr << "brevandor_bench: " << program->command.argv[0] << " showed no screen\n";
            return 1;
        }
    }
    // The floor receives the text it is to write as its argument, which is why instmenu's
    // reference run has to come first.
    floor.command = {{fs::absolute(options.floor).string(), instmenu.screen}, environment, kit};
    floor.quit_keys = "\r";  // its terminal is left as it is: a line ends the read
    for (Program* program : {&floor, &programs[3], &programs[4]}) {
        // A peer that is not installed has no command, so its availability is tested before
        // anything is started.
        if (program->figures.available && !take_reference(*program)) {
            program->figures.available = false;
            program->figures.missing_reason = "showed no screen";
        }
    }

    std::vector<Program*> shown;
    for (Program& program : programs) {
        if (program.figures.available) shown.push_back(&program);
    }
    for (Program* program : shown) {
        // One empty list for each pass: 3 passes give the indexes 0 to 2, which timed_run uses
        // without a check.
        program->figures.first_screen_ms.assign(static_cast<size_t>(options.passes), {});
    }
    for (int pass = 0; pass < options.passes; ++pass) {
        progress("first screens, pass " + std::to_string(pass + 1) + " of " +
                 std::to_string(options.passes));
        for (int round = 0; round < options.rounds; ++round) {
            // The order turns every round: no program always runs first.
            for (size_t i = 0; i < shown.size(); ++i) {
                // With five programs, round 0 runs them as 0 1 2 3 4, round 1 as 1 2 3 4 0, and
                // round 5 begins with 0 again.
                timed_run(*shown[(i + static_cast<size_t>(round)) % shown.size()], pass);
            }
        }
    }

    const std::string strace = find_in_path("strace");
    const std::string valgrind = find_in_path("valgrind");
    progress("system calls (strace), heap (valgrind), shared libraries");
    for (Program* program : shown) {
        // The distance from the start of the vector is the program's fixed place, so the log names
        // stay the same when a peer is missing.
        const std::string name = std::to_string(program - programs.data());
        progress("  " + program->figures.title);
        if (!strace.empty()) count_calls(*program, strace, logs + "/strace-" + name + ".log");
        if (!valgrind.empty()) count_heap(*program, valgrind, logs + "/valgrind-" + name + ".log");
        list_libraries(*program);
    }
    if (!valgrind.empty()) {
        count_fresh_kit_heap(termset, valgrind, scratch + "/fresh-kit", logs + "/valgrind-fresh.log");
    }

    // CONFIG.SYS: complete files (only checked), the small one of the
    // start-up runs first as the measure of the others; then files that
    // lack both settings (checked, backed up and extended).
    struct Size {
        std::string title;
        size_t bytes;
        bool complete;
    };
    // A size of 0 asks for the small complete file that the kit got above; its real length is
    // measured for the title.
    const Size sizes[] = {{"complete, " + std::to_string(config_sys_text(0, true).size()) +
                               " bytes (check only)",
                           0, true},
                          {"complete 4 KB (check only)", 4096, true},
                          {"4 KB", 4096, false},
                          {"64 KB", 65536, false},
                          {"1 MB", 1048576, false},
                          {"8 MB", 8388608, false},
                          {"32 MB", 33554432, false}};
    // The build tree's disk, and a tmpfs (/dev/shm) where there is one: the
    // same runs on each, so that what the disk costs shows apart.
    struct Place {
        std::string title;
        std::string dir;
    };
    std::vector<Place> places = {{"build tree's disk", scratch}};
    const std::string shared_memory = "/dev/shm/brevandor-bench-" + std::to_string(getpid());
    // The process number in the name keeps two benchmarks running at once from sharing a
    // directory. Quick mode stays with the one disk.
    if (!options.quick && access("/dev/shm", W_OK) == 0) places.push_back({"tmpfs", shared_memory});
    std::vector<ConfigRun> config_runs;
    for (const Place& place : places) {
        for (const Size& size : sizes) {
            // Drops only the 8 MB and 32 MB cases, as 1 MB is exactly the limit. Quick mode is
            // left with five cases in one place, against up to fourteen in a full run.
            if (options.quick && size.bytes > 1048576) continue;
            ConfigRun run;
            run.figures.title = size.title + (place.dir == scratch ? "" : ", " + place.title);
            // The size in units of 1048576 bytes, so 64 KB gives 0.0625. Complete files get 0, as
            // they are checked and not extended.
            run.figures.megabytes = size.complete ? 0 : static_cast<double>(size.bytes) / 1048576.0;
            run.figures.place = place.title;
            // The number is the index this case is about to get in config_runs. Skipped sizes use
            // up no number, and the log names below are built from the same index.
            run.dir = place.dir + "/config-" + std::to_string(config_runs.size());
            fs::create_directories(run.dir);
            write_catalog(run.dir + "/SCRNDEF.DAT");
            write_file(run.dir + "/ANSI.SYS", "");
            run.config_sys = config_sys_text(size.bytes, size.complete);
            // A changed file waits for a key after the report; then quit.
            run.keys_file = run.dir + "/keys";
            write_file(run.keys_file, size.complete ? "Q\r" : " Q\r");
            run.expected_status = size.complete ? 0 : 1;
            std::vector<std::string> env = environment;
            // Relies on the drive variable being the last entry of the shared environment; a
            // variable added after it there would be overwritten here instead.
            env.back() = "BREVANDOR_DRIVE=" + run.dir;
            run.command = {{fs::absolute(options.termset).string()}, env, run.dir};
            // The floor takes the directory as its argument and works on the same CONFIG.SYS as
            // termset does. Only incomplete files have one.
            if (!size.complete) run.floor = {{fs::absolute(options.edit_floor).string(), run.dir}, env, run.dir};
            config_runs.push_back(run);
        }
    }
    progress("CONFIG.SYS runs");
    for (ConfigRun& run : config_runs) {
        // Not timed: creates CONFIGUR.DAT and warms the caches.
        prepare_config_run(run);
        int status = -1;
        timed_pipe_run(run.command, run.keys_file, 60000, status);
    }
    for (ConfigRun& run : config_runs) {
        const std::string name = "config-" + std::to_string(&run - config_runs.data());
        // The traced runs come before the timed rounds and restore the file themselves, so nothing
        // of them enters the times.
        const FileCalls own = count_file_calls(run, run.command, run.keys_file, strace, logs + "/strace-" + name + ".log");
        const FileCalls floor =
            count_file_calls(run, run.floor, "/dev/null", strace, logs + "/strace-" + name + "-floor.log");
        run.figures.flushes = own.flushes;
        run.figures.bytes_read = own.bytes_read;
        run.figures.floor_flushes = floor.flushes;
        run.figures.floor_bytes_read = floor.bytes_read;
        // A fifth of the rounds, but at least one: 101 gives 20, and the single round of quick
        // mode gives 1.
        time_floor_flushes(run, logs + "/flushes-" + name, std::max(1, options.config_rounds / 5));
    }
    for (int round = 0; round < options.config_rounds; ++round) {
        for (size_t i = 0; i < config_runs.size(); ++i) {
            // Turns the order as for the first screens, so that no case always follows the same
            // point of a round. Each call restores its own files first.
            time_config_run(config_runs[(i + static_cast<size_t>(round)) % config_runs.size()]);
        }
    }
    for (const Place& place : places) {
        // Only the directory outside the scratch directory is removed, which frees the memory its
        // files take up. The scratch directory stays, with its logs.
        if (place.dir != scratch) fs::remove_all(place.dir);
    }

    // Cleared first, so that the names are empty strings if uname fails.
    struct utsname system = {};
    uname(&system);
    RunDescription description;
    description.lines = {
        "Machine: " + cpu_model() + ", " + std::to_string(std::thread::hardware_concurrency()) +
            " logical CPUs, " + system.sysname + " " + system.release,
        std::string("Build: ") + BENCH_BUILD_TYPE + " (the kit's programs and the floor)",
        "Rounds: " + std::to_string(options.passes) + (options.passes == 1 ? " pass" : " passes") + " × " +
            std::to_string(options.rounds) +
            " rounds; each round runs every program once, in an order that turns every round" +
            (options.quick ? " (quick mode)" : ""),
        "Terminal: a fresh pseudo-terminal of " + std::to_string(SCREEN_COLUMNS) + "×" +
            std::to_string(SCREEN_ROWS) + " per run; TERM=xterm, LC_ALL=C.UTF-8 and an empty "
            "HOME for every program",
        "First screen: every byte a program writes before it first waits for a key (from a "
        "reference run: the output until " + std::to_string(QUIET_MS) +
            " ms of silence); the time runs from the spawn to the read that brings its last byte",
        "Floor: a C program that writes instmenu's first screen in one write and reads one key",
        "termset: the PC build; a complete \\CONFIG.SYS of " +
            std::to_string(config_sys_text(0, true).size()) + " bytes and \\ANSI.SYS in the drive root, "
        "CONFIGUR.DAT present, a catalog of " + std::to_string(CATALOG_ENTRIES) + " entries",
        "Peers: the 13 modules, 99 and Q as a 15-entry menu, 24×80",
        "System calls: " + tool_version(strace, "-V") +
            ", -f; from the exec to the first wait for a key, that wait included (a read of "
            "standard input, or a poll or select that may block); a page change: from the read "
            "of its Enter to the next wait",
        "Heap: " + tool_version(valgrind, "--version") +
            ", total heap usage of a whole run (first screen, then the keys that end it); "
            "termset also in a kit of only its catalog and \\ANSI.SYS, through a pipe",
        "CONFIG.SYS: whole termset runs (the PC build, catalog of " +
            std::to_string(CATALOG_ENTRIES) + " entries) with keys from a file and output to /dev/null, " +
            std::to_string(options.config_rounds) + (options.config_rounds == 1 ? " round" : " rounds") +
            "; the incomplete files lack DEVICE=ANSI.SYS and FILES, so each run "
            "checks, backs up and extends them (restored between runs, not timed); beside each, "
            "the floor of a durable edit: a C program that does termset's check (the same result "
            "bytes on every case of the check's tests), reads each byte once in 64 KB reads, finds "
            "line ends 64 bytes at a time, reads no line that cannot tell it anything, writes the backup as it reads, and keeps the same "
            "promise (the backup and an undo record of the overwritten bytes on the device, both "
            "names flushed, before a byte changes) in five flushes; it draws no screen and reads "
            "no catalog, which termset's runs include (about the small complete file's time); "
            "flushes and bytes read counted with strace; on the build tree's disk and on a tmpfs; "
            "medians and quartiles",
    };
    std::vector<Subject> subjects;
    // Programs that could not be shown are passed on too, with the reason why they are missing.
    for (Program& program : programs) subjects.push_back(program.figures);
    std::vector<ConfigCase> cases;
    for (ConfigRun& run : config_runs) cases.push_back(run.figures);
    const std::string tables = report(description, subjects, cases);
    std::cout << tables;
    if (!options.report_file.empty()) write_file(options.report_file, tables);
    return 0;
}

}  // namespace

// An unknown option ends with 2 before anything is touched. Exceptions, such as those
// std::filesystem throws when a directory cannot be made, end as a message and status 1.
int main(int argc, char** argv) {
    Options options;
    if (!parse_options(argc, argv, options)) return 2;
    try {
        return run_bench(options);
    } catch (const std::exception& trouble) {
        std::cerr << "brevandor_bench: " << trouble.what() << "\n";
        return 1;
    }
}
