// The benchmark's scratch kit: a terminal catalog of 127 entries, the
// drive root's \ANSI.SYS, and \CONFIG.SYS files of chosen sizes.
#pragma once

#include <string>

constexpr int CATALOG_ENTRIES = 127;

// Writes SCRNDEF.DAT with CATALOG_ENTRIES terminal definitions.
void write_catalog(const std::string& path);

// A \CONFIG.SYS of ordinary DOS settings, filled up with remarks to exactly
// `size` bytes (0: no remarks). A complete one already loads ANSI.SYS and
// sets FILES, so the check has nothing to do; otherwise both are missing
// and the check adds them.
std::string config_sys_text(size_t size, bool complete);

void write_file(const std::string& path, const std::string& bytes, bool commit = false);
std::string read_file(const std::string& path);
