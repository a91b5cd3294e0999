/*
 * Turns the journal's header, stamp and records into bytes and back, and decides which names
 * belong to companions. Numbers go through one pair of little-endian helpers, so the layout does
 * not depend on the machine, and one running hash guards each block. Writers fill the fields first
 * and compute the check last; readers compare the check before they rely on a field. Records pass
 * through one shared buffer, whose payload must be in place before its header is filled. A stamp
 * gathers writes in memory until it is laid out as bytes.
 */
#include "platform/journal/dos_journal_format.h"

#include <cstring>

#include "platform/system/file_calls.h"

unsigned char dos_journal_buffer[DOS_JOURNAL_RECORD_HEADER_SIZE + DOS_JOURNAL_RECORD_MAX];

namespace {

// Least significant byte first, cutting off what does not fit: 0x1234 in 2 bytes is stored as 34
// 12.
void put_number(unsigned char* at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint64_t get_number(const unsigned char* at, int bytes) {
    uint64_t value = 0;
    // Goes from the last byte down, so 34 12 gives 0x12 and then 0x1234; bytes not read stay zero
    // in the result.
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | at[i];
    return value;
}

bool ends_with(const char* name, size_t length, const char* suffix) {
    const size_t suffix_length = std::strlen(suffix);
    // Without this the subtraction below would point before the start of the name.
    if (length < suffix_length) return false;
    return dos_journal_same_name(name + length - suffix_length, suffix_length, suffix);
}

constexpr unsigned char JOURNAL_START[] = {'B', 'R', 'J', '3'};
constexpr unsigned char STAMP_START[] = {'B', 'R', 'S', '3'};

// FNV-1a.
struct Check {
    uint32_t hash = 2166136261u;
    void mix(unsigned char byte) { hash = (hash ^ byte) * 16777619u; }
    // Feeds the bytes in the order put_number stores them, so a number hashes the same from memory
    // as from its stored form.
    void mix_number(uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) mix(static_cast<unsigned char>(value >> (8 * i)));
    }
    void mix_bytes(const unsigned char* bytes, size_t count) {
        for (size_t i = 0; i < count; ++i) mix(bytes[i]);
    }
};

uint32_t check_of(const unsigned char* bytes, size_t count) {
    Check check;
    check.mix_bytes(bytes, count);
    return check.hash;
}

void put_owner(unsigned char* at, const DosCompanionOwner& owner) {
    put_number(at, owner.device, 8);
    put_number(at + 8, owner.inode, 8);
    put_number(at + 16, owner.nonce, 8);
}

void get_owner(const unsigned char* at, DosCompanionOwner* owner) {
    owner->device = get_number(at, 8);
    owner->inode = get_number(at + 8, 8);
    owner->nonce = get_number(at + 16, 8);
}

}  // namespace

void dos_journal_put_header(unsigned char* header, int64_t length, const DosCompanionOwner& owner) {
    std::memcpy(header, JOURNAL_START, sizeof JOURNAL_START);
    put_number(header + 4, static_cast<uint64_t>(length), 8);
    put_owner(header + 12, owner);
    // Comes last, as it covers the 36 bytes laid down above.
    put_number(header + 36, check_of(header, 36), 4);
}

bool dos_journal_header_begins(const unsigned char* bytes, size_t count) {
    // Compares only as much of the mark as there is: two bytes 'B', 'R' pass, while no bytes at
    // all do not.
    return count > 0 && std::memcmp(bytes, JOURNAL_START, count < sizeof JOURNAL_START ? count : sizeof JOURNAL_START) == 0;
}

bool dos_journal_get_header(const unsigned char* header, int64_t* length, DosCompanionOwner* owner) {
    if (std::memcmp(header, JOURNAL_START, sizeof JOURNAL_START) != 0) return false;
    if (get_number(header + 36, 4) != check_of(header, 36)) return false;
    *length = static_cast<int64_t>(get_number(header + 4, 8));
    get_owner(header + 12, owner);
    // Both outputs are already filled here, so a caller must not use them when the answer is
    // false.
    return *length >= 0;
}

uint32_t dos_journal_piece_check(const unsigned char* bytes, size_t count) { return check_of(bytes, count); }

void dos_journal_stamp_start(DosStamp& stamp, int64_t committed) {
    stamp.flags = 0;
    stamp.shortest = committed;
    stamp.longest = committed;
    stamp.count = 0;
}

