// What one line of \CONFIG.SYS tells the check: whether it loads the ANSI.SYS
// driver, whether it sets FILES to enough, and what it says of the start-up
// menu: a block's header, an INCLUDE, a MENUITEM or a SUBMENU, with the
// block it names. Pure logic over the line's bytes; it reads no file.
#pragma once

#include <cstdint>

// FILES lines with a smaller number leave too few file handles.
constexpr uint16_t CONFIG_FILES_LEAST = 20;

// Longest name of a start-up menu block.
constexpr uint8_t CONFIG_BLOCK_NAME_MAX = 70;

// What the block name of a line belongs to.
enum class ConfigNamed : uint8_t {
    nothing,
    header,     // [name]: the block begins
    include,    // INCLUDE=name: the block's lines are read here too
    menu_item,  // MENUITEM=name[,text]: a start-up choice that reads the block
    submenu,    // SUBMENU=name[,text]: the block is a menu of further choices
};

struct ConfigLine {
    bool loads_ansi_sys;     // DEVICE or DEVICEHIGH with ANSI.SYS as its file, or
                             // INSTALL or INSTALLHIGH of a device loader loading it
    bool sets_enough_files;  // FILES=n with n at least CONFIG_FILES_LEAST
    bool block_header;       // [name]: a start-up menu block begins
    bool common_block;       // and it is [COMMON]
    ConfigNamed named;
    const char* name;        // the block's name in the line, name_length bytes
    uint8_t name_length;     // 0 for none, or one longer than a block name can be
};

// False when the length bytes from a line's first cannot begin a line that
// tells the check anything: read_config_line would find nothing in it.
bool config_line_may_tell(const char* line, uint16_t length);

// Reads a line given from its first byte, NUL-terminated. A remark (REM, or
// ';' as the first non-blank) counts for nothing.
void read_config_line(const char* line, ConfigLine& facts);
