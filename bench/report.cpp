/*
 * Turns the timings and counts of a benchmark run into Markdown text. report() writes the
 * condition lines, then the start-up table with a column per subject, then, if there are cases,
 * the configuration table. Small cell functions turn one figure into text and row() joins the
 * cells. Timings pass through spread_of(), whose -1 for an empty list travels on as "not measured"
 * until a cell function shows it as a dash. Order matters in both inputs: the first subject is the
 * floor, and the first case is the base of the ratios.
 */
#include "report.h"

#include <algorithm>
#include <cstdio>

namespace {

// The pattern must take exactly one double. Text beyond 63 characters is cut off by snprintf, not
// written past the buffer.
std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// A negative value brings its own minus sign, so only the other pattern adds a plus; zero shows as
// "+0.00 ms".
std::string signed_ms(double value) { return format(value < 0 ? "%.2f ms" : "+%.2f ms", value); }

// Expects a value that is not negative, since a minus sign would be counted as a digit. Working
// from the right keeps the earlier positions valid: 1234567 gets a comma at 4, then at 1, and
// becomes 1,234,567.
std::string with_commas(long value) {
    std::string digits = std::to_string(value);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<size_t>(at), 1, ',');
    }
    return digits;
}

// Pools the passes into one list, so the median and range cover single runs, not a median of pass
// medians.
std::vector<double> all_of(const std::vector<std::vector<double>>& passes) {
    std::vector<double> values;
    for (const auto& pass : passes) values.insert(values.end(), pass.begin(), pass.end());
    return values;
}

// The texts go in unescaped, so a "|" or a line break in a label or cell would split the table.
std::string row(const std::string& label, const std::vector<std::string>& cells) {
    std::string text = "| " + label;
    for (const std::string& cell : cells) text += " | " + cell;
    return text + " |\n";
}

std::string first_screen_cell(const Subject& s) {
    const Spread all = spread_of(all_of(s.first_screen_ms));
    if (all.median < 0) return "–";
    std::string cell = format("%.2f ms", all.median) + " (" + format("%.2f", all.min) + "…" +
                       format("%.2f", all.max) + ")";
    if (s.failed_runs > 0) cell += ", " + std::to_string(s.failed_runs) + " runs failed";
    if (s.differing_screens > 0) {
        cell += ", " + std::to_string(s.differing_screens) + " screens differed";
    }
    return cell;
}

// The overhead of the median over the floor's median, and the range of the
// same difference pass by pass.
std::string overhead_cell(const Subject& s, const Subject& floor) {
    const double median = spread_of(all_of(s.first_screen_ms)).median;
    const double floor_median = spread_of(all_of(floor.first_screen_ms)).median;
    if (median < 0 || floor_median < 0) return "–";
    std::string cell = signed_ms(median - floor_median);
    // Passes are paired by index, so pass p of the program is set against pass p of the floor;
    // passes that only one of them has are left out.
    const size_t passes = std::min(s.first_screen_ms.size(), floor.first_screen_ms.size());
    // With a single pass the range would only repeat the overall difference, so it is shown from
    // two on. That also means minmax_element never sees an empty list.
    if (passes > 1) {
        std::vector<double> by_pass;
        for (size_t p = 0; p < passes; ++p) {
            by_pass.push_back(spread_of(s.first_screen_ms[p]).median -
                              spread_of(floor.first_screen_ms[p]).median);
        }
        const auto [low, high] = std::minmax_element(by_pass.begin(), by_pass.end());
        cell += " (passes " + format(*low < 0 ? "%.2f" : "+%.2f", *low) + "…" +
                format(*high < 0 ? "%.2f" : "+%.2f", *high) + ")";
    }
    return cell;
}

// A negative count means not measured and gives a dash, while a measured zero is shown as a plain
// 0 without bytes.
std::string heap_cell(long allocations, long bytes) {
    if (allocations < 0) return "–";
    std::string cell = with_commas(allocations);
    if (allocations > 0) cell += " (" + with_commas(bytes) + " bytes)";
    return cell;
}

