// The directives of a \CONFIG.SYS line, as DOS reads them:
//
//   [blanks] [n? | !] KEYWORD [?] [blanks] = value
//
// where "n?" and "!" are the menu prefixes of the start-up menus, and a
// '?' after the keyword asks the operator at boot. Blanks are spaces and
// tabs; letters count without regard to case.
#include "termset/config_line.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool is_letter(char c) { return upper(c) >= 'A' && upper(c) <= 'Z'; }
bool ends_line(char c) { return c == '\0' || c == '\r' || c == '\n'; }

const char* skip_blanks(const char* at) {
    while (is_blank(*at)) ++at;
    return at;
}

// True when the len bytes at at are word, letters compared without case.
bool same_word(const char* at, uint16_t len, const char* word) {
    uint16_t i = 0;
    for (; i < len && word[i] != '\0'; ++i) {
        if (upper(at[i]) != word[i]) return false;
    }
    return i == len && word[i] == '\0';
}

enum class Keyword { other, device, files, install, include, menu_item, submenu };

struct KeywordName {
    const char* name;
    Keyword keyword;
};

constexpr KeywordName KEYWORDS[] = {
    {"DEVICE", Keyword::device},
    {"DEVICEHIGH", Keyword::device},
    {"FILES", Keyword::files},
    {"FILESHIGH", Keyword::files},
    {"INSTALL", Keyword::install},
    {"INSTALLHIGH", Keyword::install},
    {"INCLUDE", Keyword::include},
    {"MENUITEM", Keyword::menu_item},
    {"SUBMENU", Keyword::submenu},
};

// Programs that load a device driver from an INSTALL line: the driver is
// then loaded as by a DEVICE line.
constexpr const char* DEVICE_LOADERS[] = {"DEVLOAD", "DYNALOAD", "CTLOAD"};

Keyword keyword_of(const char* at, uint16_t len) {
    for (const KeywordName& k : KEYWORDS) {
        if (same_word(at, len, k.name)) return k.keyword;
    }
    return Keyword::other;
}

// "n?" (a menu choice's number) or "!" before the keyword.
const char* skip_menu_prefix(const char* at) {
    if (*at == '!') return at + 1;
    const char* digits = at;
    while (is_digit(*digits)) ++digits;
    return digits != at && *digits == '?' ? digits + 1 : at;
}

// FILES = n, blanks anywhere; n a whole number and nothing after it.
bool enough_files(const char* at) {
    at = skip_blanks(at);
    if (*at != '=') return false;
    at = skip_blanks(at + 1);
    uint32_t value = 0;
    bool any = false;
    for (; is_digit(*at) || is_blank(*at); ++at) {
        if (is_blank(*at)) continue;
        any = true;
        if (value < 0x10000u) value = value * 10u + static_cast<uint32_t>(*at - '0');
    }
    return any && ends_line(*at) && value >= CONFIG_FILES_LEAST;
}

// The file name of a path: what follows its last '\' or drive colon,
// up to an option that is glued on ("ANSI.SYS/X").
bool names_ansi_sys(const char* start, const char* end) {
    const char* name = start;
    for (const char* at = start; at < end; ++at) {
        if (*at == '/') {
            end = at;
            break;
        }
        if (*at == '\\' || *at == ':') name = at + 1;
    }
    return end > name && same_word(name, static_cast<uint16_t>(end - name), "ANSI.SYS");
}

// DEVICE = path [options] [path of a loaded driver ...]: any word that is
// not an option and names ANSI.SYS loads the driver, so the forms that load
// it through a loader program count too.
bool loads_ansi_sys(const char* at) {
    while (!ends_line(*at)) {
        while (is_blank(*at) || *at == '=') ++at;
        const char* word = at;
        while (!ends_line(*at) && !is_blank(*at) && *at != '=') ++at;
        if (at > word && *word != '/' && names_ansi_sys(word, at)) return true;
    }
    return false;
}

