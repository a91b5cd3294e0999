/* The floor of a durable CONFIG.SYS edit: the fastest program that does
 * termset's check of DIR/CONFIG.SYS, with its result bytes and status and
 * its promise, and nothing else (no screen, no key, no catalog).
 *
 *     bench_edit_floor DIR
 *
 * The check: the text is CONFIG.SYS up to its first ^Z; each line's first
 * 133 bytes are read as termset reads them (DEVICE or DEVICEHIGH naming
 * ANSI.SYS, an INSTALL of a device loader loading it, FILES=n of 20 or
 * more; start-up menu blocks, INCLUDE, MENUITEM and SUBMENU); a setting
 * counts where every start-up choice reads it. \ANSI.SYS missing: the
 * driver is not needed.
 *
 * The file is read once, 64 KB at a time, its line ends found 64 bytes at
 * a time, only the lines that may tell the check something read, and each
 * read's text written to the backup's own name as it
 * comes (a complete file, which ends there with status 0, then does
 * without it). A missing
 * one is made under a name of its own, flushed and named (status 1). Else
 * (status 1), the promise termset keeps:
 *   1. the backup, the text and a ^Z, is complete under a name of its own
 *      and flushed;
 *   2. an undo record (magic, the file's device and inode, its length, the
 *      offset of the addition, the bytes the addition overwrites, a check)
 *      is written in one write and flushed;
 *   3. the backup takes the name CONFIG.OLD, and the directory is flushed:
 *      both names are on the device before any byte of CONFIG.SYS changes;
 *   4. the addition is written over the ^Z in one write and flushed;
 *   5. the undo record is removed, and the directory flushed.
 * Five flushes. Status 2 on any failure. */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#define CHUNK 65536
#define LINE_MAX_BYTES 133
#define FILES_LEAST 20
#define NAME_MAX_BYTES 70
#define BLOCKS 32
#define LINKS 16
#define COMMON 0
#define MENU 1
#define NONE 0xFF

/* ---- One line ----------------------------------------------------------- */

enum named { NAMED_NOTHING, NAMED_HEADER, NAMED_INCLUDE, NAMED_ITEM, NAMED_SUBMENU };

struct line_facts {
    int loads_ansi_sys, sets_enough_files, block_header, common_block;
    enum named named;
    const char* name;
    int name_length;
};

static int is_blank(char c) { return c == ' ' || c == '\t'; }
static int is_digit(char c) { return c >= '0' && c <= '9'; }
static char upper(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c; }
static int is_letter(char c) { return upper(c) >= 'A' && upper(c) <= 'Z'; }
static int ends_line(char c) { return c == '\0' || c == '\r' || c == '\n'; }
static const char* skip_blanks(const char* at) {
    while (is_blank(*at)) ++at;
    return at;
}

static int same_word(const char* at, int length, const char* word) {
    int i = 0;
    for (; i < length && word[i] != '\0'; ++i) {
        if (upper(at[i]) != word[i]) return 0;
    }
    return i == length && word[i] == '\0';
}

static int enough_files(const char* at) {
    at = skip_blanks(at);
    if (*at != '=') return 0;
    at = skip_blanks(at + 1);
    uint32_t value = 0;
    int any = 0;
    for (; is_digit(*at) || is_blank(*at); ++at) {
        if (is_blank(*at)) continue;
        any = 1;
        if (value < 0x10000u) value = value * 10u + (uint32_t)(*at - '0');
    }
    return any && ends_line(*at) && value >= FILES_LEAST;
}

static int names_ansi_sys(const char* start, const char* end) {
    const char* name = start;
    for (const char* at = start; at < end; ++at) {
        if (*at == '/') {
            end = at;
            break;
        }
        if (*at == '\\' || *at == ':') name = at + 1;
    }
    return end > name && same_word(name, (int)(end - name), "ANSI.SYS");
}

static int loads_ansi_sys(const char* at) {
    while (!ends_line(*at)) {
        while (is_blank(*at) || *at == '=') ++at;
        const char* word = at;
        while (!ends_line(*at) && !is_blank(*at) && *at != '=') ++at;
        if (at > word && *word != '/' && names_ansi_sys(word, at)) return 1;
    }
    return 0;
}

