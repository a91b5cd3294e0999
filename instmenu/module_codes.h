// The installable modules of the suite: four-letter module codes, indexed by
// menu number. The third and fourth letters are the entry's short code.
#pragma once

constexpr int MODULE_COUNT = 13;

// Index 0 is unused; 1 to MODULE_COUNT are the menu entries.
extern const char* const module_codes[MODULE_COUNT + 1];