// Up to three libraries are named, each cut before ".so" (libc.so.6 becomes libc); a longer list
// shows only its count. An unknown list gives a dash, a known but empty one "none".
std::string libraries_cell(const Subject& s) {
    if (!s.libraries_known) return "–";
    if (s.libraries.size() > 3) return std::to_string(s.libraries.size());
    std::string cell;
    for (const std::string& library : s.libraries) {
        std::string name = library.substr(0, library.find(".so"));
        cell += (cell.empty() ? "" : ", ") + name;
    }
    return cell.empty() ? "none" : cell;
}

std::string start_up_table(const std::vector<Subject>& subjects) {
    std::vector<std::string> titles, separator;
    for (const Subject& s : subjects) {
        titles.push_back(s.title);
        separator.push_back("---");
    }
    std::string text = row("", titles) + row("---", separator);
    // A program that could not be run shows why in every row.
    auto cells = [&](auto&& cell_of) {
        std::vector<std::string> list;
        for (const Subject& s : subjects) list.push_back(s.available ? cell_of(s) : s.missing_reason);
        return list;
    };
    // Needs at least one subject, as front() of an empty vector is undefined.
    const Subject& floor = subjects.front();
    text += row("spawn → complete first screen, median (min…max)", cells(first_screen_cell));
    text += row("over the floor, median (pass medians)",
                cells([&](const Subject& s) { return overhead_cell(s, floor); }));
    text += row("system calls to the first wait for a key", cells([](const Subject& s) {
                    return s.calls_to_first_wait < 0 ? std::string("–")
                                                     : std::to_string(s.calls_to_first_wait);
                }));
    text += row("system calls for a page change (R, Enter)", cells([](const Subject& s) {
                    return s.calls_for_page_change < 0 ? std::string("–")
                                                       : std::to_string(s.calls_for_page_change);
                }));
    text += row("heap allocations in a whole run", cells([](const Subject& s) {
                    return heap_cell(s.heap_allocations, s.heap_bytes);
                }));
    text += row("heap allocations in a run that creates its files", cells([](const Subject& s) {
                    return heap_cell(s.fresh_heap_allocations, s.fresh_heap_bytes);
                }));
    text += row("shared libraries", cells(libraries_cell));
    return text;
}

std::string runs_failed(int count) { return std::to_string(count) + " runs failed"; }

std::string flush_cell(int count) { return count < 0 ? "–" : std::to_string(count); }

std::string quartiles_cell(const Spread& s, const char* unit) {
    if (s.median < 0) return "–";
    return format("%.2f ", s.median) + unit + " (" + format("%.2f", s.q1) + "…" + format("%.2f", s.q3) + ")";
}

// Units are powers of 1024: 1000 shows as "1000 B" and 1536 as "1.5 KB".
std::string bytes_cell(long count) {
    if (count < 0) return "–";
    if (count >= 1048576) return format("%.1f MB", static_cast<double>(count) / 1048576.0);
    if (count >= 1024) return format("%.1f KB", static_cast<double>(count) / 1024.0);
    return std::to_string(count) + " B";
}

