// The console bytes termset is expected to produce, put together from the
// screen's formats. Every line feed the program prints reaches the console as
// carriage return and line feed; echoed keys reach it as typed.
#pragma once

#include <string>
#include <vector>

namespace kit {

struct Entry {
    long number;
    std::string name;
};

// Entries first..last of a catalog whose entry i is names[i - 1].
std::vector<Entry> page(const std::vector<std::string>& names, long first, long last);

// One whole catalog screen. version: the text shown in the catalog version
// line, or nullptr when the line is left out (no catalog).
std::string screen(const std::string* version, const std::vector<Entry>& entries,
                   const std::string& current);

// The screen drawn without a catalog.
std::string screen_without_catalog(const std::string& current);

std::string title_lines();
// The title lines and the catalog version line: the top of a screen that
// has a catalog.
std::string catalog_top(const std::string& version);
std::string entry_slot(long number, const std::string& name);

// Messages of the command loop, up to where the program waits for a key.
std::string invalid_entry();
std::string custom_terminal_advice();

// The failure report, up to its key wait.
std::string fio_error(int number, const std::string& file);

// Messages of the CONFIG.SYS check. The key waits are included with the
// line break that follows the key.
std::string press_any_key();
std::string checking_ansi(bool present);
std::string config_sys_missing();
std::string config_sys_complete();
std::string config_sys_extended();
// What the PC build prints when \ANSI.SYS is there and \CONFIG.SYS is complete.
std::string quiet_check();

}  // namespace kit
