/*
 * Puts together the exact text a run should print, from small pieces that tests join in the order
 * the program prints them, with the echoed keys in between. The functions keep no state and depend
 * only on their arguments. A changed space or line break here alters what many tests expect.
 */
#include "kit_screen.h"

#include <cstdio>

namespace kit {

namespace {

const std::string kNewLine = "\r\n";

std::string repeat(int n, const std::string& what) {
    std::string out;
    for (int i = 0; i < n; ++i) out += what;
    return out;
}

std::string line(const std::string& text) { return text + kNewLine; }

}  // namespace

// A last below first gives no entries, which is how an empty catalog is drawn; a last beyond the
// names throws from at().
std::vector<Entry> page(const std::vector<std::string>& names, long first, long last) {
    std::vector<Entry> entries;
    for (long i = first; i <= last; ++i) entries.push_back({i, names.at(i - 1)});
    return entries;
}

// A slot is 3 + 1 + 22 = 26 columns for numbers up to 999, so three fill 78. The precision cuts
// longer names, and the padding keeps the columns in line.
std::string entry_slot(long number, const std::string& name) {
    char slot[64];
    std::snprintf(slot, sizeof slot, "%3ld-%-22.22s", number, name.c_str());
    return slot;
}

// The version here is the title's own and stays "01.00" whatever the catalog header says.
std::string title_lines() {
    const std::string title = std::string(32, ' ') + "Quick Specify Terminal" +
                              std::string(15, ' ') + "Ver:";
    return repeat(26, kNewLine) + line(title + "01.00") + line(std::string(79, '-'));
}

std::string catalog_top(const std::string& version) {
    return title_lines() + line(std::string(24, ' ') + "*** SCRNDEF.DAT Ver.:" + version + ": ***");
}

std::string screen(const std::string* version, const std::vector<Entry>& entries,
                   const std::string& current) {
    std::string out = version ? catalog_top(*version) : title_lines();
    std::string row;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        row += entry_slot(entries[i].number, entries[i].name);
        if (i % 3 == 2) {
            out += line(row);
            row.clear();
        }
    }
    // The custom slot joins whatever is left in row: after 4 entries it follows entry 4, after 3
    // it stands on a line of its own, and after 47 it takes the third column of row 16.
    out += line(row + " 99-Custom Terminal");
    out += line(std::string(80, '-'));
    out += line("Currently Set Up As:" + current + ": For Console Number:0:");
    out += kNewLine;
    out += "Select- Quit,Roll,#:";
    return out;
}

std::string screen_without_catalog(const std::string& current) {
    return screen(nullptr, {}, current);
}

// The leading line break is needed because the echoed answer ends in a bare carriage return. The
// key that ends the wait is not echoed, so the next screen follows directly.
std::string invalid_entry() { return kNewLine + "Invalid Entry\a  Touch RTN To Continue:"; }

std::string custom_terminal_advice() {
    return repeat(26, kNewLine) + line(" Please select choice number 99 on the main menu,") +
           line("   Then choice number 2 - Specify Terminal, to setup a ") +
           line("   a custom terminal.") + repeat(3, kNewLine) + " Touch any key to continue:";
}

std::string fio_error(int number, const std::string& file) {
    return repeat(2, kNewLine) + "FIO ERROR #" + std::to_string(number) +
           " while accessing file " + file + repeat(2, kNewLine);
}

std::string press_any_key() { return kNewLine + "Press any key to continue:" + kNewLine; }

// Ends with the \CONFIG.SYS line, so one of the config_sys functions has to follow.
std::string checking_ansi(bool present) {
    std::string out = kNewLine + line("Checking for \\ANSI.SYS");
    if (!present) out += line("\\ANSI.SYS not found. Assuming not needed.") + press_any_key();
    return out + line("Checking for \\CONFIG.SYS");
}

std::string config_sys_missing() { return line("\\CONFIG.SYS not found. Creating:") + press_any_key(); }

std::string config_sys_complete() {
    return line("\\CONFIG.SYS found. Checking for completeness") + line("\\CONFIG.SYS checks ok!");
}

std::string config_sys_extended() {
    return line("\\CONFIG.SYS found. Checking for completeness") +
           line("\\CONFIG.SYS is missing information. Adding.") + press_any_key();
}

std::string quiet_check() { return checking_ansi(true) + config_sys_complete(); }

}  // namespace kit
