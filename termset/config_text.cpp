// Reading \CONFIG.SYS piece by piece, a block of the file at a time.
#include <bit>
#include <cstring>

#include "fio/fio_end_of_file.h"
#include "termset/config_sys.h"

namespace {

constexpr char DOS_END_OF_FILE = 0x1a;
// FIO_READ's answer when fewer bytes were there than the record holds.
constexpr int FIO_SHORT_RECORD = 5;

// True when the byte at offset is in the file. *error is set when the read
// itself failed. The read goes from a position set first: as a record
// number, an offset from 2 GB on would read as "where the file stands".
bool byte_present(FioHandle handle, uint32_t offset, int* error) {
    unsigned char probe = 0;
    int result = fio(FIO_SEEK, handle, offset);
    if (result == 0) result = fio(FIO_READ, static_cast<void*>(&probe), int32_t{-1}, 1, handle);
    if (result == FIO_SHORT_RECORD && fio_read_met_end_of_file()) return false;
    if (result != 0) *error = result;
    return result == 0;
}

// Reads the block with the byte at offset into block. A block that the file
// ends in is read as far as the file goes; where it ends is then found byte
// by byte, halving the range each time. 0 or the FIO error number.
int load_block(TextBlock& block, uint32_t offset, FioHandle handle) {
    block.valid = false;
    const uint32_t number = offset / CONFIG_BLOCK_SIZE;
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

// Sixteen bytes of the text, compared at once: the compiler makes one
// vector compare of each test where the machine has one.
typedef unsigned char Lanes __attribute__((vector_size(16)));

// The lanes of sixteen bytes that end a piece, as two words: all ones in
// each byte that is a carriage return, a line feed or a ^Z.
void ends_of(const unsigned char* bytes, uint64_t* low, uint64_t* high) {
    Lanes lanes;
    std::memcpy(&lanes, bytes, sizeof lanes);
    const auto ends = (lanes == '\r') | (lanes == '\n') | (lanes == DOS_END_OF_FILE);
    std::memcpy(low, &ends, sizeof *low);
    std::memcpy(high, reinterpret_cast<const unsigned char*>(&ends) + sizeof *low, sizeof *high);
}

// The piece that ends with the byte at at: after a line end, before a ^Z.
uint16_t ended_at(const unsigned char* bytes, uint32_t at, bool* ended) {
    *ended = true;
    return static_cast<uint16_t>(bytes[at] == DOS_END_OF_FILE ? at : at + 1);
}

// How many of the count bytes make a piece: up to and including a carriage
// return or a line feed, before a ^Z (which ends the text and is never
// taken), or all count of them; sixteen bytes at a time, then the rest one
// by one. *ended tells whether an ending byte was met.
uint16_t piece_length(const unsigned char* bytes, uint16_t count, bool* ended) {
    uint32_t at = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; count - at >= 16; at += 16) {
            uint64_t low = 0;
            uint64_t high = 0;
            ends_of(bytes + at, &low, &high);
            if ((low | high) == 0) continue;
            // The first lane set is the first byte of the sixteen.
            const int bit = low != 0 ? std::countr_zero(low) : 64 + std::countr_zero(high);
            return ended_at(bytes, at + static_cast<uint32_t>(bit) / 8u, ended);
        }
    }
    for (; at < count; ++at) {
        const unsigned char c = bytes[at];
        if (c == DOS_END_OF_FILE || c == '\r' || c == '\n') return ended_at(bytes, at, ended);
    }
    return count;
}

// True when the block holds the byte at offset.
bool holds(const TextBlock& block, uint32_t offset) {
    return block.valid && offset >= block.start && offset - block.start < block.count;
}

// The piece at position as far as the block holds it, at most a piece's
// length: *piece points to it in the block (nullptr where the block does
// not hold the position, and 0 is returned); *ended as piece_length says.
uint16_t piece_in_block(const char** piece, uint32_t position, const TextBlock& block, bool* ended) {
    *piece = nullptr;
    if (!holds(block, position)) return 0;
    const unsigned char* bytes = block.bytes + (position - block.start);
    const auto held = static_cast<uint16_t>(block.start + block.count - position);
    *piece = reinterpret_cast<const char*>(bytes);
    return piece_length(bytes, held < CONFIG_LINE_MAX ? held : CONFIG_LINE_MAX, ended);
}

}  // namespace

bool take_line_feed(uint32_t* position, const TextBlock& block) {
    if (!holds(block, *position) || block.bytes[*position - block.start] != '\n') return false;
    *position = *position + 1u;
    return true;
}

int16_t read_text_span(const unsigned char** bytes, uint16_t* count, uint32_t position, uint32_t end,
                       FioHandle handle, TextBlock& block) {
    *count = 0;
    if (position >= end) return TEXT_END;
    if (!holds(block, position)) {
        if (const int error = load_block(block, position, handle)) return static_cast<int16_t>(error);
        if (!holds(block, position)) return TEXT_END;
    }
    const uint32_t held = block.start + block.count - position;
    *count = static_cast<uint16_t>(held < end - position ? held : end - position);
    *bytes = block.bytes + (position - block.start);
    return TEXT_PIECE;
}

int16_t read_text_line(char* buffer, uint32_t* position, FioHandle handle, TextBlock& block) {
    uint16_t count = 0;
    bool ended = false;
    while (count < CONFIG_LINE_MAX && !ended) {
        if (!holds(block, *position)) {
            // Nothing lies past the block the file ends in.
            if (block.valid && block.last && *position >= block.start) break;
            if (const int error = load_block(block, *position, handle)) {
                buffer[count] = '\0';
                return static_cast<int16_t>(error);
            }
            if (!holds(block, *position)) break;
        }
        const unsigned char* bytes = block.bytes + (*position - block.start);
        const auto held = static_cast<uint16_t>(block.start + block.count - *position);
        const uint16_t room = static_cast<uint16_t>(CONFIG_LINE_MAX - count);
        const uint16_t taken = piece_length(bytes, held < room ? held : room, &ended);
        std::memcpy(buffer + count, bytes, taken);
        count = static_cast<uint16_t>(count + taken);
        *position = *position + taken;
    }
    buffer[count] = '\0';
    return count > 0 ? TEXT_PIECE : TEXT_END;
}

uint16_t held_line(const char** piece, uint32_t position, const TextBlock& block) {
    bool ended = false;
    const uint16_t taken = piece_in_block(piece, position, block, &ended);
    // Ended by a ^Z, the piece's last byte is no line end.
    if (!ended || taken == 0 || ((*piece)[taken - 1] != '\r' && (*piece)[taken - 1] != '\n')) return 0;
    return taken;
}

int16_t read_text_piece(const char** piece, char* buffer, uint32_t* position, FioHandle handle,
                        TextBlock& block) {
    bool ended = false;
    const uint16_t taken = piece_in_block(piece, *position, block, &ended);
    // Whole in the block: it ended, it is as long as a piece may be, or
    // the file ends with the block.
    if (*piece != nullptr && (ended || taken == CONFIG_LINE_MAX || block.last)) {
        *position = *position + taken;
        return taken > 0 ? TEXT_PIECE : TEXT_END;
    }
    *piece = buffer;
    return read_text_line(buffer, position, handle, block);
}