static int installs_ansi_sys(const char* at) {
    static const char* const loaders[] = {"DEVLOAD", "DYNALOAD", "CTLOAD"};
    while (is_blank(*at) || *at == '=') ++at;
    const char* program = at;
    const char* name = at;
    const char* dot = NULL;
    while (!ends_line(*at) && !is_blank(*at) && *at != '/') {
        if (*at == '\\' || *at == ':') {
            name = at + 1;
            dot = NULL;
        }
        if (*at == '.') dot = at;
        ++at;
    }
    if (at == program) return 0;
    const int length = (int)((dot != NULL ? dot : at) - name);
    for (size_t i = 0; i < sizeof loaders / sizeof loaders[0]; ++i) {
        if (same_word(name, length, loaders[i])) return loads_ansi_sys(at);
    }
    return 0;
}

static void take_name(const char* at, enum named named, struct line_facts* facts) {
    at = skip_blanks(at);
    if (*at != '=') return;
    at = skip_blanks(at + 1);
    const char* end = at;
    while (!ends_line(*end) && !is_blank(*end) && *end != ',' && end - at <= NAME_MAX_BYTES) ++end;
    if (end == at) return;
    facts->named = named;
    facts->name = at;
    facts->name_length = (int)(end - at);
}

static void read_line(const char* line, struct line_facts* facts) {
    memset(facts, 0, sizeof *facts);
    const char* at = skip_blanks(line);
    const char first = upper(*at);
    if (first != '[' && first != '!' && first != 'D' && first != 'F' && first != 'I' && first != 'M' &&
        first != 'S' && !is_digit(first)) {
        return;
    }
    if (*at == '[') {
        facts->block_header = 1;
        const char* word = "[COMMON]";
        const char* c = at;
        for (; *word != '\0'; ++c) {
            if (is_blank(*c)) continue;
            if (upper(*c) != *word) break;
            ++word;
        }
        facts->common_block = *word == '\0';
        const char* name = skip_blanks(at + 1);
        const char* end = name;
        while (!ends_line(*end) && *end != ']' && end - name <= NAME_MAX_BYTES) ++end;
        while (end > name && is_blank(end[-1])) --end;
        facts->named = NAMED_HEADER;
        facts->name = name;
        facts->name_length = (int)(end - name);
        return;
    }
    if (*at == '!') {
        ++at;
    } else {
        const char* digits = at;
        while (is_digit(*digits)) ++digits;
        if (digits != at && *digits == '?') at = digits + 1;
    }
    const char* word = at;
    while (is_letter(*at)) ++at;
    const int length = (int)(at - word);
    if (*at == '?') ++at;
    if (same_word(word, length, "DEVICE") || same_word(word, length, "DEVICEHIGH")) {
        facts->loads_ansi_sys = (is_blank(*at) || *at == '=' || *at == '/') && loads_ansi_sys(at);
    } else if (same_word(word, length, "FILES") || same_word(word, length, "FILESHIGH")) {
        facts->sets_enough_files = enough_files(at);
    } else if (same_word(word, length, "INSTALL") || same_word(word, length, "INSTALLHIGH")) {
        facts->loads_ansi_sys = (is_blank(*at) || *at == '=') && installs_ansi_sys(at);
    } else if (same_word(word, length, "INCLUDE")) {
        take_name(at, NAMED_INCLUDE, facts);
    } else if (same_word(word, length, "MENUITEM")) {
        take_name(at, NAMED_ITEM, facts);
    } else if (same_word(word, length, "SUBMENU")) {
        take_name(at, NAMED_SUBMENU, facts);
    }
}

/* ---- The start-up menu ------------------------------------------------- */

struct block {
    char name[NAME_MAX_BYTES + 1];
    int length, headed, loads_ansi_sys, sets_enough_files;
    int include_count, item_count, submenu_count;
    uint8_t includes[LINKS], items[LINKS], submenus[LINKS];
};

struct menu {
    int overflow, has_menu, current, count;
    struct block blocks[BLOCKS];
};

struct choices {
    int count;
    uint8_t block[BLOCKS];
    uint32_t reads[BLOCKS];
    int device[BLOCKS], files[BLOCKS];
};

