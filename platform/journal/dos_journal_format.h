// The files the host keeps beside a data file until the next commit point,
// and the layout of a journal.
//
// Beside a data file NAME there may be, while a change to it is not yet
// committed, one of:
//   NAME+new       an empty file: NAME did not exist at the last commit point;
//   NAME+journal   the file's committed length and the committed bytes of
//                  every range the change overwrites or cuts away;
//   NAME+original  the committed file itself, set aside when a create made
//                  NAME afresh; a NAME+new mark made over it ties the new
//                  NAME to it.
// A DOS name never ends in one of these suffixes (the host refuses such
// names), so these files are never taken for data files. The next start
// puts every data file back from what it finds beside it.
//
// A companion belongs to its file and its run. A journal is a 40-byte
// header: 'B', 'R', 'J', '2', the committed length, the device and inode
// of the data file it was made for, a nonce of its own (8 bytes each,
// least significant first) and a check of those 36 bytes (4 bytes); then
// records: the offset (8 bytes), the length (4 bytes, at most
// DOS_JOURNAL_RECORD_MAX) and a check (4 bytes, of the nonce too) of the
// committed bytes that follow. A NAME+new mark holds, once NAME is made,
// 'B', 'R', 'N', '2' ('B', 'R', 'O', '2' when NAME+original holds the
// committed file), the device and inode of NAME, a nonce and a check (32
// bytes). A journal shorter than its header, or an empty mark, is
// incomplete: the change it was made for never began. Reading stops at the
// first record that is short or fails its check; a change begins only
// after the records that protect it are on the device. A companion whose
// check fails, or that names another file than the one there now, is none
// of the kit's: it is left alone.
//
// A journal that begins 'B', 'R', 'J', '3' (and a mark of 100 bytes) holds
// a stamp after its header (and after the mark's 32 bytes), the journal's
// records after the stamp. The stamp tells what the data file is like
// while the run changes it: it is rewritten, not flushed, before each
// change the run makes to the file, and names the state before that change
// and the state after it (the file's length, and a check of the last bytes
// the change wrote). Within one boot of the system a companion with its
// stamp is then acted on only while the file is in one of those states: a
// file the operator copied over it since is left alone. After a power
// loss the stamp may be older than the file, and is not looked at.
// A stamp: 'B', 'R', 'S', '1', the boot (8 bytes), its flags (4), the state
// before and the state after (24 each: the length, 8; where the checked
// bytes begin, 8; how many they are, at most DOS_STAMP_TAIL_MAX, 4; their
// check, 4), and a check of the 64 bytes and the companion's nonce (4).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr char DOS_NEW_FILE_SUFFIX[] = "+new";
constexpr char DOS_JOURNAL_SUFFIX[] = "+journal";
constexpr char DOS_ORIGINAL_SUFFIX[] = "+original";

constexpr size_t DOS_JOURNAL_HEADER_SIZE = 40;
constexpr size_t DOS_NEW_MARK_SIZE = 32;
constexpr size_t DOS_STAMP_SIZE = 68;
constexpr size_t DOS_STAMPED_MARK_SIZE = DOS_NEW_MARK_SIZE + DOS_STAMP_SIZE;
// The records of a stamped journal begin here.
constexpr size_t DOS_STAMPED_RECORDS_AT = DOS_JOURNAL_HEADER_SIZE + DOS_STAMP_SIZE;
// A state's check covers at most this many of the last bytes written.
constexpr uint32_t DOS_STAMP_TAIL_MAX = 256;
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

// stamped: a journal whose stamp follows the header.
void dos_journal_put_header(unsigned char* header, int64_t length, const DosCompanionOwner& owner,
                            bool stamped = true);
// False when the header is not a whole journal header of the kit's.
bool dos_journal_get_header(const unsigned char* header, int64_t* length, DosCompanionOwner* owner,
                            bool* stamped = nullptr);

// A state of the data file: its length, and the check of the bytes
// [tail_at, tail_at + tail_length) in it.
struct DosFileState {
    int64_t length;
    int64_t tail_at;
    uint32_t tail_length;
    uint32_t tail_check;
};
enum : uint32_t {
    DOS_STAMP_CHANGED = 1,         // a change was begun: after holds
    DOS_STAMP_BEFORE_CHANGED = 2,  // before is what an earlier change left
    DOS_STAMP_PUTTING_BACK = 4,    // the file is being put back: any state is its own
};
struct DosStamp {
    uint64_t boot;
    uint32_t flags;
    DosFileState before;
    DosFileState after;
};
void dos_journal_put_stamp(unsigned char* at, uint64_t nonce, const DosStamp& stamp);
// False when the bytes are no whole stamp of that companion.
bool dos_journal_get_stamp(const unsigned char* at, uint64_t nonce, DosStamp* stamp);
// The check of a state's bytes.
uint32_t dos_journal_tail_check(const unsigned char* bytes, uint32_t count);
// The state after bytes [at, at + count) are written to a file of length
// length (count may be 0: a cut or an extension to length).
DosFileState dos_journal_state_after(int64_t length, int64_t at, const unsigned char* bytes, uint32_t count);
// Two boots are one when both are known and at most 2 apart.
bool dos_journal_same_boot(uint64_t a, uint64_t b);

// over_original: the mark of a file made in place of one set aside.
void dos_journal_put_new_mark(unsigned char* mark, const DosCompanionOwner& owner, bool over_original);
// False when the mark is not a whole mark of the kit's.
bool dos_journal_get_new_mark(const unsigned char* mark, DosCompanionOwner* owner, bool* over_original);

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

// path with the suffix appended into out (size bytes); false when it does
// not fit.
bool dos_journal_companion(const char* path, const char* suffix, char* out, size_t size);
