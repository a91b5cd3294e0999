// The CONFIG.SYS check over an in-memory drive, with any \CONFIG.SYS.
//
// Input: a byte of flags, a byte of free disk space, then the bytes of
// \CONFIG.SYS. The flags:
//   0x01 \ANSI.SYS is there      0x02 with the read-only attribute
//   0x04 \CONFIG.SYS is there    0x08 with the read-only attribute
//   0x10 \CONFIG.OLD is there    0x20 with the read-only attribute
//   0x40 the disk takes only as many more bytes as the second byte says
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "memory_drive.h"
#include "scripted_program.h"
#include "termset/config_line.h"
#include "termset/config_menu.h"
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
struct LineFacts {
    bool device;
    bool files;
    ConfigNamed named;
    std::string name;  // in capitals
    bool common;
};

std::vector<LineFacts> lines_of(const std::string& text) {
    std::vector<LineFacts> lines;
    bool line_start = true;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = at;
        while (end < text.size() && end - at < PIECE) {
            const char c = text[end++];
            if (c == '\r' || c == '\n') break;
        }
        if (line_start) {
            const std::string piece(text, at, end - at);
            ConfigLine line;
            read_config_line(piece.c_str(), line);
            std::string name(line.name == nullptr ? "" : line.name, line.name_length);
            for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            if (line.common_block) name = "COMMON";
            lines.push_back({line.loads_ansi_sys, line.sets_enough_files, line.named, name, line.common_block});
        }
        line_start = text[end - 1] == '\r' || text[end - 1] == '\n';
        at = end;
    }
    return lines;
}

// What one start-up choice reads: how many lines load the driver, whether
// one sets FILES to enough.
struct ChoiceReads {
    int device_lines = 0;
    bool files = false;
    std::set<std::string> blocks;
};

// Each start-up choice of the text as DOS 6 reads a menu: [COMMON] (and the
// lines before the first block), its own block and the blocks these
// include. A text without a [MENU] whose choices have blocks is one choice
// that reads every line. nullopt where the menu has more blocks than the
// check keeps apart, which it then reads as a file without a menu.
std::optional<std::map<std::string, ChoiceReads>> choices_of(const std::string& text) {
    const std::vector<LineFacts> lines = lines_of(text);
    std::map<std::string, std::vector<size_t>> blocks;
    std::set<std::string> names = {"COMMON", "MENU"};
    std::map<std::pair<std::string, ConfigNamed>, std::set<std::string>> links;
    std::string block = "COMMON";
    blocks["COMMON"];
    for (size_t i = 0; i < lines.size(); ++i) {
        const LineFacts& l = lines[i];
        if (l.named != ConfigNamed::nothing) {
            if (l.name.empty() || l.name.size() > CONFIG_BLOCK_NAME_MAX) return std::nullopt;
            names.insert(l.name);
        }
        if (l.named != ConfigNamed::nothing && l.named != ConfigNamed::header) {
            auto& linked = links[{block, l.named}];
            linked.insert(l.name);
            if (linked.size() > CONFIG_BLOCK_LINKS) return std::nullopt;
        }
        if (l.named == ConfigNamed::header) {
            block = l.name;
            blocks[block];
        } else {
            blocks[block].push_back(i);
        }
    }
    if (names.size() > CONFIG_BLOCK_COUNT) return std::nullopt;
    std::map<std::string, ChoiceReads> choices;
    const auto read = [&](const auto& self, const std::string& name, std::set<std::string>& seen,
                          ChoiceReads& reads) -> void {
        if (!seen.insert(name).second || !blocks.count(name)) return;
        for (size_t i : blocks[name]) {
            reads.device_lines += lines[i].device ? 1 : 0;
            reads.files = reads.files || lines[i].files;
        }
        for (size_t i : blocks[name]) {
            if (lines[i].named == ConfigNamed::include) self(self, lines[i].name, seen, reads);
        }
    };
    std::vector<std::string> menus = {"MENU"};
    for (size_t m = 0; blocks.count("MENU") && m < menus.size(); ++m) {
        for (size_t i : blocks[menus[m]]) {
            const LineFacts& l = lines[i];
            if (l.named == ConfigNamed::submenu && blocks.count(l.name) &&
                std::find(menus.begin(), menus.end(), l.name) == menus.end()) {
                menus.push_back(l.name);
            }
            if (l.named == ConfigNamed::menu_item && blocks.count(l.name) && !choices.count(l.name)) {
                std::set<std::string> seen;
                ChoiceReads reads;
                read(read, "COMMON", seen, reads);
                read(read, l.name, seen, reads);
                reads.blocks = seen;
                choices[l.name] = reads;
            }
        }
    }
    if (choices.empty()) {
        ChoiceReads all;
        for (const LineFacts& l : lines) {
            all.device_lines += l.device ? 1 : 0;
            all.files = all.files || l.files;
        }
        choices[""] = all;
    }
    return choices;
}

