// The CONFIG.SYS check over an in-memory drive, with any \CONFIG.SYS.
//
// Input: a byte of flags, a byte of free disk space, then the bytes of
// \CONFIG.SYS. The flags:
//   0x01 \ANSI.SYS is there      0x02 with the read-only attribute
//   0x04 \CONFIG.SYS is there    0x08 with the read-only attribute
//   0x10 \CONFIG.OLD is there    0x20 with the read-only attribute
//   0x40 the disk takes only as many more bytes as the second byte says
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "memory_drive.h"
#include "scripted_program.h"
#include "termset/config_line.h"
#include "termset/config_sys.h"
#include "termset/state.h"
#include "termset_session.h"

namespace {

const std::string ANSI_SYS = "\\ANSI.SYS";
const std::string CONFIG_SYS = "\\CONFIG.SYS";
const std::string CONFIG_OLD = "\\CONFIG.OLD";
const std::string ANSI_BYTES = "ANSI driver\x1a";
const std::string OLD_BYTES = "FILES=10\r\n\x1a";
constexpr char END_OF_FILE = 0x1a;
constexpr size_t PIECE = CONFIG_LINE_MAX;

struct FileState {
    bool present;
    bool read_only;
    std::string bytes;
    bool operator==(const FileState&) const = default;
};

FileState state_of(const MemoryDrive& drive, const std::string& name) {
    return {drive.has(name), drive.read_only(name), drive.bytes(name)};
}

std::string text_of(const std::string& bytes) { return bytes.substr(0, bytes.find(END_OF_FILE)); }

// The text read as the checker must read it: in pieces (up to and with a
// carriage return or a line feed, at most 133 bytes), each taken up to a
// NUL; a piece that begins a line tells what the line sets, as the line
// reader says (which has its own tests).
struct TextFacts {
    bool device = false;
    bool files = false;
    bool blocks = false;
    bool last_common = false;
    bool ends_with_line_feed = false;
};

TextFacts facts_of(const std::string& text) {
    TextFacts facts;
    bool line_start = true;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = at;
        while (end < text.size() && end - at < PIECE) {
            const char c = text[end++];
            if (c == '\r' || c == '\n') break;
        }
        if (line_start) {
            ConfigLine line;
            read_config_line(std::string(text, at, end - at).c_str(), line);
            facts.device = facts.device || line.loads_ansi_sys;
            facts.files = facts.files || line.sets_enough_files;
            if (line.block_header) {
                facts.blocks = true;
                facts.last_common = line.common_block;
            }
        }
        line_start = text[end - 1] == '\r' || text[end - 1] == '\n';
        at = end;
    }
    facts.ends_with_line_feed = !text.empty() && text.back() == '\n';
    return facts;
}

bool complete(const std::string& text, bool ansi_present) {
    const TextFacts facts = facts_of(text);
    return facts.files && (facts.device || !ansi_present);
}

// What an incomplete text gets: a line break if its last line has none, a
// common block in a file of blocks, the missing lines, the end mark.
std::string addition_to(const std::string& text, bool ansi_present) {
    const TextFacts facts = facts_of(text);
    std::string addition;
    if (!text.empty() && !facts.ends_with_line_feed) addition += "\r\n";
    if (facts.blocks && !facts.last_common) addition += "[COMMON]\r\n";
    if (ansi_present && !facts.device) addition += "DEVICE=ANSI.SYS\r\n";
    if (!facts.files) addition += "FILES=25\r\n";
    return addition + END_OF_FILE;
}

// The old bytes with text written over them from offset at on.
std::string overlay(std::string bytes, size_t at, const std::string& text) {
    if (bytes.size() < at + text.size()) bytes.resize(at + text.size());
    bytes.replace(at, text.size(), text);
    return bytes;
}