void dos_journal_stamp_write(DosStamp& stamp, int64_t committed, int64_t at, const unsigned char* bytes,
                             uint32_t count) {
    // Set for cuts too: without it the judgement of a start takes the file as never written and
    // puts nothing back.
    stamp.flags |= DOS_STAMP_CHANGED;
    const int64_t end = at + count;
    // Only a cut lowers the shortest length. With 1000 bytes committed, a cut to 600 and then 200
    // bytes written at 600 leave the range at 600 to 1000.
    if (count == 0 && at < stamp.shortest) stamp.shortest = at;
    // A cut inside a piece written before leaves it partly there, which the
    // judgement of a start takes for another's file: the stamp tells no
    // more, and the records decide.
    for (uint32_t i = 0; count == 0 && i < stamp.count; ++i) {
        const DosStampPiece& p = stamp.pieces[i];
        // Both bounds are strict: for a piece from 512 to 1024 a cut at 700 counts, but one at 512
        // or 1024 splits nothing.
        if (at > static_cast<int64_t>(p.from) && at < static_cast<int64_t>(p.from) + p.length) {
            stamp.flags |= DOS_STAMP_UNTOLD;
        }
    }
    if (end > stamp.longest) stamp.longest = end;
    // A count of 0 never enters the loop, so bytes is not read for a cut. Once the stamp is untold
    // no more pieces are added until it is started again.
    for (int64_t from = at; from < end && (stamp.flags & DOS_STAMP_UNTOLD) == 0;) {
        int64_t to = (from / DOS_STAMP_SECTOR + 1) * DOS_STAMP_SECTOR;
        if (to > end) to = end;
        // With 1200 bytes committed, 1000 bytes written at 700 become pieces at 700, 1024, 1200
        // and 1536, of 324, 176, 336 and 164 bytes.
        if (from < committed && to > committed) to = committed;
        for (uint32_t i = 0; i < stamp.count; ++i) {
            const DosStampPiece& p = stamp.pieces[i];
            // Half-open ranges: pieces that only touch do not overlap. A real overlap would leave
            // the earlier piece's check describing bytes since replaced.
            if (from < static_cast<int64_t>(p.from) + p.length && static_cast<int64_t>(p.from) < to) {
                stamp.flags |= DOS_STAMP_UNTOLD;
            }
        }
        // Tested before the store below, which would otherwise run past the end of the array.
        if (stamp.count == DOS_STAMP_PIECES || to >= HOST_DOS_FILE_SIZE_LIMIT) stamp.flags |= DOS_STAMP_UNTOLD;
        if ((stamp.flags & DOS_STAMP_UNTOLD) != 0) break;
        stamp.pieces[stamp.count++] = {static_cast<uint32_t>(from), static_cast<uint32_t>(to - from),
                                       check_of(bytes + (from - at), static_cast<size_t>(to - from))};
        from = to;
    }
}

void dos_journal_put_stamp(unsigned char* at, uint64_t nonce, const DosStamp& stamp) {
    std::memcpy(at, STAMP_START, sizeof STAMP_START);
    put_number(at + 4, stamp.flags, 4);
    put_number(at + 8, static_cast<uint64_t>(stamp.shortest), 8);
    put_number(at + 16, static_cast<uint64_t>(stamp.longest), 8);
    put_number(at + 24, stamp.count, 4);
    for (uint32_t i = 0; i < DOS_STAMP_PIECES; ++i) {
        // Starting a stamp resets only the count, so slots past it may hold old pieces; zeros are
        // stored in their place.
        const DosStampPiece p = i < stamp.count ? stamp.pieces[i] : DosStampPiece{0, 0, 0};
        put_number(at + 28 + 12 * i, p.from, 4);
        put_number(at + 32 + 12 * i, p.length, 4);
        put_number(at + 36 + 12 * i, p.check, 4);
    }
    Check check;
    // The nonce is mixed in but not stored in the stamp, so the reader must supply it from the
    // journal's header.
    check.mix_number(nonce, 8);
    check.mix_bytes(at, DOS_STAMP_SIZE - 4);
    put_number(at + DOS_STAMP_SIZE - 4, check.hash, 4);
}

