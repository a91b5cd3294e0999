/*
 * Joins the parts of a diagnostic into a fixed buffer.
 */
#include "platform/system/diagnostic_line.h"

size_t diagnostic_line(char (&line)[DIAGNOSTIC_LINE_SIZE], const char* program, const char* subject,
                       const char* message) {
    size_t used = 0;
    const char* const parts[] = {program, ": ", subject, ": ", message};
    for (const char* part : parts) {
        // Stops at 1399 characters, which leaves room for the newline; no NUL follows.
        for (const char* p = part; *p != '\0' && used + 1 < sizeof line; ++p) line[used++] = *p;
    }
    line[used++] = '\n';
    return used;
}
