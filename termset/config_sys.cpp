#include "termset/config_sys.h"

#include "runtime/console.h"
#include "runtime/text.h"
#include "termset/config_line.h"
#include "termset/config_menu.h"
#include "termset/state.h"

namespace {

char ansi_sys_name[] = "\\ANSI.SYS";
char config_sys_name[] = "\\CONFIG.SYS";
char config_old_name[] = "\\CONFIG.OLD";

constexpr char END_OF_FILE_MARK[] = "\x1a";

// The lines an addition may hold, without their line ends, in their order:
// what every choice lacks, in a block that every choice runs; then what
// some choices lack, under a header of each of them.
constexpr char COMMON_HEADER[] = "[COMMON]";
constexpr char DEVICE_LINE[] = "DEVICE=ANSI.SYS";
constexpr char FILES_LINE[] = "FILES=25";
constexpr uint16_t LINE_END_MAX = 2;
constexpr uint16_t ADDITION_MAX =
    LINE_END_MAX + sizeof COMMON_HEADER + sizeof DEVICE_LINE + sizeof FILES_LINE + LINE_END_MAX * 3 +
    CONFIG_BLOCK_COUNT * (CONFIG_BLOCK_NAME_MAX + 2 + sizeof DEVICE_LINE + sizeof FILES_LINE + LINE_END_MAX * 3) +
    sizeof END_OF_FILE_MARK;

struct CheckState {
    bool ansi_missing = false;
    bool device_found = false;
    bool files_found = false;
    // What the scan saw of the text's shape.
    bool text_seen = false;          // a byte before the first ^Z
    bool ends_with_line_feed = false;
    bool carriage_return_seen = false;  // a line ends in CR (with or without LF)
    bool line_feed_alone_seen = false;  // a line ends in LF alone
    bool has_blocks = false;         // start-up menu blocks
    bool last_block_common = false;
    ConfigMenu menu = {};
    uint32_t text_end = 0;            // where the text ends: its first ^Z, or the file's end
    FioHandle config_sys = -1;
    char line[CONFIG_LINE_MAX + 1] = {};
    TextBlock text = {};
};

void check(int error, const char* file_name) {
    if (error != 0) report_fio_error(static_cast<int16_t>(error), file_name);
}

// The text of a new \CONFIG.SYS.
const char* text_to_create(const CheckState& state) {
    return state.ansi_missing ? CONFIG_TEXT_FILES : CONFIG_TEXT_FULL;
}

// Where the lines the file lacks go: the blocks of the start-up menu (a bit
// each; [COMMON], or a file without a menu, is CONFIG_COMMON_BLOCK).
struct Lacks {
    uint32_t device;
    uint32_t files;
    ConfigChoices choices;
};

// Whether the text lacks a setting, and where it goes. In a file with a
// start-up menu a setting counts only when every choice reads it; one that
// no choice reads goes into a block that all of them run, one that some
// choices lack under a header of each of those.
bool find_lacks(const CheckState& state, Lacks& lacks) {
    const bool device_needed = !state.ansi_missing;
    if (!config_menu_choices(state.menu, lacks.choices)) {
        lacks.choices.count = 0;
        lacks.device = device_needed && !state.device_found ? CONFIG_COMMON_BLOCK : 0;
        lacks.files = !state.files_found ? CONFIG_COMMON_BLOCK : 0;
    } else {
        lacks.device = device_needed ? config_menu_targets(lacks.choices, lacks.choices.loads_ansi_sys) : 0;
        lacks.files = config_menu_targets(lacks.choices, lacks.choices.sets_enough_files);
    }
    return lacks.device != 0 || lacks.files != 0;
}

// What completes the text: only the lines it lacks, on lines of their own
// that end as the file's lines do, then the end-of-file mark.
uint16_t build_addition(const CheckState& state, const Lacks& lacks, char* addition) {
    // LF alone where every line of the file ends so, CR LF otherwise.
    const char* line_end = state.line_feed_alone_seen && !state.carriage_return_seen ? "\n" : "\r\n";
    uint16_t length = 0;
    const auto add = [&](const char* text) {
        text_copy(addition + length, text);
        length = static_cast<uint16_t>(length + text_length(text));
    };
    const auto add_line = [&](const char* text) {
        add(text);
        add(line_end);
    };
    if (state.text_seen && !state.ends_with_line_feed) add(line_end);
    if (((lacks.device | lacks.files) & CONFIG_COMMON_BLOCK) != 0) {
        if (state.has_blocks && !state.last_block_common) add_line(COMMON_HEADER);
        if ((lacks.device & CONFIG_COMMON_BLOCK) != 0) add_line(DEVICE_LINE);
        if ((lacks.files & CONFIG_COMMON_BLOCK) != 0) add_line(FILES_LINE);
    }
    for (uint8_t i = 0; i < lacks.choices.count; ++i) {
        const uint8_t block = lacks.choices.block[i];
        const uint32_t bit = uint32_t{1} << block;
        if (bit == CONFIG_COMMON_BLOCK || ((lacks.device | lacks.files) & bit) == 0) continue;
        add("[");
        add(state.menu.blocks[block].name);
        add_line("]");
        if ((lacks.device & bit) != 0) add_line(DEVICE_LINE);
        if ((lacks.files & bit) != 0) add_line(FILES_LINE);
    }
    add(END_OF_FILE_MARK);
    return length;
}

void write_at_position(const void* bytes, int16_t length, FioHandle handle, const char* file_name) {
    check(fio(FIO_WRITE, bytes, int32_t{-1}, length, handle), file_name);
}

// The next piece of \CONFIG.SYS, in *piece; false at the end of its text.
// A read that fails is reported on \CONFIG.SYS: a fault is never taken for
// the end.
bool next_piece(CheckState& state, const char** piece, uint32_t* position) {
    const int16_t result = read_text_piece(piece, state.line, position, state.config_sys, state.text);
    if (result == TEXT_PIECE) return true;
    if (result != TEXT_END) check(result, config_sys_name);
    return false;
}

// What a piece that begins a line tells the check. Most lines tell it
// nothing and are not copied to be read.
void take_directive(CheckState& state, const char* piece, uint16_t length) {
    if (!config_line_may_tell(piece, length)) return;
    if (piece != state.line) {
        mem_move(piece, state.line, length);
        state.line[length] = '\0';
    }
    ConfigLine facts;
    read_config_line(state.line, facts);
    if (facts.loads_ansi_sys) state.device_found = true;
    if (facts.sets_enough_files) state.files_found = true;
    if (facts.block_header) {
        state.has_blocks = true;
        state.last_block_common = facts.common_block;
    }
    config_menu_line(state.menu, facts);
}

// Closing a written file commits it; one that is not safely on the disk is
// a failure, reported before anything goes on on its strength.
void close_written(FioHandle handle, const char* file_name) { check(fio(FIO_CLOSE, handle), file_name); }

// Without \ANSI.SYS the driver is not needed; the file is only looked for.
void look_for_ansi_sys(CheckState& state) {
    con_print("\nChecking for %s\n", ansi_sys_name);
    FioHandle handle = -1;
    const int error = fio(FIO_OPEN, ansi_sys_name, 0, &handle);
    if (error == 1) {
        con_print("%s not found. Assuming not needed.\n", ansi_sys_name);
        state.ansi_missing = true;
        press_any_key();
        return;
    }
    check(error, ansi_sys_name);
    fio(FIO_CLOSE, handle);
}

void create_config_sys(const CheckState& state) {
    exit_status = 1;
    con_print("%s not found. Creating:\n", config_sys_name);
    FioHandle handle = -1;
    check(fio(FIO_CREATE, config_sys_name, 1, &handle), config_sys_name);
    const char* text = text_to_create(state);
    check(fio(FIO_WRITE, static_cast<const void*>(text), int32_t{0},
              static_cast<int16_t>(text_length(text)), handle),
          config_sys_name);
    close_written(handle, config_sys_name);
    press_any_key();
}

// What the last byte of a piece tells of the text's line ends. The line
// feed after a carriage return is a piece of its own, which holds no
// directive: it is taken here without a pass of its own where the block
// holds it. True when the piece ends its line.
bool end_piece(CheckState& state, char last, uint32_t* position) {
    if (last == '\r') {
        state.carriage_return_seen = true;
        if (take_line_feed(position, state.text)) last = '\n';
    } else if (last == '\n') {
        state.line_feed_alone_seen = true;
    }
    state.text_seen = true;
    state.ends_with_line_feed = last == '\n';
    return last == '\r' || last == '\n';
}

// Takes the whole lines from *position on that the block holds and that
// tell the check nothing, where they lie, up to one that may.
void skip_plain_lines(CheckState& state, uint32_t* position) {
    for (;;) {
        const char* piece = nullptr;
        const uint16_t length = held_line(&piece, *position, state.text);
        if (length == 0 || config_line_may_tell(piece, length)) return;
        *position += length;
        end_piece(state, piece[length - 1], position);
    }
}

void scan_config_sys(CheckState& state) {
    con_print("%s found. Checking for completeness\n", config_sys_name);
    uint32_t position = 0;
    bool line_start = true;
    state.text.valid = false;
    config_menu_start(state.menu);
    for (;;) {
        if (line_start) skip_plain_lines(state, &position);
        const uint32_t piece_start = position;
        const char* piece = nullptr;
        if (!next_piece(state, &piece, &position)) break;
        const auto length = static_cast<uint16_t>(position - piece_start);
        // Only a piece that begins a line holds a directive; the rest of a
        // line longer than a piece is its value.
        if (line_start) take_directive(state, piece, length);
        // The piece's last byte from its length: a NUL byte is a byte too.
        line_start = end_piece(state, piece[length - 1], &position);
    }
    state.text_end = position;
}

// Copies \CONFIG.SYS up to its first ^Z, where the scan found the text to
// end, into \CONFIG.OLD a block at a time, straight from the block read,
// and ends the copy with one ^Z; \CONFIG.OLD is complete and committed on
// return. Returns the offset where the copy stopped.
uint32_t back_up_config_sys(CheckState& state) {
    FioHandle backup = -1;
    check(fio(FIO_CREATE, config_old_name, 1, &backup), config_old_name);
    uint32_t position = 0;
    for (;;) {
        const unsigned char* bytes = nullptr;
        uint16_t count = 0;
        const int16_t result = read_text_span(&bytes, &count, position, state.text_end, state.config_sys, state.text);
        if (result == TEXT_END) break;
        check(result, config_sys_name);
        write_at_position(static_cast<const void*>(bytes), static_cast<int16_t>(count), backup, config_old_name);
        position += count;
    }
    write_at_position(static_cast<const void*>(END_OF_FILE_MARK), int16_t{1}, backup, config_old_name);
    close_written(backup, config_old_name);
    return position;
}

// Puts the end-of-file mark back where the addition began, so that a file
// whose addition failed part way reads as it did before, not with a broken
// last line that a later run would back up over the good \CONFIG.OLD.
void undo_partial_addition(const CheckState& state, uint32_t end) {
    fio(FIO_SEEK, state.config_sys, end);
    fio(FIO_WRITE, static_cast<const void*>(END_OF_FILE_MARK), int32_t{-1}, int16_t{1},
        state.config_sys);
}

// Adds the missing lines at the end of the text. A failed positioning or
// append is a failure too, reported on \CONFIG.SYS, not a changed file.
void append_to_config_sys(const CheckState& state, const Lacks& lacks, uint32_t end) {
    int error = fio(FIO_SEEK, state.config_sys, end);
    if (error == 0) {
        char addition[ADDITION_MAX];
        const uint16_t length = build_addition(state, lacks, addition);
        error = fio(FIO_WRITE, static_cast<const void*>(addition), int32_t{-1},
                    static_cast<int16_t>(length), state.config_sys);
        if (error != 0) undo_partial_addition(state, end);
    }
    check(error, config_sys_name);
}

void complete_config_sys(CheckState& state, const Lacks& lacks) {
    con_print("%s is missing information. Adding.\n", config_sys_name);
    const uint32_t end = back_up_config_sys(state);
    append_to_config_sys(state, lacks, end);
    close_written(state.config_sys, config_sys_name);
    exit_status = 1;
    press_any_key();
}

}  // namespace

void press_any_key() {
    con_print("\nPress any key to continue:");
    key_wait(0);
    con_print("\n");
}

void check_config_sys() {
    exit_status = 0;
    CheckState state;
    look_for_ansi_sys(state);

    con_print("Checking for %s\n", config_sys_name);
    const int error = fio(FIO_OPEN, config_sys_name, 0, &state.config_sys);
    if (error == 1) {
        create_config_sys(state);
        return;
    }
    check(error, config_sys_name);

    scan_config_sys(state);
    Lacks lacks;
    if (!find_lacks(state, lacks)) {
        con_print("%s checks ok!\n", config_sys_name);
        fio(FIO_CLOSE, state.config_sys);
        return;
    }
    complete_config_sys(state, lacks);
}
