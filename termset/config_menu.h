// The start-up menu of \CONFIG.SYS as DOS reads it: which blocks each
// choice of the [MENU] runs, and so whether every choice loads the ANSI.SYS
// driver and sets FILES. A choice reads the [COMMON] blocks (and the lines
// before the first block), its own block wherever a header of its name
// stands, and the blocks these include (INCLUDE=), in file order. Pure
// logic over the lines' facts; it reads no file.
#pragma once

#include <cstdint>

#include "termset/config_line.h"

// Blocks the check keeps apart, [COMMON] and [MENU] among them; the blocks
// one block includes, offers as choices, or as submenus, each.
constexpr uint8_t CONFIG_BLOCK_COUNT = 32;
constexpr uint8_t CONFIG_BLOCK_LINKS = 16;
// The blocks a choice has read are told by the bits of one word.
static_assert(CONFIG_BLOCK_COUNT <= 32);

struct ConfigBlock {
    char name[CONFIG_BLOCK_NAME_MAX + 1];
    uint8_t length;
    bool headed;          // a header of its name stands in the file
    bool loads_ansi_sys;  // a line of its own does
    bool sets_enough_files;
    uint8_t include_count;
    uint8_t item_count;
    uint8_t submenu_count;
    uint8_t includes[CONFIG_BLOCK_LINKS];
    uint8_t items[CONFIG_BLOCK_LINKS];
    uint8_t submenus[CONFIG_BLOCK_LINKS];
};

struct ConfigMenu {
    bool overflow;   // more than the tables hold: read as a file without a menu
    bool has_menu;   // a [MENU] header stands in the file
    uint8_t current; // the block the lines belong to now
    uint8_t count;
    ConfigBlock blocks[CONFIG_BLOCK_COUNT];  // 0: [COMMON]; 1: [MENU]
};

// Each start-up choice, in the menu's order, and what it reads.
struct ConfigChoices {
    uint8_t count;
    uint8_t block[CONFIG_BLOCK_COUNT];
    uint32_t reads[CONFIG_BLOCK_COUNT];  // the blocks it reads, a bit each
    bool loads_ansi_sys[CONFIG_BLOCK_COUNT];
    bool sets_enough_files[CONFIG_BLOCK_COUNT];
};

// The block that every choice reads.
constexpr uint32_t CONFIG_COMMON_BLOCK = 1;

// Before the first line.
void config_menu_start(ConfigMenu& menu);
// Takes in what one line (from its first byte) told.
void config_menu_line(ConfigMenu& menu, const ConfigLine& facts);
// The choices of the menu; false where the file has no menu that the
// check can read: no [MENU], no choice in it whose block stands in the
// file, or more than the tables hold.
bool config_menu_choices(const ConfigMenu& menu, ConfigChoices& choices);

// The blocks (a bit each) that a setting goes under, so that each choice
// without it (has[i] false) reads it once: [COMMON] where no choice has
// it; otherwise the blocks of the choices without it, in the menu's order,
// each only where no choice reads it twice and none that has it reads it
// again, as a block may be another choice's too (INCLUDE=). A choice that
// cannot get it so is left without.
uint32_t config_menu_targets(const ConfigChoices& choices, const bool* has);