bool is_prefix(const std::string& part, const std::string& whole) {
    return part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t flags = data[0];
    const std::string config_bytes(reinterpret_cast<const char*>(data + 2), size - 2);

    MemoryDrive drive;
    if (flags & 0x01) drive.put(ANSI_SYS, ANSI_BYTES, (flags & 0x02) != 0);
    if (flags & 0x04) drive.put(CONFIG_SYS, config_bytes, (flags & 0x08) != 0);
    if (flags & 0x10) drive.put(CONFIG_OLD, OLD_BYTES, (flags & 0x20) != 0);
    if (flags & 0x40) drive.set_free_space(data[1]);

    const FileState ansi_before = state_of(drive, ANSI_SYS);
    const FileState sys_before = state_of(drive, CONFIG_SYS);
    const FileState old_before = state_of(drive, CONFIG_OLD);
    const bool ansi_present = ansi_before.present;
    const std::string text = text_of(config_bytes);
    const std::string created = ansi_present ? CONFIG_TEXT_FULL : CONFIG_TEXT_FILES;

    reset_termset();
    bool returned = false;
    int status = -1;
    {
        ScriptedProgram program(std::string(8, 'k'), &drive);
        try {
            check_config_sys();
            returned = true;
            status = exit_status;
        } catch (const ProgramEnded& end) {
            status = end.status;
        }
    }
    const std::string& console = ScriptedProgram::console();
    const FileState sys_after = state_of(drive, CONFIG_SYS);
    const FileState old_after = state_of(drive, CONFIG_OLD);
    const std::string outcome = "status " + std::to_string(status) + ", CONFIG.SYS " +
                                fuzz_quote(sys_after.bytes) + ", CONFIG.OLD " + fuzz_quote(old_after.bytes);

    // It returns with 0 or 1, or ends with 2 after the failure report, which
    // names one of its files and is the last thing on the screen.
    const size_t report = console.find("FIO ERROR #");
    if (returned) {
        FUZZ_CHECK(status == 0 || status == 1, outcome);
        FUZZ_CHECK(report == std::string::npos, fuzz_quote(console));
        FUZZ_CHECK(drive.open_handles() == 0, "files left open");
    } else {
        FUZZ_CHECK(status == 2 && report != std::string::npos, outcome + ", " + fuzz_quote(console));
        const std::string tail = console.substr(console.find(" while accessing file ", report));
        FUZZ_CHECK(tail == " while accessing file " + ANSI_SYS + "\r\n\r\n" ||
                       tail == " while accessing file " + CONFIG_SYS + "\r\n\r\n" ||
                       tail == " while accessing file " + CONFIG_OLD + "\r\n\r\n",
                   fuzz_quote(tail));
        FUZZ_CHECK(ScriptedProgram::console_at_key_requests().back() == console.size(),
                   "the report does not wait last");
    }
    // One wait when the driver is missing, one after a change, and the
    // report's own.
    const size_t waits = (ansi_present ? 0u : 1u) + (status == 1 || status == 2 ? 1u : 0u);
    FUZZ_CHECK(ScriptedProgram::key_requests() == waits,
               std::to_string(ScriptedProgram::key_requests()) + " key waits, " + outcome);

    // The driver is only looked for, and no other file appears.
    FUZZ_CHECK(state_of(drive, ANSI_SYS) == ansi_before, "ANSI.SYS changed");
    for (const std::string& name : drive.names()) {
        FUZZ_CHECK(name == "ANSI.SYS" || name == "CONFIG.SYS" || name == "CONFIG.OLD", "new file " + name);
    }

    if (status == 0) {
        // Nothing changes, and only a complete file passes.
        FUZZ_CHECK(sys_before.present && complete(text, ansi_present), outcome);
        FUZZ_CHECK(sys_after == sys_before && old_after == old_before, outcome);
    } else if (status == 1) {
        FUZZ_CHECK(!sys_after.read_only, outcome);
        if (!sys_before.present) {
            FUZZ_CHECK(sys_after.bytes == created && old_after == old_before, outcome);
        } else {
            // Backed up up to its first ^Z, and the addition put where the
            // text ended; bytes beyond the addition stay.
            FUZZ_CHECK(!complete(text, ansi_present), "a complete CONFIG.SYS was changed: " + outcome);
            FUZZ_CHECK(old_after.present && old_after.bytes == text + END_OF_FILE, outcome);
            FUZZ_CHECK(sys_after.bytes == overlay(config_bytes, text.size(), addition_to(text, ansi_present)),
                       outcome);
        }
        // What it left is complete: the next run says so and writes nothing.
        reset_termset();
        int again = -1;
        {
            ScriptedProgram program(std::string(8, 'k'), &drive);
            try {
                check_config_sys();
                again = exit_status;
            } catch (const ProgramEnded& end) {
                again = end.status;
            }
        }
        FUZZ_CHECK(again == 0, "second run ended with " + std::to_string(again) + " after " + outcome);
        FUZZ_CHECK(state_of(drive, CONFIG_SYS) == sys_after && state_of(drive, CONFIG_OLD) == old_after,
                   "second run changed a file after " + outcome);
    } else {
        // A failure leaves \CONFIG.SYS reading as it did: the text before its
        // first ^Z as it was, a complete file not touched at all, a new one
        // at most part of the addition. The backup is the old one or part of
        // the new one.
        if (sys_before.present) {
            FUZZ_CHECK(sys_after.present && text_of(sys_after.bytes) == text, outcome);
            if (complete(text, ansi_present)) FUZZ_CHECK(sys_after == sys_before, outcome);
            FUZZ_CHECK(old_after == old_before ||
                           (old_after.present && is_prefix(old_after.bytes, text + END_OF_FILE)),
                       outcome);
        } else {
            FUZZ_CHECK(!sys_after.present || is_prefix(sys_after.bytes, created), outcome);
            FUZZ_CHECK(old_after == old_before, outcome);
        }
    }
    return 0;
}