// INSTALL = program [options] [driver [options]]: the program (its file name,
// without the extension) is a device loader, and a word after it names
// ANSI.SYS.
bool installs_ansi_sys(const char* at) {
    while (is_blank(*at) || *at == '=') ++at;
    const char* program = at;
    const char* name = at;
    const char* dot = nullptr;
    while (!ends_line(*at) && !is_blank(*at) && *at != '/') {
        if (*at == '\\' || *at == ':') {
            name = at + 1;
            dot = nullptr;
        }
        if (*at == '.') dot = at;
        ++at;
    }
    if (at == program) return false;
    const auto length = static_cast<uint16_t>((dot != nullptr ? dot : at) - name);
    for (const char* loader : DEVICE_LOADERS) {
        if (same_word(name, length, loader)) return loads_ansi_sys(at);
    }
    return false;
}

// The name a line gives a block: after the blanks, up to a blank, a comma
// or the end of the line; past the block names' longest, one too long.
void take_name(const char* at, ConfigNamed named, ConfigLine& facts) {
    at = skip_blanks(at);
    if (*at != '=') return;
    at = skip_blanks(at + 1);
    const char* end = at;
    while (!ends_line(*end) && !is_blank(*end) && *end != ',' && end - at <= CONFIG_BLOCK_NAME_MAX) ++end;
    if (end == at) return;
    facts.named = named;
    facts.name = at;
    facts.name_length = static_cast<uint8_t>(end - at);
}

// [name]: the name between the brackets, without the blanks around it.
void take_header_name(const char* at, ConfigLine& facts) {
    at = skip_blanks(at + 1);
    const char* end = at;
    while (!ends_line(*end) && *end != ']' && end - at <= CONFIG_BLOCK_NAME_MAX) ++end;
    const char* last = end;
    while (last > at && is_blank(last[-1])) --last;
    facts.named = ConfigNamed::header;
    facts.name = at;
    facts.name_length = static_cast<uint8_t>(last - at);
}

// "[COMMON]", blanks anywhere.
bool is_common_header(const char* at) {
    const char* word = "[COMMON]";
    for (; *word != '\0'; ++at) {
        if (is_blank(*at)) continue;
        if (upper(*at) != *word) return false;
        ++word;
    }
    return true;
}

}  // namespace

bool config_line_may_tell(const char* line, uint16_t length) {
    uint16_t at = 0;
    while (at < length && is_blank(line[at])) ++at;
    if (at == length) return false;
    // Only these begin a line that tells the check something.
    const char first = upper(line[at]);
    return first == '[' || first == '!' || first == 'D' || first == 'F' || first == 'I' || first == 'M' ||
           first == 'S' || is_digit(first);
}

void read_config_line(const char* line, ConfigLine& facts) {
    facts = ConfigLine{};
    const char* at = skip_blanks(line);
    if (!config_line_may_tell(at, 1)) return;
    if (*at == '[') {
        facts.block_header = true;
        facts.common_block = is_common_header(at);
        take_header_name(at, facts);
        return;
    }
    at = skip_menu_prefix(at);
    const char* word = at;
    while (is_letter(*at)) ++at;
    const auto length = static_cast<uint16_t>(at - word);
    if (*at == '?') ++at;
    switch (keyword_of(word, length)) {
        case Keyword::device: facts.loads_ansi_sys = (is_blank(*at) || *at == '=' || *at == '/') && loads_ansi_sys(at);
            break;
        case Keyword::files: facts.sets_enough_files = enough_files(at); break;
        case Keyword::install: facts.loads_ansi_sys = (is_blank(*at) || *at == '=') && installs_ansi_sys(at); break;
        case Keyword::include: take_name(at, ConfigNamed::include, facts); break;
        case Keyword::menu_item: take_name(at, ConfigNamed::menu_item, facts); break;
        case Keyword::submenu: take_name(at, ConfigNamed::submenu, facts); break;
        case Keyword::other: break;
    }
}
