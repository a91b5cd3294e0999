#include "platform/system/diagnostic.h"

#include <cerrno>
#include <unistd.h>

#include "platform/system/diagnostic_line.h"

// The program's name is the C library's program_invocation_short_name (of
// <cerrno>): the last part of the name it was started by.
void diagnostic(const char* subject, const char* message) {
    const int saved_errno = errno;
    char line[DIAGNOSTIC_LINE_SIZE];
    const size_t length = diagnostic_line(line, program_invocation_short_name, subject, message);
    for (size_t done = 0; done < length;) {
        const ssize_t n = write(STDERR_FILENO, line + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    errno = saved_errno;
}