static int block_named(struct menu* m, const char* name, int length) {
    if (length == 0 || length > NAME_MAX_BYTES) return NONE;
    for (int i = 0; i < m->count; ++i) {
        const struct block* b = &m->blocks[i];
        if (b->length != length) continue;
        int same = 1;
        for (int j = 0; j < length && same; ++j) same = upper(b->name[j]) == upper(name[j]);
        if (same) return i;
    }
    if (m->count == BLOCKS) return NONE;
    struct block* b = &m->blocks[m->count];
    memset(b, 0, sizeof *b);
    memcpy(b->name, name, (size_t)length);
    b->length = length;
    return m->count++;
}

static int add_link(uint8_t* list, int* count, int block) {
    for (int i = 0; i < *count; ++i) {
        if (list[i] == block) return 1;
    }
    if (*count == LINKS) return 0;
    list[(*count)++] = (uint8_t)block;
    return 1;
}

static void menu_line(struct menu* m, const struct line_facts* f) {
    struct block* current = &m->blocks[m->current];
    if (f->loads_ansi_sys) current->loads_ansi_sys = 1;
    if (f->sets_enough_files) current->sets_enough_files = 1;
    if (f->named == NAMED_NOTHING) return;
    const int named = f->common_block ? COMMON : block_named(m, f->name, f->name_length);
    if (named == NONE) {
        m->overflow = 1;
        return;
    }
    int kept = 1;
    switch (f->named) {
    case NAMED_HEADER:
        m->current = named;
        m->blocks[named].headed = 1;
        if (named == MENU) m->has_menu = 1;
        break;
    case NAMED_INCLUDE: kept = add_link(current->includes, &current->include_count, named); break;
    case NAMED_ITEM: kept = add_link(current->items, &current->item_count, named); break;
    case NAMED_SUBMENU: kept = add_link(current->submenus, &current->submenu_count, named); break;
    case NAMED_NOTHING: break;
    }
    if (!kept) m->overflow = 1;
}

static void read_block(const struct menu* m, int block, uint32_t* seen, int* device, int* files) {
    if ((*seen & (UINT32_C(1) << block)) != 0) return;
    *seen |= UINT32_C(1) << block;
    const struct block* b = &m->blocks[block];
    *device = *device || b->loads_ansi_sys;
    *files = *files || b->sets_enough_files;
    for (int i = 0; i < b->include_count; ++i) read_block(m, b->includes[i], seen, device, files);
}

static void collect(const struct menu* m, int block, uint32_t* menus, uint32_t* taken, struct choices* c) {
    if ((*menus & (UINT32_C(1) << block)) != 0) return;
    *menus |= UINT32_C(1) << block;
    const struct block* b = &m->blocks[block];
    for (int i = 0; i < b->item_count; ++i) {
        const int item = b->items[i];
        if (!m->blocks[item].headed || (*taken & (UINT32_C(1) << item)) != 0) continue;
        *taken |= UINT32_C(1) << item;
        c->block[c->count++] = (uint8_t)item;
    }
    for (int i = 0; i < b->submenu_count; ++i) {
        if (m->blocks[b->submenus[i]].headed) collect(m, b->submenus[i], menus, taken, c);
    }
}

static int menu_choices(const struct menu* m, struct choices* c) {
    c->count = 0;
    if (!m->has_menu || m->overflow) return 0;
    uint32_t menus = 0, taken = 0;
    collect(m, MENU, &menus, &taken, c);
    for (int i = 0; i < c->count; ++i) {
        uint32_t seen = 0;
        int device = 0, files = 0;
        read_block(m, COMMON, &seen, &device, &files);
        read_block(m, c->block[i], &seen, &device, &files);
        c->reads[i] = seen;
        c->device[i] = device;
        c->files[i] = files;
    }
    return c->count > 0;
}

static uint32_t targets(const struct choices* c, const int* has) {
    int any = 0;
    for (int i = 0; i < c->count; ++i) any = any || has[i];
    if (!any) return 1;
    uint32_t chosen = 0;
    for (int i = 0; i < c->count; ++i) {
        if (has[i] || (c->reads[i] & chosen) != 0) continue;
        const uint32_t bit = UINT32_C(1) << c->block[i];
        int safe = 1;
        for (int j = 0; j < c->count && safe; ++j) {
            if ((c->reads[j] & bit) != 0 && (has[j] || (c->reads[j] & chosen) != 0)) safe = 0;
        }
        if (safe) chosen |= bit;
    }
    return chosen;
}