bool has_all(const ChoiceReads& reads, bool ansi_present) {
    return reads.files && (!ansi_present || reads.device_lines > 0);
}

// Every choice loads the driver (where it is there) and sets FILES.
bool strictly_complete(const std::map<std::string, ChoiceReads>& choices, bool ansi_present) {
    for (const auto& [name, reads] : choices) {
        if (!has_all(reads, ansi_present)) return false;
    }
    return true;
}

// The same, but for a choice whose block another choice reads too: a line
// added there would be that one's as well, so the check may leave it
// without. (It may also complete it, through a block they all read.)
bool complete(const std::map<std::string, ChoiceReads>& choices, bool ansi_present) {
    for (const auto& [name, reads] : choices) {
        if (has_all(reads, ansi_present)) continue;
        bool shared = false;
        for (const auto& [other, its] : choices) shared = shared || (other != name && its.blocks.count(name));
        if (!shared) return false;
    }
    return true;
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
    const auto choices_before = choices_of(text);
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
        FUZZ_CHECK(sys_before.present, outcome);
        if (choices_before) FUZZ_CHECK(complete(*choices_before, ansi_present), outcome);
        FUZZ_CHECK(sys_after == sys_before && old_after == old_before, outcome);
    } else if (status == 1) {
        FUZZ_CHECK(!sys_after.read_only, outcome);
        if (!sys_before.present) {
            FUZZ_CHECK(sys_after.bytes == created && old_after == old_before, outcome);
        } else {
            // Backed up up to its first ^Z, and the addition put where the
            // text ended; bytes beyond the addition stay.
            if (choices_before) {
                FUZZ_CHECK(!strictly_complete(*choices_before, ansi_present),
                           "a complete CONFIG.SYS was changed: " + outcome);
            }
            FUZZ_CHECK(old_after.present && old_after.bytes == text + END_OF_FILE, outcome);
            const size_t mark = sys_after.bytes.find(END_OF_FILE, text.size());
            FUZZ_CHECK(is_prefix(text, sys_after.bytes) && mark != std::string::npos, outcome);
            const std::string addition = sys_after.bytes.substr(text.size(), mark + 1 - text.size());
            FUZZ_CHECK(sys_after.bytes == overlay(config_bytes, text.size(), addition), outcome);
            // A line break first where the last line has none, and the
            // file's own line ends: LF alone where every line ends so.
            if (!text.empty() && text.back() != '\n') FUZZ_CHECK(addition[0] == '\r' || addition[0] == '\n', outcome);
            bool cr = false;
            bool lf_alone = false;
            for (size_t i = 0; i < text.size(); ++i) {
                cr = cr || text[i] == '\r';
                lf_alone = lf_alone || (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'));
            }
            if (lf_alone && !cr) FUZZ_CHECK(addition.find('\r') == std::string::npos, outcome);
            // Each choice gets what it lacked, and the driver at most once.
            const auto choices_after = choices_of(text_of(sys_after.bytes));
            if (choices_before && choices_after) {
                FUZZ_CHECK(complete(*choices_after, ansi_present), "still incomplete: " + outcome);
                for (const auto& [name, reads] : *choices_after) {
                    const auto before = choices_before->find(name);
                    FUZZ_CHECK(before != choices_before->end(), "a new choice " + name + ": " + outcome);
                    const int had = before->second.device_lines;
                    FUZZ_CHECK(had > 0 ? reads.device_lines == had : reads.device_lines <= 1,
                               "the driver loaded twice in choice " + name + ": " + outcome);
                    FUZZ_CHECK(reads.files || !before->second.files, "FILES gone in choice " + name + ": " + outcome);
                }
            }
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
            if (choices_before && strictly_complete(*choices_before, ansi_present)) {
                FUZZ_CHECK(sys_after == sys_before, outcome);
            }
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
