/* The floor of a durable edit: the least a program can do to check
 * CONFIG.SYS, back it up into CONFIG.OLD and extend it, with the crash
 * safety termset gives.
 *
 *     bench_edit_floor DIR
 *
 * One pass reads each byte of DIR/CONFIG.SYS once (up to its first ^Z), in
 * large reads, looking for the two settings and copying the bytes into
 * CONFIG.OLD+tmp as it goes. A complete file ends there (status 0). Else:
 *   1. the copy, ended with ^Z, is flushed;
 *   2. an undo record of the bytes the addition overwrites (from the ^Z to
 *      the end) and of the old length is written and flushed;
 *   3. the copy takes the name CONFIG.OLD, and the directory is flushed:
 *      both names are on the device before any byte of CONFIG.SYS changes;
 *   4. the addition is written over the ^Z and flushed;
 *   5. the undo record is removed, and the directory flushed.
 * Five flushes; status 1. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define CHUNK 65536

static const char addition[] = "DEVICE=ANSI.SYS\r\nFILES=25\r\n\x1a";

static int flush_directory(const char* dir) {
    const int fd = open(dir, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return -1;
    const int result = fsync(fd);
    close(fd);
    return result;
}

static int write_all(int fd, const char* bytes, size_t count, off_t at) {
    while (count > 0) {
        const ssize_t n = pwrite(fd, bytes, count, at);
        if (n <= 0) return -1;
        bytes += n;
        count -= (size_t)n;
        at += n;
    }
    return 0;
}

/* Whether a line sets what the check looks for. */
static void look_at_line(const char* line, size_t length, int* device, int* files) {
    if (length >= 7 && strncasecmp(line, "DEVICE=", 7) == 0) {
        for (size_t i = 7; i + 8 <= length; ++i) {
            if (strncasecmp(line + i, "ANSI.SYS", 8) == 0) *device = 1;
        }
    }
    if (length > 6 && strncasecmp(line, "FILES=", 6) == 0 && atoi(line + 6) >= 20) *files = 1;
}

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const char* dir = argv[1];
    char sys[4096], old[4096], tmp[4096], undo[4096];
    snprintf(sys, sizeof sys, "%s/CONFIG.SYS", dir);
    snprintf(old, sizeof old, "%s/CONFIG.OLD", dir);
    snprintf(tmp, sizeof tmp, "%s/CONFIG.OLD+tmp", dir);
    snprintf(undo, sizeof undo, "%s/CONFIG.SYS+undo", dir);

    const int in = open(sys, O_RDWR);
    const int copy = open(tmp, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || copy < 0) return 2;
    static char chunk[CHUNK];
    static char line[512];
    size_t line_length = 0;
    int device = 0, files = 0, ended = 0;
    off_t end = 0;
    while (!ended) {
        const ssize_t n = pread(in, chunk, sizeof chunk, end);
        if (n < 0) return 2;
        if (n == 0) break;
        size_t used = (size_t)n;
        const char* mark = memchr(chunk, 0x1a, used);
        if (mark != NULL) {
            used = (size_t)(mark - chunk);
            ended = 1;
        }
        for (size_t i = 0; i < used; ++i) {
            if (line_length < sizeof line) line[line_length++] = chunk[i];
            if (chunk[i] == '\n') {
                look_at_line(line, line_length, &device, &files);
                line_length = 0;
            }
        }
        if (write_all(copy, chunk, used, end) != 0) return 2;
        end += (off_t)used;
    }
    look_at_line(line, line_length, &device, &files);
    if (device && files) {
        close(copy);
        unlink(tmp);
        return 0;
    }

    /* 1. The copy, ended. */
    if (write_all(copy, "\x1a", 1, end) != 0 || fsync(copy) != 0) return 2;
    close(copy);
    /* 2. The undo record: old length, then the bytes from the end on. */
    const off_t length = lseek(in, 0, SEEK_END);
    const size_t overwritten = (size_t)(length - end) < sizeof addition - 1 ? (size_t)(length - end)
                                                                            : sizeof addition - 1;
    char record[sizeof(off_t) * 2 + sizeof addition];
    memcpy(record, &length, sizeof length);
    memcpy(record + sizeof length, &end, sizeof end);
    if (overwritten > 0 && pread(in, record + 2 * sizeof(off_t), overwritten, end) != (ssize_t)overwritten) {
        return 2;
    }
    const int u = open(undo, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (u < 0 || write_all(u, record, 2 * sizeof(off_t) + overwritten, 0) != 0 || fsync(u) != 0) return 2;
    close(u);
    /* 3. Both names on the device. */
    if (rename(tmp, old) != 0 || flush_directory(dir) != 0) return 2;
    /* 4. The addition. */
    if (write_all(in, addition, sizeof addition - 1, end) != 0) return 2;
    if (end + (off_t)(sizeof addition - 1) < length && ftruncate(in, end + (off_t)(sizeof addition - 1)) != 0) {
        return 2;
    }
    if (fsync(in) != 0) return 2;
    close(in);
    /* 5. The undo record gone. */
    if (unlink(undo) != 0 || flush_directory(dir) != 0) return 2;
    return 1;
}
