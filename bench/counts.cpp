/*
 * Turns the text that strace, valgrind and the dynamic loader print into numbers and names. For
 * system calls, trace_calls first makes a clean list with one entry per call, and the counting
 * functions then work on positions in that list: one finds the first wait for input, the other
 * starts from there to measure a command. Heap use and libraries are read straight from their own
 * text. A count that cannot be found is reported as -1 or false, never as 0.
 */
#include "counts.h"

#include <cctype>
#include <map>
#include <regex>
#include <sstream>

namespace {

// "1234  read(0, ..." -> pid 1234 and "read(0, ..."
std::string without_pid(const std::string& line, std::string& pid) {
    size_t at = 0;
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) ++at;
    // A line without a number in front gives an empty pid, which serves as a key like any other.
    pid = line.substr(0, at);
    while (at < line.size() && line[at] == ' ') ++at;
    return line.substr(at);
}

bool starts_with(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

long number_without_commas(const std::string& text) {
    std::string digits;
    for (char c : text) {
        // "269,990" becomes 269990; text without a digit gives -1.
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    }
    return digits.empty() ? -1 : std::stol(digits);
}

}  // namespace

std::vector<std::string> trace_calls(const std::string& log) {
    static const std::string UNFINISHED = " <unfinished ...>";
    std::vector<std::string> calls;
    // Positions are kept rather than references, because calls moves its strings as it grows. The
    // pid keeps processes apart whose lines are mixed.
    std::map<std::string, size_t> cut_calls;  // pid -> its call cut in two
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        std::string pid;
        const std::string call = without_pid(line, pid);
        // Notes of an exit or a signal are not calls and would raise the counts.
        if (call.empty() || starts_with(call, "+++") || starts_with(call, "---")) continue;
        if (starts_with(call, "<...")) {
            // "<... read resumed>rest": the rest of the call cut before.
            const auto cut = cut_calls.find(pid);
            const size_t rest = call.find("resumed>");
            if (cut != cut_calls.end() && rest != std::string::npos) {
                // "resumed>" is 8 characters long; what follows it completes the entry, which
                // stays where the call began.
                calls[cut->second] += call.substr(rest + 8);
                cut_calls.erase(cut);
            }
            continue;
        }
        if (call.size() >= UNFINISHED.size() &&
            call.compare(call.size() - UNFINISHED.size(), UNFINISHED.size(), UNFINISHED) == 0) {
            cut_calls[pid] = calls.size();
            std::string head = call.substr(0, call.size() - UNFINISHED.size());
            while (!head.empty() && head.back() == ' ') head.pop_back();
            // Exactly one space is put back: "read(0," and the rest "\"\\r\", 1)" become read(0,
            // "\r", 1), the form that calls_for_command looks for.
            calls.push_back(head + (head.back() == '(' ? "" : " "));
            continue;
        }
        calls.push_back(call);
    }
    return calls;
}

bool is_wait_for_input(const std::string& call) {
    if (starts_with(call, "read(0,")) return true;
    static const std::regex poll_call(R"(^(poll|ppoll|select|pselect6|epoll_wait|epoll_pwait)\()");
    if (!std::regex_search(call, poll_call)) return false;
    // Only the third argument counts: "], 1, 0)" returns at once, "], 1, -1)" may block.
    static const std::regex zero_poll_timeout(R"(^poll\(.*\], \d+, 0\))");
    if (std::regex_search(call, zero_poll_timeout)) return false;
    if (call.find("{tv_sec=0, tv_nsec=0}") != std::string::npos) return false;
    if (call.find("{tv_sec=0, tv_usec=0}") != std::string::npos) return false;
    return true;
}

int calls_to_first_wait(const std::vector<std::string>& calls) {
    for (size_t i = 0; i < calls.size(); ++i) {
        // The position counts from 0, so adding 1 includes the wait itself.
        if (is_wait_for_input(calls[i])) return static_cast<int>(i + 1);
    }
    return -1;
}

int calls_for_command(const std::vector<std::string>& calls) {
    const int first_wait = calls_to_first_wait(calls);
    if (first_wait < 0) return -1;
    // The search starts at the first wait, since that read may already hold the Enter. With the
    // Enter at position 4 and the next wait at 8 the result is 4.
    size_t enter = static_cast<size_t>(first_wait) - 1;
    while (enter < calls.size() && !starts_with(calls[enter], "read(0, \"\\r\"")) ++enter;
    for (size_t i = enter + 1; i < calls.size(); ++i) {
        if (is_wait_for_input(calls[i])) return static_cast<int>(i - enter);
    }
    return -1;
}

bool heap_usage(const std::string& log, long& allocations, long& bytes) {
    static const std::regex usage(
        R"(total heap usage: ([0-9,]+) allocs, [0-9,]+ frees, ([0-9,]+) bytes allocated)");
    std::smatch found;
    if (!std::regex_search(log, found, usage)) return false;
    allocations = number_without_commas(found[1]);
    bytes = number_without_commas(found[2]);
    return true;
}

std::vector<std::string> shared_libraries(const std::string& listing) {
    std::vector<std::string> libraries;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t arrow = line.find(" => ");
        // Lines without an arrow name no library that was looked up.
        if (arrow == std::string::npos) continue;  // the loader, the vDSO
        size_t start = 0;
        while (start < arrow && std::isspace(static_cast<unsigned char>(line[start]))) ++start;
        libraries.push_back(line.substr(start, arrow - start));
    }
    return libraries;
}
