/*
 * Scans to the first non-space; reaching the NUL means blank.
 */
#include "termset/state.h"

int16_t is_blank(const char* text) {
    for (; *text != '\0'; ++text) {
        if (*text != ' ') return 0;
    }
    return -1;
}
