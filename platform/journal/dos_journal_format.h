// The files the host keeps beside a data file until the next commit point,
// and the layout of a journal.
//
// Beside a data file NAME there may be, while a change to it is not yet
// committed, one of:
//   NAME+part      a new NAME being made: at its commit it takes the name
//                  NAME (over the committed file, if any); until then NAME
//                  is as committed, and a leftover one only goes;
//   NAME+journal   the file's committed length and the committed bytes of
//                  every range the change overwrites or cuts away.
// A DOS name never ends in one of these suffixes (the host refuses such
// names), so these files are never taken for data files. The next start
// puts every data file back from what it finds beside it.
//
// A companion belongs to its file and its run. A journal is a 40-byte
// header: 'B', 'R', 'J', '3', the committed length, the device and inode
// of the data file it was made for, a nonce of its own (8 bytes each,
// least significant first) and a check of those 36 bytes (4 bytes); then
// a stamp, and records: the offset (8 bytes), the length (4 bytes, at most
// DOS_JOURNAL_RECORD_MAX) and a check (4 bytes, of the nonce too) of the
// committed bytes that follow. A journal shorter than its header is
// incomplete: the change it was made for never began. Reading stops at the
// first record that is short or fails its check; a change begins only
// after the records that protect it are on the device. A companion whose
// check fails, or that names another file than the one there now, is none
// of the kit's: it is left alone.
//
// The stamp names the writes (and cuts)
// that the run has made to the data file since the last commit point, and
// is on the device with the journal before each of them begins: 'B', 'R',
// 'S', '3', its flags (4 bytes), the shortest and the longest length the
// writes can leave (8 each), how many pieces follow (4), the pieces (12
// each: where one begins, 4; its length, 4; the check of the bytes written
// there, 4), and a check of all that with the journal's nonce (4). A piece
// lies in one 512-byte sector of the file and on one side of the committed
// length. A start then knows the file as the run left it, whatever part of
// the writes reached the disk: each piece the file holds is the bytes
// written, the committed bytes a record holds, or (past the committed
// length) a hole. A file in any other state was put there by someone else,
// and is left alone.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr char DOS_JOURNAL_SUFFIX[] = "+journal";
inline constexpr char DOS_PART_SUFFIX[] = "+part";
// Every suffix of a companion: whoever looks for companions reads this.
inline constexpr const char* DOS_COMPANION_SUFFIXES[] = {DOS_JOURNAL_SUFFIX, DOS_PART_SUFFIX};

constexpr size_t DOS_JOURNAL_HEADER_SIZE = 40;
constexpr uint32_t DOS_STAMP_SECTOR = 512;
constexpr uint32_t DOS_STAMP_PIECES = 192;
constexpr size_t DOS_STAMP_SIZE = 32 + 12 * DOS_STAMP_PIECES;
// The records of a journal begin here.
constexpr size_t DOS_STAMPED_RECORDS_AT = DOS_JOURNAL_HEADER_SIZE + DOS_STAMP_SIZE;
constexpr size_t DOS_JOURNAL_RECORD_HEADER_SIZE = 16;
constexpr uint32_t DOS_JOURNAL_RECORD_MAX = 65536;

// Room for one record with its header; shared by the journal's writer and
// its reader, which never run at once.
extern unsigned char dos_journal_buffer[DOS_JOURNAL_RECORD_HEADER_SIZE + DOS_JOURNAL_RECORD_MAX];

// What a companion says it was made for.
struct DosCompanionOwner {
    uint64_t device;
    uint64_t inode;
    uint64_t nonce;
};

void dos_journal_put_header(unsigned char* header, int64_t length, const DosCompanionOwner& owner);
// True when the count bytes (fewer than a header) are how a journal header
// of the kit's begins.
bool dos_journal_header_begins(const unsigned char* bytes, size_t count);
// False when the header is not a whole journal header of the kit's.
bool dos_journal_get_header(const unsigned char* header, int64_t* length, DosCompanionOwner* owner);

enum : uint32_t {
    DOS_STAMP_CHANGED = 1,  // a write it names may have begun
    DOS_STAMP_UNTOLD = 2,   // a write went over an earlier one, or past the room for pieces
};
struct DosStampPiece {
    uint32_t from;
    uint32_t length;
    uint32_t check;
};
struct DosStamp {
    uint32_t flags;
    int64_t shortest;
    int64_t longest;
    uint32_t count;
    DosStampPiece pieces[DOS_STAMP_PIECES];
};
// A stamp for a file of the committed length that no write has touched.
void dos_journal_stamp_start(DosStamp& stamp, int64_t committed);
// Adds a write of count bytes at at (count 0: a cut, or an extension, to at).
void dos_journal_stamp_write(DosStamp& stamp, int64_t committed, int64_t at, const unsigned char* bytes,
                             uint32_t count);
uint32_t dos_journal_piece_check(const unsigned char* bytes, size_t count);
void dos_journal_put_stamp(unsigned char* at, uint64_t nonce, const DosStamp& stamp);
// False when the bytes are no whole stamp of the journal with that nonce.
bool dos_journal_get_stamp(const unsigned char* at, uint64_t nonce, DosStamp* stamp);

// Fills the record header in front of the length bytes at
// dos_journal_buffer + DOS_JOURNAL_RECORD_HEADER_SIZE.
void dos_journal_put_record_header(uint64_t nonce, int64_t offset, uint32_t length);
// The offset and length of the record header in dos_journal_buffer; false
// when it cannot be one.
bool dos_journal_get_record_header(int64_t* offset, uint32_t* length, uint32_t* check);
// The check of the length bytes after the record header in dos_journal_buffer.
uint32_t dos_journal_check(uint64_t nonce, int64_t offset, uint32_t length);

// A letter a-z as its capital; any other byte as it is.
char dos_journal_fold(char ch);
// Whether the first a_length bytes of a are the name b, whatever the case
// of A-Z.
bool dos_journal_same_name(const char* a, size_t a_length, const char* b);

// True when the name (a last part) ends with one of the suffixes, whatever
// the case of its letters.
bool dos_journal_reserved_name(const char* name);
// The suffix that ends the name (of length bytes), in the case the host
// writes it, as only the host makes these names; nullptr for none.
const char* dos_journal_suffix_of(const char* name, size_t length);

// path with the suffix appended into out (size bytes); false when it does
// not fit.
bool dos_journal_companion(const char* path, const char* suffix, char* out, size_t size);
