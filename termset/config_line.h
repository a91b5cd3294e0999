// What one line of \CONFIG.SYS tells the check: whether it loads the ANSI.SYS
// driver, whether it sets FILES to enough, whether it opens a start-up menu
// block. Pure logic over the line's bytes; it reads no file.
#pragma once

#include <cstdint>

// FILES lines with a smaller number leave too few file handles.
constexpr uint16_t CONFIG_FILES_LEAST = 20;

struct ConfigLine {
    bool loads_ansi_sys;     // DEVICE or DEVICEHIGH, with ANSI.SYS as its file
    bool sets_enough_files;  // FILES=n with n at least CONFIG_FILES_LEAST
    bool block_header;       // [name]: a start-up menu block begins
    bool common_block;       // and it is [COMMON]
};

// Reads a line given from its first byte, NUL-terminated. A remark (REM, or
// ';' as the first non-blank) counts for nothing.
void read_config_line(const char* line, ConfigLine& facts);