/* ---- The scan ------------------------------------------------------------ */

struct scan {
    int device, files, text_seen, ends_with_line_feed, cr_seen, lf_alone_seen, has_blocks, last_common;
    struct menu menu;
};

/* The first byte from at on that is CR or LF, or end: 64 bytes at a time,
 * in vector compares where the machine has them, then byte by byte. */
typedef unsigned char lanes __attribute__((vector_size(16)));

/* The lanes of sixteen bytes that are CR or LF, all ones, as two words. */
static void hits_of(const unsigned char* at, uint64_t* low, uint64_t* high) {
    lanes v;
    memcpy(&v, at, sizeof v);
    const lanes hits = (lanes)((v == '\r') | (v == '\n'));
    memcpy(low, &hits, 8);
    memcpy(high, (const unsigned char*)&hits + 8, 8);
}

static uint64_t line_ends_of(const unsigned char* at) {
    uint64_t low, high;
    hits_of(at, &low, &high);
    return low | high;
}

static const unsigned char* first_hit(const unsigned char* at) {
    uint64_t low, high;
    hits_of(at, &low, &high);
    return low != 0 ? at + __builtin_ctzll(low) / 8 : at + 8 + __builtin_ctzll(high) / 8;
}

static const unsigned char* line_end(const unsigned char* at, const unsigned char* end) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    while (end - at >= 64) {
        if ((line_ends_of(at) | line_ends_of(at + 16) | line_ends_of(at + 32) | line_ends_of(at + 48)) == 0) {
            at += 64;
            continue;
        }
        while (line_ends_of(at) == 0) at += 16;
        return first_hit(at);
    }
    while (end - at >= 16) {
        if (line_ends_of(at) != 0) return first_hit(at);
        at += 16;
    }
#endif
    while (at < end && *at != '\r' && *at != '\n') ++at;
    return at;
}

/* Whether a line whose first bytes these are can tell the check anything:
 * read_line looks no further where its first byte other than a blank
 * cannot begin a directive. */
static int may_tell(const unsigned char* at, size_t length) {
    size_t i = 0;
    while (i < length && is_blank((char)at[i])) ++i;
    if (i == length) return 0;
    const char first = upper((char)at[i]);
    return first == '[' || first == '!' || first == 'D' || first == 'F' || first == 'I' || first == 'M' ||
           first == 'S' || is_digit(first);
}

/* The scan, fed the text a read at a time: each line's first piece of up
 * to 133 bytes (its line end included) is read as termset reads it. */
struct scanner {
    struct scan s;
    char head[LINE_MAX_BYTES + 1];
    size_t head_length;
    int after_cr;  /* the last read ended with a line's CR */
};

static void scanner_start(struct scanner* sc) {
    memset(sc, 0, sizeof *sc);
    block_named(&sc->s.menu, "COMMON", 6);
    block_named(&sc->s.menu, "MENU", 4);
    sc->s.menu.blocks[COMMON].headed = 1;
}

static void classify(struct scanner* sc) {
    struct scan* s = &sc->s;
    sc->head[sc->head_length] = '\0';
    struct line_facts facts;
    read_line(sc->head, &facts);
    if (facts.loads_ansi_sys) s->device = 1;
    if (facts.sets_enough_files) s->files = 1;
    if (facts.block_header) {
        s->has_blocks = 1;
        s->last_common = facts.common_block;
    }
    menu_line(&s->menu, &facts);
    sc->head_length = 0;
}

