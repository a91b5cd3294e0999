#include "instmenu/menu_choice.h"

#include "instmenu/module_codes.h"
#include "runtime/console.h"
#include "runtime/text.h"

namespace {

constexpr char CONTROL_Z = 26;
constexpr int SIGNIFICANT_CHARACTERS = 4;
constexpr int CUSTOM_ENTRY = 99;

// Replaces a short code or a module code by the entry's menu number.
void replace_module_code(char* line) {
    for (int i = 1; i <= MODULE_COUNT; ++i) {
        const char* code = module_codes[i];
        if (text_compare_n(line, code + 2, 2) == 0 || text_compare_n(line, code, 4) == 0) {
            buf_print(line, "%d", i);
            return;
        }
    }
}

}  // namespace

MenuChoice menu_choice(char* line) {
    // ^Z is tested on the line as typed, before it is cut or upper-cased.
    if (line[0] == CONTROL_Z) return {MenuChoice::EXIT, STATUS_QUIT};

    if (text_length(line) > SIGNIFICANT_CHARACTERS) line[SIGNIFICANT_CHARACTERS] = '\0';
    text_upper(line);
    if (text_compare_n(line, "UT", 2) == 0) text_copy(line, "99");
    replace_module_code(line);

    if (line[0] == 'Q') return {MenuChoice::EXIT, STATUS_QUIT};
    if (line[0] == '#') return {MenuChoice::HELP, 0};

    const int number = text_to_int(line);
    if (number >= 1 && number <= MODULE_COUNT) return {MenuChoice::EXIT, number + 1};
    if (number == CUSTOM_ENTRY) return {MenuChoice::EXIT, STATUS_UTILITIES};
    return {MenuChoice::INVALID, 0};
}
