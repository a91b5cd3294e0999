#include "platform/keys/terminfo_reader.h"

#include <cerrno>
#include <cstdlib>

#include "platform/system/file_calls.h"

namespace {

constexpr int MAGIC_LEGACY = 0432;
constexpr int MAGIC_32BIT_NUMBERS = 01036;
// Six short integers: the magic number, then the sizes of the names, booleans, numbers, string
// offsets and string table.
constexpr int HEADER_BYTES = 12;
constexpr int ABSENT = -1;
constexpr int CANCELLED = -2;

// Little-endian, signed, as the format stores its short integers.
int short_at(const unsigned char* p) {
    // The bytes are unsigned, so neither half carries a sign into the sum: FF FF gives 65535, and
    // subtracting 65536 makes it -1, the mark of an absent string.
    const int value = p[0] | (p[1] << 8);
    return value >= 0x8000 ? value - 0x10000 : value;
}

struct Layout {
    size_t offsets;  // where the string offsets begin
    int string_count;
    size_t table;    // where the string table begins
    int table_size;
    int number_bytes;
};

// The sections of the entry, checked against its size.
bool layout_of(const unsigned char* entry, size_t size, Layout& layout) {
    if (size < HEADER_BYTES) return false;
    const int magic = short_at(entry);
    int number_bytes = 0;
    if (magic == MAGIC_LEGACY && size <= TERMINFO_LEGACY_MAX) {
        number_bytes = 2;
    } else if (magic == MAGIC_32BIT_NUMBERS && size <= TERMINFO_ENTRY_MAX) {
        number_bytes = 4;
    } else {
        return false;
    }
    const int names_size = short_at(entry + 2);
    const int bool_count = short_at(entry + 4);
    const int number_count = short_at(entry + 6);
    const int string_count = short_at(entry + 8);
    const int table_size = short_at(entry + 10);
    if (names_size < 1 || bool_count < 0 || number_count < 0 || string_count < 0 ||
        table_size < 0) {
        return false;
    }
    size_t at = HEADER_BYTES + static_cast<size_t>(names_size);
    if (at > size || entry[at - 1] != '\0') return false;  // the names end with a NUL
    at += static_cast<size_t>(bool_count);
    at += at % 2;  // numbers start on an even byte
    at += static_cast<size_t>(number_count) * static_cast<size_t>(number_bytes);
    layout.offsets = at;
    at += static_cast<size_t>(string_count) * 2;
    layout.table = at;
    at += static_cast<size_t>(table_size);
    if (at > size) return false;
    layout.string_count = string_count;
    layout.table_size = table_size;
    layout.number_bytes = number_bytes;
    return true;
}

// The string that begins at offset of a table of size bytes, if it ends
// inside it: its length, or -1.
int string_in(const unsigned char* table, int size, int offset) {
    if (offset < 0 || offset >= size) return -1;
    int end = offset;
    while (end < size && table[end] != '\0') ++end;
    return end < size ? end - offset : -1;
}

// Every offset is absent, cancelled, or the start of a string that ends
// inside the table.
bool offsets_are_sound(const unsigned char* entry, const Layout& layout) {
    const unsigned char* table = entry + layout.table;
    for (int i = 0; i < layout.string_count; ++i) {
        const int offset = short_at(entry + layout.offsets + 2 * static_cast<size_t>(i));
        if (offset == ABSENT || offset == CANCELLED) continue;
        // One bad offset refuses the whole entry, even if its capability is not among those asked
        // for.
        if (offset < 0 || offset >= layout.table_size) return false;
        int end = offset;
        while (end < layout.table_size && table[end] != '\0') ++end;
        if (end == layout.table_size) return false;
    }
    return true;
}

// Needs an entry that offsets_are_sound has accepted. The length stays 0 for a number past the
// entry's last string, for an absent or cancelled one, and for one that is too long.
void read_string(const unsigned char* entry, const Layout& layout, int number,
                 TerminfoString& out) {
    out.length = 0;
    if (number >= layout.string_count) return;
    const int offset = short_at(entry + layout.offsets + 2 * static_cast<size_t>(number));
    if (offset < 0) return;
    const unsigned char* text = entry + layout.table + offset;
    int length = 0;
    while (text[length] != '\0') {
        // Tested only after a further byte is seen, so a string of exactly TERMINFO_STRING_MAX
        // bytes is kept. A longer one is dropped, not cut, since its beginning alone would be a
        // different string.
        if (length == TERMINFO_STRING_MAX) return;
        ++length;
    }
    for (int i = 0; i < length; ++i) out.bytes[i] = text[i];
    out.length = static_cast<uint8_t>(length);
}

// A path built in a fixed buffer; one that does not fit is no path.
struct Path {
    char text[1024];
    size_t length;
    bool fits;
};

// The >= keeps a byte for the NUL, so 1023 characters is the longest path. Once a part does not
// fit, later calls add nothing, and the caller need test fits only once, at the end.
void path_add(Path& path, const char* part, size_t length) {
    if (!path.fits || path.length + length >= sizeof path.text) {
        path.fits = false;
        return;
    }
    for (size_t i = 0; i < length; ++i) path.text[path.length++] = part[i];
    path.text[path.length] = '\0';
}

size_t length_of(const char* text) {
    size_t n = 0;
    while (text[n] != '\0') ++n;
    return n;
}

bool is_set(const char* text) { return text != nullptr && text[0] != '\0'; }

// Both entry and unreadable end the search; only nothing lets it go on to the next directory.
enum class Found { nothing, entry, unreadable };

// Opens dir/x/name, then dir/78/name. The first file that opens is the
// one: read once into the buffer and closed. Non-blocking, so that a FIFO
// in its place cannot hold the program up.
Found try_directory(const char* dir, size_t dir_length, const char* name,
                    unsigned char* buffer, size_t capacity, long& size) {
    const char hex[] = "0123456789abcdef";
    // Unsigned, so that a first byte from 0x80 on still gives hex indexes of 0 to 15. The name
    // must not be empty, which terminfo_load has checked.
    const unsigned char first = static_cast<unsigned char>(name[0]);
    const char letter_dir[] = {'/', static_cast<char>(first), '/'};
    const char hex_dir[] = {'/', hex[first >> 4], hex[first & 0xF], '/'};
    const struct {
        const char* text;
        size_t length;
    } layouts[] = {{letter_dir, sizeof letter_dir}, {hex_dir, sizeof hex_dir}};
    for (const auto& layout : layouts) {
        Path path = {{}, 0, true};
        path_add(path, dir, dir_length);
        path_add(path, layout.text, layout.length);
        path_add(path, name, length_of(name));
        if (!path.fits) continue;
        int fd;
        do {
            fd = host_file_calls.open(path.text, HOST_OPEN_READ | HOST_OPEN_NO_WAIT, 0);
        } while (fd < 0 && errno == EINTR);
        // Any failure other than an interruption counts as no file here, and the next layout is
        // tried.
        if (fd < 0) continue;
        int64_t n;
        do {
            n = host_file_calls.pread(fd, buffer, capacity, 0);
        } while (n < 0 && errno == EINTR);
        host_file_calls.close(fd);
        // A buffer filled to the last byte may not hold it all.
        if (n <= 0 || static_cast<size_t>(n) >= capacity) return Found::unreadable;
        size = n;
        return Found::entry;
    }
    return Found::nothing;
}

const char* const SYSTEM_DIRECTORIES[] = {"/etc/terminfo", "/lib/terminfo",
                                          "/usr/share/terminfo"};
// Stands for an empty element of the TERMINFO_DIRS list.
const char* const DEFAULT_DIRECTORY = "/usr/share/terminfo";

}  // namespace

