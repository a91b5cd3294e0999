/*
 * Writes one line, made of the program's name, a subject and a message, to the standard error
 * handle with a single WriteFile call. The caller's errno and GetLastError() values are put back
 * afterwards.
 */
#include "platform/system/diagnostic.h"

#include <cerrno>
#include <cstring>

#include <windows.h>

#include "platform/system/diagnostic_line.h"

namespace {

// The program's name as it was started: the last part of its file's name,
// without ".exe".
void program_name(char (&name)[MAX_PATH]) {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    // GetModuleFileNameA returns the buffer's size when it cuts the path, so the NUL then goes
    // into the last byte; a failure returns 0 and leaves an empty name.
    path[length < sizeof path ? length : sizeof path - 1] = '\0';
    const char* last = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '\\' || *p == '/') last = p + 1;
    }
    size_t used = 0;
    for (; last[used] != '\0' && used + 1 < sizeof name; ++used) name[used] = last[used];
    name[used] = '\0';
    if (used > 4 && _stricmp(name + used - 4, ".exe") == 0) name[used - 4] = '\0';
}

}  // namespace

void diagnostic(const char* subject, const char* message) {
    const int saved_errno = errno;
    const DWORD saved_error = GetLastError();
    char name[MAX_PATH];
    program_name(name);
    char line[DIAGNOSTIC_LINE_SIZE];
    const size_t length = diagnostic_line(line, name, subject, message);
    // The console's own line end.
    if (length < sizeof line) {
        // The line's last byte becomes CR and LF follows it, so 20 bytes go out as 21; a line that
        // fills the buffer is written unchanged.
        line[length - 1] = '\r';
        line[length] = '\n';
    }
    const DWORD count = static_cast<DWORD>(length < sizeof line ? length + 1 : length);
    DWORD written = 0;
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error != nullptr && error != INVALID_HANDLE_VALUE) WriteFile(error, line, count, &written, nullptr);
    SetLastError(saved_error);
    errno = saved_errno;
}