static void scanner_feed(struct scanner* sc, const unsigned char* at, size_t length) {
    struct scan* s = &sc->s;
    const unsigned char* end = at + length;
    if (sc->after_cr && at < end) {
        sc->after_cr = 0;
        if (*at == '\n') {
            s->ends_with_line_feed = 1;
            ++at;
        }
    }
    while (at < end) {
        const unsigned char* stop = line_end(at, end);
        size_t take = (size_t)(stop - at) + (stop < end ? 1 : 0);
        if (take > LINE_MAX_BYTES - sc->head_length) take = LINE_MAX_BYTES - sc->head_length;
        s->text_seen = 1;
        s->ends_with_line_feed = 0;
        if (sc->head_length == 0 && stop < end && !may_tell(at, take)) {
            /* A whole line that tells nothing: not copied, not read. */
        } else {
            memcpy(sc->head + sc->head_length, at, take);
            sc->head_length += take;
            if (stop == end) return; /* the line goes on in the next read */
            classify(sc);
        }
        if (*stop == '\r') {
            s->cr_seen = 1;
            if (stop + 1 == end) {
                sc->after_cr = 1;
            } else if (stop[1] == '\n') {
                ++stop;
                s->ends_with_line_feed = 1;
            }
        } else {
            s->lf_alone_seen = 1;
            s->ends_with_line_feed = 1;
        }
        at = stop + 1;
    }
}

static void scanner_end(struct scanner* sc) {
    if (sc->head_length > 0) classify(sc);
}

/* ---- The addition ----------------------------------------------------------- */

static size_t addition_of(const struct scan* s, int ansi_missing, char* out) {
    const char* eol = s->lf_alone_seen && !s->cr_seen ? "\n" : "\r\n";
    size_t n = 0;
#define ADD(text) (memcpy(out + n, (text), strlen(text)), n += strlen(text))
#define ADD_LINE(text) (ADD(text), ADD(eol))
    struct choices c;
    uint32_t device = 0, files = 0;
    const int needed = !ansi_missing;
    if (!menu_choices(&s->menu, &c)) {
        c.count = 0;
        device = needed && !s->device ? 1 : 0;
        files = !s->files ? 1 : 0;
    } else {
        device = needed ? targets(&c, c.device) : 0;
        files = targets(&c, c.files);
    }
    if (device == 0 && files == 0) return 0;
    if (s->text_seen && !s->ends_with_line_feed) ADD(eol);
    if (((device | files) & 1) != 0) {
        if (s->has_blocks && !s->last_common) ADD_LINE("[COMMON]");
        if ((device & 1) != 0) ADD_LINE("DEVICE=ANSI.SYS");
        if ((files & 1) != 0) ADD_LINE("FILES=25");
    }
    for (int i = 0; i < c.count; ++i) {
        const uint32_t bit = UINT32_C(1) << c.block[i];
        if (bit == 1 || ((device | files) & bit) == 0) continue;
        ADD("[");
        ADD(s->menu.blocks[c.block[i]].name);
        ADD_LINE("]");
        if ((device & bit) != 0) ADD_LINE("DEVICE=ANSI.SYS");
        if ((files & bit) != 0) ADD_LINE("FILES=25");
    }
    ADD("\x1a");
#undef ADD_LINE
#undef ADD
    return n;
}

/* ---- The files ------------------------------------------------------------- */

/* The time spent in the flushes, for the benchmark's figure of what the
 * disk alone costs (BENCH_FLUSH_TIMES names the file it goes to). */
static double flush_ms = 0;

static int flush(int fd) {
    struct timespec before, after;
    clock_gettime(CLOCK_MONOTONIC, &before);
    const int result = fsync(fd);
    clock_gettime(CLOCK_MONOTONIC, &after);
    flush_ms += (double)(after.tv_sec - before.tv_sec) * 1e3 + (double)(after.tv_nsec - before.tv_nsec) / 1e6;
    return result;
}

static void tell_flush_time(void) {
    const char* file = getenv("BENCH_FLUSH_TIMES");
    if (file == NULL) return;
    FILE* out = fopen(file, "w");
    if (out == NULL) return;
    fprintf(out, "%.4f\n", flush_ms);
    fclose(out);
}