// out needs room for count strings, in the order of numbers; when the entry is refused, out is
// left untouched.
bool terminfo_strings(const unsigned char* entry, size_t size, const uint16_t* numbers, int count,
                      TerminfoString* out) {
    Layout layout;
    if (!layout_of(entry, size, layout) || !offsets_are_sound(entry, layout)) return false;
    for (int i = 0; i < count; ++i) read_string(entry, layout, numbers[i], out[i]);
    return true;
}

// The extended section: a header of five numbers (the counts of booleans,
// numbers and strings, the items of its string table and the table's size),
// the booleans, the numbers, the strings' offsets, the names' offsets (of
// the booleans, numbers and strings, in that order), then the table: first
// the strings' values, then the names, whose offsets count from the end of
// the last value.
bool terminfo_extended_strings(const unsigned char* entry, size_t size, TerminfoExtendedString each,
                               void* context) {
    Layout layout;
    if (!layout_of(entry, size, layout) || !offsets_are_sound(entry, layout)) return false;
    size_t at = layout.table + static_cast<size_t>(layout.table_size);
    at += at % 2;
    if (at + 10 > size) return false;
    const int bool_count = short_at(entry + at);
    const int number_count = short_at(entry + at + 2);
    const int string_count = short_at(entry + at + 4);
    const int table_size = short_at(entry + at + 8);
    if (bool_count < 0 || number_count < 0 || string_count < 0 || table_size < 0) return false;
    at += 10 + static_cast<size_t>(bool_count);
    at += at % 2;
    at += static_cast<size_t>(number_count) * static_cast<size_t>(layout.number_bytes);
    const size_t values = at;
    at += static_cast<size_t>(string_count) * 2;
    const size_t names = at;
    at += static_cast<size_t>(bool_count + number_count + string_count) * 2;
    const unsigned char* table = entry + at;
    if (at + static_cast<size_t>(table_size) > size) return false;
    int names_start = 0;
    for (int i = 0; i < string_count; ++i) {
        const int offset = short_at(entry + values + 2 * static_cast<size_t>(i));
        if (offset == ABSENT || offset == CANCELLED) continue;
        const int length = string_in(table, table_size, offset);
        if (length < 0) return false;
        if (offset + length + 1 > names_start) names_start = offset + length + 1;
    }
    for (int i = 0; i < bool_count + number_count + string_count; ++i) {
        const int offset = short_at(entry + names + 2 * static_cast<size_t>(i));
        if (string_in(table, table_size, names_start + offset) < 0) return false;
    }
    for (int i = 0; i < string_count; ++i) {
        const int name = short_at(entry + names + 2 * static_cast<size_t>(bool_count + number_count + i));
        const int offset = short_at(entry + values + 2 * static_cast<size_t>(i));
        TerminfoString value = {};
        const int length = offset >= 0 ? string_in(table, table_size, offset) : 0;
        if (length > 0 && length <= TERMINFO_STRING_MAX) {
            for (int b = 0; b < length; ++b) value.bytes[b] = table[offset + b];
            value.length = static_cast<uint8_t>(length);
        }
        each(reinterpret_cast<const char*>(table + names_start + name), value, context);
    }
    return true;
}

