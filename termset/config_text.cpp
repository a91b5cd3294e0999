// Reading \CONFIG.SYS piece by piece and looking for a setting in a piece.
#include "fio/fio_end_of_file.h"
#include "runtime/char_class.h"
#include "runtime/text.h"
#include "termset/config_sys.h"

namespace {

constexpr char DOS_END_OF_FILE = 0x1a;
// FIO_READ's answer when fewer bytes were there than the record holds.
constexpr int FIO_SHORT_RECORD = 5;

enum class ByteRead { TAKEN, END_OF_FILE, FAILED };

// True when the byte at offset is in the file. *error is set when the read
// itself failed.
bool byte_present(FioHandle handle, int32_t offset, int* error) {
    unsigned char probe = 0;
    const int result = fio(FIO_READ, static_cast<void*>(&probe), offset, 1, handle);
    if (result == FIO_SHORT_RECORD && fio_read_met_end_of_file()) return false;
    if (result != 0) *error = result;
    return result == 0;
}

// Reads the block with the byte at offset into block. A block that the file
// ends in is read as far as the file goes; where it ends is then found byte
// by byte, halving the range each time. 0 or the FIO error number.
int load_block(TextBlock& block, int32_t offset, FioHandle handle) {
    block.valid = false;
    const int32_t number = offset / CONFIG_BLOCK_SIZE;
    block.start = number * CONFIG_BLOCK_SIZE;
    const int result = fio(FIO_READ, static_cast<void*>(block.bytes), number, CONFIG_BLOCK_SIZE, handle);
    if (result == 0) {
        block.count = CONFIG_BLOCK_SIZE;
        block.last = false;
    } else if (result == FIO_SHORT_RECORD && fio_read_met_end_of_file()) {
        // The bytes up to the end are in the buffer; the end lies in [low, high].
        uint16_t low = 0;
        uint16_t high = CONFIG_BLOCK_SIZE - 1;
        while (low < high) {
            const auto middle = static_cast<uint16_t>((low + high) / 2);
            int error = 0;
            if (byte_present(handle, block.start + middle, &error)) {
                low = static_cast<uint16_t>(middle + 1);
            } else if (error != 0) {
                return error;
            } else {
                high = middle;
            }
        }
        block.count = low;
        block.last = true;
    } else {
        return result;
    }
    block.valid = true;
    return 0;
}

ByteRead next_byte(TextBlock& block, int32_t offset, FioHandle handle, char* byte, int* error) {
    const bool held = block.valid && offset >= block.start && offset - block.start < block.count;
    if (!held) {
        const bool past_last = block.valid && block.last && offset >= block.start;
        if (past_last) return ByteRead::END_OF_FILE;
        *error = load_block(block, offset, handle);
        if (*error != 0) return ByteRead::FAILED;
        if (offset - block.start >= block.count) return ByteRead::END_OF_FILE;
    }
    *byte = static_cast<char>(block.bytes[offset - block.start]);
    return ByteRead::TAKEN;
}

}  // namespace

int16_t read_text_line(char* buffer, int32_t* position, FioHandle handle, TextBlock& block) {
    uint16_t count = 0;
    while (count < CONFIG_LINE_MAX) {
        char byte = 0;
        int error = 0;
        const ByteRead read = next_byte(block, *position, handle, &byte, &error);
        if (read == ByteRead::FAILED) {
            buffer[count] = '\0';
            return static_cast<int16_t>(error);
        }
        // The end of the file, and a ^Z, end the text; the ^Z is never taken.
        if (read == ByteRead::END_OF_FILE || byte == DOS_END_OF_FILE) break;
        buffer[count++] = byte;
        *position = static_cast<int32_t>(static_cast<uint32_t>(*position) + 1u);
        if (byte == '\r') break;
    }
    buffer[count] = '\0';
    return count > 0 ? TEXT_PIECE : TEXT_END;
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