static int flush_directory(const char* dir) {
    const int fd = open(dir, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return -1;
    const int result = flush(fd);
    close(fd);
    return result;
}

static int write_all(int fd, const void* bytes, size_t count, off_t at) {
    const char* p = bytes;
    while (count > 0) {
        const ssize_t n = pwrite(fd, p, count, at);
        if (n <= 0) return -1;
        p += n;
        count -= (size_t)n;
        at += n;
    }
    return 0;
}

static uint32_t check_of(const unsigned char* bytes, size_t count) {
    uint32_t sum = 2166136261u;
    for (size_t i = 0; i < count; ++i) sum = (sum ^ bytes[i]) * 16777619u;
    return sum;
}

/* A new file's bytes under a name of its own, flushed, then named. */
static int write_new(const char* dir, const char* temporary, const char* name, const void* bytes, size_t count) {
    const int fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write_all(fd, bytes, count, 0) != 0 || flush(fd) != 0) return -1;
    close(fd);
    return rename(temporary, name) != 0 || flush_directory(dir) != 0 ? -1 : 0;
}

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const char* dir = argv[1];
    char sys[4096], old[4096], tmp[4096], undo[4096], ansi[4096];
    snprintf(sys, sizeof sys, "%s/CONFIG.SYS", dir);
    snprintf(old, sizeof old, "%s/CONFIG.OLD", dir);
    snprintf(tmp, sizeof tmp, "%s/CONFIG.OLD+tmp", dir);
    snprintf(undo, sizeof undo, "%s/CONFIG.SYS+undo", dir);
    snprintf(ansi, sizeof ansi, "%s/ANSI.SYS", dir);
    struct stat facts;
    const int ansi_missing = stat(ansi, &facts) != 0;

    const int in = open(sys, O_RDWR);
    if (in < 0) {
        static const char full[] = "DEVICE=ANSI.SYS\r\nFILES=25\r\n\x1a", files_only[] = "FILES=25\r\n\x1a";
        char made[4096];
        snprintf(made, sizeof made, "%s/CONFIG.SYS+tmp", dir);
        const char* text = ansi_missing ? files_only : full;
        return write_new(dir, made, sys, text, strlen(text)) == 0 ? 1 : 2;
    }
    if (fstat(in, &facts) != 0) return 2;
    /* One read of each byte, 64 KB at a time; each read's text goes to the
     * backup at once, which a complete file then does without. */
    static unsigned char chunk[CHUNK];
    static struct scanner sc;
    scanner_start(&sc);
    const int copy = open(tmp, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (copy < 0) return 2;
    size_t text_end = 0;
    for (;;) {
        const ssize_t n = pread(in, chunk, sizeof chunk, (off_t)text_end);
        if (n < 0) return 2;
        if (n == 0) break;
        const unsigned char* mark = memchr(chunk, 0x1a, (size_t)n);
        const size_t text = mark != NULL ? (size_t)(mark - chunk) : (size_t)n;
        scanner_feed(&sc, chunk, text);
        if (write_all(copy, chunk, text, (off_t)text_end) != 0) return 2;
        text_end += text;
        if (mark != NULL) break;
    }
    scanner_end(&sc);
    static char addition[8192];
    const size_t added = addition_of(&sc.s, ansi_missing, addition);
    if (added == 0) {
        close(copy);
        unlink(tmp);
        return 0;
    }
    /* 1. The backup, ended with a ^Z, on the device. */
    if (write_all(copy, "\x1a", 1, (off_t)text_end) != 0 || flush(copy) != 0) return 2;
    close(copy);
    const size_t got = (size_t)facts.st_size;
    /* 2. The undo record, in one write. */
    const size_t overwritten = got - text_end < added ? got - text_end : added;
    static unsigned char record[8192 + 64];
    size_t r = 0;
    const uint64_t identity[4] = {(uint64_t)facts.st_dev, (uint64_t)facts.st_ino, (uint64_t)got, (uint64_t)text_end};
    memcpy(record, "BRUNDO01", 8);
    r = 8;
    memcpy(record + r, identity, sizeof identity);
    r += sizeof identity;
    if (overwritten > 0 && pread(in, record + r, overwritten, (off_t)text_end) != (ssize_t)overwritten) return 2;
    r += overwritten;
    const uint32_t check = check_of(record, r);
    memcpy(record + r, &check, sizeof check);
    r += sizeof check;
    const int u = open(undo, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (u < 0 || write_all(u, record, r, 0) != 0 || flush(u) != 0) return 2;
    close(u);
    /* 3. Both names on the device. */
    if (rename(tmp, old) != 0 || flush_directory(dir) != 0) return 2;
    /* 4. The addition over the ^Z. */
    if (write_all(in, addition, added, (off_t)text_end) != 0 || flush(in) != 0) return 2;
    close(in);
    /* 5. The undo record gone. */
    if (unlink(undo) != 0 || flush_directory(dir) != 0) return 2;
    tell_flush_time();
    return 1;
}
