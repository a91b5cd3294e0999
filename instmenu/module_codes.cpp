#include "instmenu/module_codes.h"

// DATA is the one code without the VD prefix, so its short code is TA.
const char* const module_codes[MODULE_COUNT + 1] = {
    "",     "VDGL", "VDAP", "VDPR", "VDAR", "VDIN", "VDPO",
    "VDPS", "VDBL", "VDOE", "VDWP", "VDCI", "VDFA", "DATA",
};
