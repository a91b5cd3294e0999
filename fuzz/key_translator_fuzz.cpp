// The PC key translation of a terminal's input, over any byte stream with
// any silences between the bytes.
//
// Input: a byte of flags, the terminal's erase character (0 for none), then
// the bytes as the terminal sends them. Flags: 0x01 the keys of a table of
// old terminals' strings (whatever byte they begin with) are known, 0x02 the
// locale is UTF-8; with either, only the properties that hold for every
// terminal are checked. 0xFF d (d not 0xFF) is a silence of d ms before the
// next byte, or before the end of the input when nothing follows; 0xFF 0xFF
// is the byte 0xFF. Time is simulated: a wait with a timeout shorter than
// the silence comes back empty and leaves the rest of the silence.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "platform/keys/key_table.h"
#include "platform/keys/key_translator.h"
#include "platform/keys/terminal_keys.h"

namespace {

constexpr int ESCAPE = 27;
constexpr int DELETE = 127;
constexpr int BACKSPACE = 8;
constexpr int ALT_F1 = 104;  // PC scan codes of Alt-F1 and Alt-F10
constexpr int ALT_F10 = 113;
constexpr uint8_t SILENCE = 0xFF;

struct Arrival {
    int byte;  // KEY_BYTE_END for the end of the input
    int delay_ms;
};

struct Terminal {
    std::vector<Arrival> script;  // ends with the end of the input
    size_t next = 0;
    size_t bytes_taken = 0;
    int reads_after_end = 0;

