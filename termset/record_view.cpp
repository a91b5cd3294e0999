#include "termset/record_view.h"

#include "runtime/char_class.h"
#include "runtime/text.h"
#include "termset/state.h"

namespace {

constexpr char DEFAULT_CATALOG_VERSION[] = "01.00";

}  // namespace

void catalog_version_shown(const unsigned char* header, char* version) {
    // Bounded: a longer version text, or one without a NUL, must not run
    // past the 6 characters of the field.
    text_copy_n(version, reinterpret_cast<const char*>(header + CATALOG_VERSION_OFFSET),
                CATALOG_VERSION_SHOWN);
    version[CATALOG_VERSION_SHOWN] = '\0';
    if (is_blank(version)) text_copy(version, DEFAULT_CATALOG_VERSION);
}

bool console_record_set_up(const unsigned char* record) {
    return (char_class(record[TERMINAL_NAME_OFFSET]) & CC_PRINTABLE) != 0;
}

void console_terminal_shown(const unsigned char* record, char* name) {
    if (console_record_set_up(record)) {
        text_copy_n(name, terminal_name(record), TERMINAL_NAME_LENGTH);
    } else {
        text_copy(name, UNDEFINED_TERMINAL);
    }
    name[TERMINAL_NAME_LENGTH] = '\0';
}
