// Reading \CONFIG.SYS piece by piece and looking for a setting in a piece.
#include "runtime/char_class.h"
#include "runtime/text.h"
#include "termset/config_sys.h"

namespace {

constexpr char DOS_END_OF_FILE = 0x1a;

}  // namespace

int16_t read_text_line(char* buffer, int32_t* position, FioHandle handle) {
    uint16_t count = 0;
    while (count < CONFIG_LINE_MAX) {
        // Record length 1: the record number is the byte offset. The end of
        // the file fails the read; the ^Z is never taken.
        if (fio(FIO_READ, static_cast<void*>(buffer + count), *position, 1, handle) != 0) break;
        if (buffer[count] == DOS_END_OF_FILE) break;
        *position = static_cast<int32_t>(static_cast<uint32_t>(*position) + 1u);
        ++count;
        if (buffer[count - 1] == '\r') break;
    }
    buffer[count] = '\0';
    return count > 0 ? 0 : 1;
}

int16_t line_contains_key(const char* line, const char* key) {
    char squeezed[CONFIG_LINE_MAX + 1];
    uint16_t length = 0;
    for (; *line != '\0' && length < CONFIG_LINE_MAX; ++line) {
        if (char_class(static_cast<unsigned char>(*line)) & CC_BLANK) continue;
        squeezed[length++] = static_cast<char>(char_upper(static_cast<unsigned char>(*line)));
    }

    uint16_t matched = 0;
    for (uint16_t at = 0; at < length && key[matched] != '\0'; ++at) {
        if (squeezed[at] == key[matched]) {
            ++matched;
        } else if (matched > 0) {
            // Start again with the key's first character at the one that failed.
            matched = squeezed[at] == key[0] ? 1 : 0;
        }
    }
    return key[matched] == '\0' ? 1 : 0;
}
