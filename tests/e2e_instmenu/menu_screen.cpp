/*
 * Builds the screen text that runs of the menu program are compared with: title and prompt are
 * fixed here, while the banner is cut from a real run, so comparing whole screens cannot show a
 * wrong banner.
 */
#include "menu_screen.h"

namespace {

std::string repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

}  // namespace

const char* const HELP_MESSAGE =
    "\r\nPlease Enter A Number From The Above Menu\a    Please Enter RTN to Continue:";
const char* const INVALID_MESSAGE = "\r\nInvalid Entry.\a    Please Enter RTN to Continue:";

std::string menu_title() {
    return repeat("\r\n", 25) + std::string(24, ' ') + "Brevandor Installation Menu\r\n" +
           std::string(79, '-') + "\r\n";
}

std::string menu_prompt() { return std::string(79, '-') + "\r\nSelect- Quit,#:"; }

RunOptions instmenu_run(const std::string& input) {
    RunOptions options;
    options.program = INSTMENU_PROGRAM;
    options.input = input;
    options.timeout_ms = 10000;
    return options;
}

std::string menu_banner_block() {
    // The static makes the program run once, at the first call; later calls reuse the block.
    static const std::string block = [] {
        const RunResult run = run_program(instmenu_run("q\r"));
        // The title takes 184 bytes, so the banner is the 1539 bytes (19 * 81) from offset 184;
        // substr throws if the output is shorter than the title.
        return run.output.substr(menu_title().size(), BANNER_LINES * BANNER_LINE_BYTES);
    }();
    return block;
}

std::string menu_screen() { return menu_title() + menu_banner_block() + menu_prompt(); }

std::string expand_screens(const std::string& pattern) {
    const std::string marker = "<menu>";
    std::string text;
    size_t from = 0;
    for (size_t at; (at = pattern.find(marker, from)) != std::string::npos;) {
        text += pattern.substr(from, at - from) + menu_screen();
        from = at + marker.size();
    }
    return text + pattern.substr(from);
}