// An unset variable gives null. The pointers lead into the environment itself, so it must not be
// changed while they are in use.
TerminfoPlaces terminfo_places_from_environment() {
    return {std::getenv("TERMINFO"), std::getenv("HOME"), std::getenv("TERMINFO_DIRS")};
}

long terminfo_load(const char* name, const TerminfoPlaces& places, unsigned char* buffer,
                   size_t capacity) {
    // A type name is one file name.
    if (!is_set(name)) return -1;
    for (const char* c = name; *c != '\0'; ++c) {
        // A slash would let the name reach outside the letter directory it is looked up in.
        if (*c == '/') return -1;
    }
    long size = -1;
    Found found = Found::nothing;
    if (is_set(places.terminfo)) {
        found = try_directory(places.terminfo, length_of(places.terminfo), name, buffer,
                              capacity, size);
    }
    if (found == Found::nothing && is_set(places.home)) {
        Path dir = {{}, 0, true};
        path_add(dir, places.home, length_of(places.home));
        // 10 is the length of "/.terminfo".
        path_add(dir, "/.terminfo", 10);
        if (dir.fits) found = try_directory(dir.text, dir.length, name, buffer, capacity, size);
    }
    if (places.terminfo_dirs != nullptr) {
        const char* list = places.terminfo_dirs;
        // The list "/a::/b:" is tried as /a, the default directory, /b and the default again. An
        // empty list adds no directory at all.
        while (found == Found::nothing && *list != '\0') {
            size_t length = 0;
            while (list[length] != '\0' && list[length] != ':') ++length;
            if (length == 0) {
                found = try_directory(DEFAULT_DIRECTORY, length_of(DEFAULT_DIRECTORY), name,
                                      buffer, capacity, size);
            } else {
                // The element ends at a colon, not a NUL, so its length has to go with it.
                found = try_directory(list, length, name, buffer, capacity, size);
            }
            list += length;
            if (*list == ':') {
                ++list;
                // A colon at the very end leaves one more, empty, directory.
                if (*list == '\0' && found == Found::nothing) {
                    found = try_directory(DEFAULT_DIRECTORY, length_of(DEFAULT_DIRECTORY), name,
                                          buffer, capacity, size);
                }
            }
        }
    }
    for (const char* dir : SYSTEM_DIRECTORIES) {
        if (found != Found::nothing) break;
        found = try_directory(dir, length_of(dir), name, buffer, capacity, size);
    }
    // A file that was opened but could not be used gives -1 too, even if a later directory holds a
    // good entry.
    return found == Found::entry ? size : -1;
}
