// Figures of a benchmark run and the tables that show them.
#pragma once

#include <string>
#include <vector>

struct Spread {
    double median = -1;
    double min = -1;
    double max = -1;
    double q1 = -1;  // the quartiles
    double q3 = -1;
};

Spread spread_of(std::vector<double> values);

// One column of the start-up table: a program and what was measured.
struct Subject {
    std::string title;
    bool available = true;
    std::string missing_reason;
    std::vector<std::vector<double>> first_screen_ms;  // per pass
    int failed_runs = 0;        // no complete first screen in time
    int differing_screens = 0;  // complete, but other bytes than the reference
    int calls_to_first_wait = -1;
    int calls_for_page_change = -1;  // -1: not measured for this program
    long heap_allocations = -1;
    long heap_bytes = -1;
    // A run that creates its files (termset in a kit without CONFIG.SYS
    // and CONFIGUR.DAT); -1: not measured for this program.
    long fresh_heap_allocations = -1;
    long fresh_heap_bytes = -1;
    std::vector<std::string> libraries;
    bool libraries_known = false;
};

struct ConfigCase {
    std::string title;
    std::vector<double> run_ms;
    int unexpected_runs = 0;  // another exit status than the check's
    // The floor of a durable edit on the same file (an incomplete one): its
    // runs, and the flushes (fsync, fdatasync) of each program's run; -1
    // where not measured.
    std::vector<double> floor_ms;
    int floor_unexpected_runs = 0;
    int flushes = -1;
    int floor_flushes = -1;
    // Bytes read from files (pread) by one run of each; -1 where not
    // measured.
    long bytes_read = -1;
    long floor_bytes_read = -1;
    // The floor's five flushes alone, a run each: the time this job cannot
    // go below on this disk.
    std::vector<double> floor_flush_ms;
    // Megabytes of the file, for the cost per megabyte; 0 for none. The
    // place it lies (the disk, a tmpfs): the cost is of one place.
    double megabytes = 0;
    std::string place;
};

struct RunDescription {
    std::vector<std::string> lines;  // the conditions, one per line
};

// The whole report in Markdown: the conditions, the start-up table (the
// first subject is the floor) and the CONFIG.SYS table (the first case is
// the one the others are compared with).
std::string report(const RunDescription& description, const std::vector<Subject>& subjects,
                   const std::vector<ConfigCase>& config_cases);