bool dos_journal_get_stamp(const unsigned char* at, uint64_t nonce, DosStamp* stamp) {
    if (std::memcmp(at, STAMP_START, sizeof STAMP_START) != 0) return false;
    Check check;
    check.mix_number(nonce, 8);
    check.mix_bytes(at, DOS_STAMP_SIZE - 4);
    if (get_number(at + DOS_STAMP_SIZE - 4, 4) != check.hash) return false;
    stamp->flags = static_cast<uint32_t>(get_number(at + 4, 4));
    stamp->shortest = static_cast<int64_t>(get_number(at + 8, 8));
    stamp->longest = static_cast<int64_t>(get_number(at + 16, 8));
    stamp->count = static_cast<uint32_t>(get_number(at + 24, 4));
    // Must precede the loop, which would otherwise write past the pieces of the stamp.
    if (stamp->count > DOS_STAMP_PIECES) return false;
    for (uint32_t i = 0; i < stamp->count; ++i) {
        stamp->pieces[i] = {static_cast<uint32_t>(get_number(at + 28 + 12 * i, 4)),
                            static_cast<uint32_t>(get_number(at + 32 + 12 * i, 4)),
                            static_cast<uint32_t>(get_number(at + 36 + 12 * i, 4))};
        // Keeps each piece within the sector-sized row that the judgement reads it into.
        if (stamp->pieces[i].length > DOS_STAMP_SECTOR) return false;
    }
    return stamp->shortest >= 0 && stamp->longest >= stamp->shortest;
}

void dos_journal_put_record_header(uint64_t nonce, int64_t offset, uint32_t length) {
    put_number(dos_journal_buffer, static_cast<uint64_t>(offset), 8);
    put_number(dos_journal_buffer + 8, length, 4);
    // The check reads the payload from the shared buffer, so the bytes must be there before this
    // call.
    put_number(dos_journal_buffer + 12, dos_journal_check(nonce, offset, length), 4);
}

bool dos_journal_get_record_header(int64_t* offset, uint32_t* length, uint32_t* check) {
    *offset = static_cast<int64_t>(get_number(dos_journal_buffer, 8));
    *length = static_cast<uint32_t>(get_number(dos_journal_buffer + 8, 4));
    *check = static_cast<uint32_t>(get_number(dos_journal_buffer + 12, 4));
    // The upper bound matters to the reader, which next reads that many bytes into the buffer
    // behind the header.
    return *offset >= 0 && *length > 0 && *length <= DOS_JOURNAL_RECORD_MAX;
}

// Over the journal's nonce, the offset, the length and the bytes: a record
// of another journal fails it.
uint32_t dos_journal_check(uint64_t nonce, int64_t offset, uint32_t length) {
    Check check;
    check.mix_number(nonce, 8);
    check.mix_number(static_cast<uint64_t>(offset), 8);
    check.mix_number(length, 4);
    check.mix_bytes(dos_journal_buffer + DOS_JOURNAL_RECORD_HEADER_SIZE, length);
    return check.hash;
}

char dos_journal_fold(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

bool dos_journal_same_name(const char* a, size_t a_length, const char* b) {
    // Equal lengths are required, so a mere prefix does not match; a itself needs no terminator at
    // a_length.
    if (std::strlen(b) != a_length) return false;
    for (size_t i = 0; i < a_length; ++i) {
        if (dos_journal_fold(a[i]) != dos_journal_fold(b[i])) return false;
    }
    return true;
}

bool dos_journal_reserved_name(const char* name) {
    const size_t length = std::strlen(name);
    for (const char* suffix : DOS_COMPANION_SUFFIXES) {
        // A name that is nothing but a suffix counts as reserved too, unlike in
        // dos_journal_suffix_of, which wants at least one character before it.
        if (ends_with(name, length, suffix)) return true;
    }
    return false;
}

const char* dos_journal_suffix_of(const char* name, size_t length) {
    for (const char* suffix : DOS_COMPANION_SUFFIXES) {
        const size_t suffix_length = std::strlen(suffix);
        if (length > suffix_length && std::memcmp(name + length - suffix_length, suffix, suffix_length) == 0) {
            // Hands back the table's own pointer, which the recovery compares by address with
            // DOS_PART_SUFFIX.
            return suffix;
        }
    }
    return nullptr;
}

bool dos_journal_companion(const char* path, const char* suffix, char* out, size_t size) {
    const size_t path_length = std::strlen(path);
    const size_t suffix_length = std::strlen(suffix);
    // The extra 1 is for the terminator: a path of 10 bytes with "+part" needs 16. On failure out
    // is left untouched.
    if (path_length + suffix_length + 1 > size) return false;
    std::memcpy(out, path, path_length);
    std::memcpy(out + path_length, suffix, suffix_length + 1);
    return true;
}
