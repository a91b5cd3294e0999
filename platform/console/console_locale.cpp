/*
 * Tells from text alone whether a locale is UTF-8. The three environment values go to
 * locale_names_utf8, which picks one name and has its codeset compared with two accepted
 * spellings.
 */
#include "platform/console/console_locale.h"

#include <cstdlib>

namespace {

bool is_set(const char* value) { return value != nullptr && value[0] != '\0'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The codeset runs from the dot to a modifier ('@') or the end.
bool codeset_is_utf8(const char* name) {
    const char* dot = name;
    while (*dot != '\0' && *dot != '.') ++dot;
    if (*dot != '.') return false;
    const char* codeset = dot + 1;
    int length = 0;
    while (codeset[length] != '\0' && codeset[length] != '@') ++length;
    const char* forms[] = {"utf-8", "utf8"};
    for (const char* form : forms) {
        int i = 0;
        while (i < length && form[i] != '\0' && lower(codeset[i]) == form[i]) ++i;
        // Both must end together, so neither "utf" nor "utf-88" passes.
        if (i == length && form[i] == '\0') return true;
    }
    return false;
}

}  // namespace

bool locale_names_utf8(const char* lc_all, const char* lc_ctype, const char* lang) {
    // The first non-empty value decides alone: LC_ALL "C" gives false even when LANG is
    // "en_US.UTF-8".
    const char* chosen = is_set(lc_all) ? lc_all : is_set(lc_ctype) ? lc_ctype : lang;
    return is_set(chosen) && codeset_is_utf8(chosen);
}

bool console_locale_is_utf8() {
    return locale_names_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
}