std::string config_table(const std::vector<ConfigCase>& cases) {
    // These lists run in parallel: every case must add one entry to each, even if only a dash, or
    // later cells slide under the wrong title.
    std::vector<std::string> titles, separator, times, ratios, floors, over_floor, flushes, reads, flush_times;
    const double base = cases.empty() ? -1 : spread_of(cases.front().run_ms).median;
    for (const ConfigCase& c : cases) {
        titles.push_back(c.title);
        separator.push_back("---");
        const Spread s = spread_of(c.run_ms);
        std::string cell = quartiles_cell(s, "ms");
        if (c.unexpected_runs > 0) cell += ", " + std::to_string(c.unexpected_runs) + " runs failed";
        times.push_back(cell);
        // A base of zero or -1 gives a dash, which avoids a division by zero and a ratio to a time
        // that was not measured.
        ratios.push_back(s.median < 0 || base <= 0 ? "–" : format("%.1f×", s.median / base));
        const Spread f = spread_of(c.floor_ms);
        std::string floor_cell = quartiles_cell(f, "ms");
        if (c.floor_unexpected_runs > 0) floor_cell += ", " + runs_failed(c.floor_unexpected_runs);
        floors.push_back(floor_cell);
        over_floor.push_back(s.median < 0 || f.median <= 0 ? "–" : format("%.2f×", s.median / f.median));
        flushes.push_back(flush_cell(c.flushes) + " / " + flush_cell(c.floor_flushes));
        reads.push_back(bytes_cell(c.bytes_read) + " / " + bytes_cell(c.floor_bytes_read));
        flush_times.push_back(quartiles_cell(spread_of(c.floor_flush_ms), "ms"));
    }
    // The cost of a megabyte, on each place: between the smallest and the
    // largest file of the cases there that name their size and have a floor.
    std::string per_mb;
    std::vector<std::string> places;
    for (const ConfigCase& c : cases) {
        if (std::find(places.begin(), places.end(), c.place) == places.end()) places.push_back(c.place);
    }
    for (const std::string& place : places) {
        const ConfigCase* small = nullptr;
        const ConfigCase* large = nullptr;
        for (const ConfigCase& c : cases) {
            // Cases without times are passed over because their median of -1 would enter the
            // subtraction below as if it were a time.
            if (c.place != place || c.megabytes <= 0 || c.floor_ms.empty() || c.run_ms.empty()) continue;
            if (small == nullptr || c.megabytes < small->megabytes) small = &c;
            if (large == nullptr || c.megabytes > large->megabytes) large = &c;
        }
        // A place with one usable case, or with equal sizes only, gets no line; the size
        // difference used as divisor is thus above zero.
        if (small == nullptr || large == nullptr || large->megabytes <= small->megabytes) continue;
        const double mb = large->megabytes - small->megabytes;
        // Subtracting cancels the cost that does not depend on size: 5 ms at 1 MB and 25 ms at 11
        // MB give 20 / 10 = 2.000 ms per MB.
        const double termset = (spread_of(large->run_ms).median - spread_of(small->run_ms).median) / mb;
        const double floor = (spread_of(large->floor_ms).median - spread_of(small->floor_ms).median) / mb;
        // The leading line break leaves a blank line after the table, without which Markdown would
        // take the sentence as another row.
        per_mb += "\nPer MB on " + place + " (from " + small->title + " to " + large->title + "): termset " +
                  format("%.3f ms", termset) + ", the floor " + format("%.3f ms", floor) + ".\n";
    }
    return row("", titles) + row("---", separator) +
           row("whole termset run, median (quartiles)", times) +
           row("time over the small complete file's", ratios) +
           row("the floor of a durable edit, median (quartiles)", floors) +
           row("termset over the floor", over_floor) +
           row("flushes, termset / floor", flushes) +
           row("bytes read from files, termset / floor", reads) +
           row("the floor's five flushes alone, median (quartiles)", flush_times) + per_mb;
}

}  // namespace

// Takes its own copy, so sorting leaves the caller's order of runs alone. An empty list returns
// the defaults of -1.
Spread spread_of(std::vector<double> values) {
    Spread s;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    s.median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    s.min = values.front();
    s.max = values.back();
    // Quartiles are actual measured values, with the index rounded down and no interpolation: for
    // 10 values they are those at index 2 and 6, while the median averages index 4 and 5.
    s.q1 = values[(n - 1) / 4];
    s.q3 = values[(3 * (n - 1)) / 4];
    return s;
}

std::string report(const RunDescription& description, const std::vector<Subject>& subjects,
                   const std::vector<ConfigCase>& config_cases) {
    std::string text;
    for (const std::string& line : description.lines) text += "- " + line + "\n";
    // The blank line ends the list, so that the table is not read as part of its last item.
    text += '\n';
    text += start_up_table(subjects);
    if (!config_cases.empty()) {
        text += '\n';
        text += config_table(config_cases);
    }
    return text;
}
