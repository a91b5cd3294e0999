// Whether the operator's locale has the UTF-8 character set, told from the
// environment alone: no locale files are loaded.
#pragma once

// True when the first of lc_all, lc_ctype and lang that is set and not
// empty names a UTF-8 codeset after its dot ("C.UTF-8", "en_US.utf8",
// "de_DE.UTF-8@euro"; case does not matter). Any of them may be null.
bool locale_names_utf8(const char* lc_all, const char* lc_ctype, const char* lang);

// locale_names_utf8 of LC_ALL, LC_CTYPE and LANG.
bool console_locale_is_utf8();