    static int read(void* context, int timeout_ms) {
        auto* self = static_cast<Terminal*>(context);
        if (self->next == self->script.size()) {
            ++self->reads_after_end;
            return KEY_BYTE_END;
        }
        Arrival& arrival = self->script[self->next];
        if (timeout_ms >= 0 && arrival.delay_ms > timeout_ms) {
            arrival.delay_ms -= timeout_ms;
            return KEY_BYTE_NONE;
        }
        ++self->next;
        if (arrival.byte != KEY_BYTE_END) ++self->bytes_taken;
        return arrival.byte;
    }
};

// A key as the program sees it: a code, or code 0 and a scan code.
struct Token {
    int key;
    int scan;  // -1 for a plain code
    bool operator==(const Token&) const = default;
};

bool printable(int byte) { return byte >= 0x20 && byte <= 0x7E; }

// The scan codes that a PC keyboard sends after a code 0 and that the
// console knows: Control-@, F1-F10, the cursor and editing keys, Shift-,
// Control- and Alt-F1 to F10, F11 and F12.
bool known_scan_code(int scan) {
    return scan == 3 || scan == 15 || (scan >= 59 && scan <= 68) || (scan >= 71 && scan <= 73) || scan == 75 ||
           scan == 77 || (scan >= 79 && scan <= 113) || scan == 133 || scan == 134;
}

std::string describe(const std::vector<Token>& tokens) {
    std::string text;
    for (const Token& t : tokens) {
        text += t.scan < 0 ? std::to_string(t.key) : "0:" + std::to_string(t.scan);
        text += ' ';
    }
    return text;
}


// Strings of old terminals and of 8-bit ones: one-byte keys, keys led by a
// control byte, NUL, 0xFF and 0x9B, and a key with no PC meaning.
KeyTable old_terminals() {
    const std::pair<int, std::string> keys[] = {
        {CAP_KF1, "\x01@\r"}, {CAP_KF2, "\x01" "A\r"}, {CAP_KCUU1, "\x0b"}, {CAP_KCUD1, "\n"},
        {CAP_KCUF1, "\x0c"},    {CAP_KHOME, "\x1e"},       {CAP_KDCH1, "\x1bW"}, {CAP_KF3, std::string("\0=", 2)},
        {CAP_KF4, "\xff\x84"}, {CAP_KF5, "\x9b" "15~"},  {CAP_KA1, "\x1b?w"}, {CAP_KSF, "\x1b[1;2B"},
        {CAP_KF13, "\x1b[1;2P"}, {CAP_KCBT, "\x1b[Z"},
    };
    TerminfoString strings[TERMINAL_KEY_CAPABILITIES] = {};
    for (const auto& [capability, text] : keys) {
        strings[capability].length = static_cast<uint8_t>(text.size());
        for (size_t i = 0; i < text.size(); ++i) strings[capability].bytes[i] = static_cast<unsigned char>(text[i]);
    }
    KeyTable table;
    terminal_keys_from_strings(strings, 127, table);
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static const KeyTable table = old_terminals();
    const bool with_table = (data[0] & 0x01) != 0;
    const bool utf8 = (data[0] & 0x02) != 0;
    ++data;
    --size;
    const int erase = data[0] == 0 ? -1 : data[0];
    Terminal terminal;
    std::vector<int> bytes;
    std::vector<int> delays;
    int delay = 0;
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == SILENCE && i + 1 < size && data[i + 1] != SILENCE) {
            delay = data[++i];
            continue;
        }
        if (data[i] == SILENCE && i + 1 < size) ++i;
        bytes.push_back(data[i]);
        delays.push_back(delay);
        terminal.script.push_back({data[i], delay});
        delay = 0;
    }
    terminal.script.push_back({KEY_BYTE_END, delay});
    const size_t n = bytes.size();

    KeyTranslator translator;
    key_translator_init(translator, erase);
    if (with_table) key_translator_use_table(translator, &table);
    key_translator_set_utf8(translator, utf8);
    const KeyByteSource source{Terminal::read, &terminal};

    // Reads every key; the input must end, and never with more than two
    // keys for each byte the terminal has sent so far.
    std::vector<Token> tokens;
    size_t keys = 0;
    for (;;) {
        const int key = key_translator_next(translator, source);
        if (key == KEY_BYTE_END) break;
        ++keys;
        FUZZ_CHECK(key >= 0 && key <= 255, "key " + std::to_string(key));
        FUZZ_CHECK(keys <= 2 * terminal.bytes_taken,
                   std::to_string(keys) + " keys from " + std::to_string(terminal.bytes_taken) + " bytes");
        if (key != 0) {
            tokens.push_back({key, -1});
            continue;
        }
        const int scan = key_translator_next(translator, source);
        FUZZ_CHECK(scan != KEY_BYTE_END, "a code 0 was the last key");
        ++keys;
        FUZZ_CHECK(keys <= 2 * terminal.bytes_taken, "a scan code beyond two keys a byte");
        FUZZ_CHECK(known_scan_code(scan), "scan code " + std::to_string(scan));
        tokens.push_back({0, scan});
    }
    FUZZ_CHECK(terminal.next == terminal.script.size(), "ended before the input did");
    for (int i = 0; i < 3; ++i) {
        FUZZ_CHECK(key_translator_next(translator, source) == KEY_BYTE_END, "a key after the end");
    }
    FUZZ_CHECK(terminal.reads_after_end == 0, "the terminal was read again after its end");
    // No key is a byte of 0x80-0x9F, which folded to 7 bits would be a
    // control (0x9A a ^Z that quits), in any locale.
    if (!with_table) {
        for (const Token& t : tokens) {
            FUZZ_CHECK(t.scan >= 0 || t.key < 0x80 || t.key > 0x9F, "a C1 byte as a key: " + describe(tokens));
        }
    }
    if (with_table || utf8) return 0;

    // Without Escape, NUL, DEL, the erase character and bytes from 0x80 on
    // (a UTF-8 character is one key '?', in every locale) every byte is its
    // key.
    bool plain = true;
    bool high = false;
    for (int b : bytes) {
        plain = plain && b != ESCAPE && b != 0 && b != DELETE && b != erase && b < 0x80;
        high = high || b >= 0x80;
    }
    if (plain) {
        std::vector<Token> expected;
        for (int b : bytes) expected.push_back({b, -1});
        FUZZ_CHECK(tokens == expected, describe(tokens));
    }

    // A byte that cannot belong to an escape sequence (a control code other
    // than Escape, or DEL) is always a key of its own,
    // wherever it comes: none is lost, doubled or moved, and the erase
    // character, DEL and NUL become Backspace and 0 3. A printable erase
    // character can stand inside a sequence, so Backspace is left out then.
    const bool erase_printable = printable(erase);
    auto standalone_token = [&](const Token& t) {
        if (t.scan >= 0) return t.scan == 3;
        if (printable(t.key) || t.key == ESCAPE || t.key >= 0x80) return false;
        return !(erase_printable && t.key == BACKSPACE);
    };
    std::vector<Token> expected_standalone;
    for (int b : bytes) {
        if (printable(b) || (b == ESCAPE && erase != ESCAPE) || (b >= 0x80 && b != erase)) continue;
        const Token t = b == 0 ? Token{0, 3} : (b == DELETE || b == erase) ? Token{BACKSPACE, -1} : Token{b, -1};
        if (standalone_token(t)) expected_standalone.push_back(t);
    }
    std::vector<Token> standalone;
    for (const Token& t : tokens) {
        if (standalone_token(t)) standalone.push_back(t);
    }
    FUZZ_CHECK(standalone == expected_standalone,
               describe(standalone) + "instead of " + describe(expected_standalone));

    // Printable keys are printable bytes of the input, in their order (a
    // '?' may stand for bytes from 0x80 on).
    size_t at = 0;
    for (const Token& t : tokens) {
        if (t.scan >= 0 || !printable(t.key) || (high && t.key == '?')) continue;
        while (at < n && (bytes[at] != t.key || bytes[at] == erase)) ++at;
        FUZZ_CHECK(at < n, "printable key " + std::to_string(t.key) + " out of order");
        ++at;
    }

    // Every Escape that is not followed within the sequence gap by [ or O is
    // the key Escape, except one that puts Alt on the function key after it
    // (Escape, then F1 to F10's sequence: Alt-F1 to Alt-F10); the others
    // begin a sequence, which gives a scan code or nothing.
    if (erase != ESCAPE) {
        size_t lone = 0;
        for (size_t i = 0; i < n; ++i) {
            if (bytes[i] != ESCAPE) continue;
            const bool introduces = i + 1 < n && delays[i + 1] <= KEY_SEQUENCE_GAP_MS &&
                                    (bytes[i + 1] == '[' || bytes[i + 1] == 'O');
            if (!introduces) ++lone;
        }
        size_t escapes = 0;
        size_t alt_function_keys = 0;
        for (const Token& t : tokens) {
            escapes += (t.scan < 0 && t.key == ESCAPE) ? 1 : 0;
            alt_function_keys += (t.scan >= ALT_F1 && t.scan <= ALT_F10) ? 1 : 0;
        }
        FUZZ_CHECK(escapes <= lone && escapes + alt_function_keys >= lone,
                   std::to_string(escapes) + " Escape keys for " + std::to_string(lone) +
                       " lone Escapes: " + describe(tokens));
    }
    return 0;
}
