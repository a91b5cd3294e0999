#include "platform/keys/key_translator.h"

#include <cstdint>

#include "platform/keys/key_sequences.h"
#include "platform/keys/key_table.h"

namespace {

constexpr int ESCAPE = 27;
constexpr int DELETE = 127;
constexpr int BACKSPACE = 8;

// Parameters and intermediates of a sequence; more than this is no key.
constexpr int MAX_SEQUENCE_BYTES = 16;

// The parameter bytes of a control sequence, as they came.
struct SequenceText {
    char bytes[MAX_SEQUENCE_BYTES];
    int length;
    bool overflowed;
    bool has_intermediate;
};

// The numbers of "n ; m": at most two, each missing one given as 0.
struct SequenceNumbers {
    unsigned first;
    unsigned second;
    int count;
    bool valid;
};

// The key a sequence stands for: a code of its own, or scan codes with
// the modifiers that came with it. Neither: no key.
struct NamedKey {
    uint8_t key_code;
    const KeyCodes* codes;
    uint8_t modifiers;
    bool swallowed;  // a key of the terminal's with no PC meaning
};

// A whole sequence as it came, Escape included, to look up in the
// terminal's table.
struct SequenceBytes {
    unsigned char bytes[KEY_STRING_MAX];
    int length;
};

static_assert(MAX_SEQUENCE_BYTES + 3 <= KEY_STRING_MAX, "a whole sequence fits a key string");

void push_key(KeyTranslator& t, int key) { t.pending[t.pending_count++] = key; }

void push_scan_code(KeyTranslator& t, int scan_code) {
    push_key(t, 0);
    push_key(t, scan_code);
}

void push_named(KeyTranslator& t, const NamedKey& key) {
    if (key.swallowed) return;
    if (key.key_code != 0) {
        push_key(t, key.key_code);
    } else if (key.codes != nullptr) {
        push_scan_code(t, key_code_with(*key.codes, key.modifiers));
    }
}

int pop_key(KeyTranslator& t) {
    const int key = t.pending[t.pending_next++];
    if (t.pending_next == t.pending_count) t.pending_count = t.pending_next = 0;
    return key;
}

int read_byte(KeyTranslator& t, const KeyByteSource& source, int timeout_ms) {
    if (t.replay_count > 0) {
        const int byte = t.replay[0];
        --t.replay_count;
        for (int i = 0; i < t.replay_count; ++i) t.replay[i] = t.replay[i + 1];
        return byte;
    }
    if (t.ended) return KEY_BYTE_END;
    const int byte = source.read_byte(source.context, timeout_ms);
    if (byte == KEY_BYTE_END) t.ended = true;
    return byte;
}

// Bytes to be read again, before those read ahead already.
void read_again(KeyTranslator& t, const unsigned char* bytes, int count) {
    if (count <= 0) return;
    if (t.replay_count + count > KEY_REPLAY_MAX) count = KEY_REPLAY_MAX - t.replay_count;
    for (int i = t.replay_count - 1; i >= 0; --i) t.replay[i + count] = t.replay[i];
    for (int i = 0; i < count; ++i) t.replay[i] = bytes[i];
    t.replay_count += count;
}

void read_again(KeyTranslator& t, int byte) {
    const unsigned char one = static_cast<unsigned char>(byte);
    read_again(t, &one, 1);
}

// The byte after a lone one: it must come within the gap.
int read_following(KeyTranslator& t, const KeyByteSource& source) {
    return read_byte(t, source, t.gap_ms);
}

// A further byte of a sequence that has begun: it belongs to the sequence
// however late it comes.
int read_rest(KeyTranslator& t, const KeyByteSource& source) { return read_byte(t, source, -1); }

// A byte inside a sequence: anything but a parameter, intermediate or
// final byte (a control code such as Enter, or another Escape) abandons the
// sequence and is then read as a key of its own.
bool inside_sequence(int byte) { return byte >= 0x20 && byte <= 0x7E; }
bool is_parameter(int byte) { return byte >= 0x30 && byte <= 0x3F; }
// rxvt ends Shift-Fn with '$', an intermediate byte by the standard; no
// key sends '$' as an intermediate, so for input it ends a sequence.
bool is_intermediate(int byte) { return byte >= 0x20 && byte <= 0x2F && byte != '$'; }

// Reads the parameter and intermediate bytes up to the final byte.
// Returns the final byte, or -1 when the sequence broke off.
int read_sequence_body(KeyTranslator& t, const KeyByteSource& source, SequenceText& text,
                       int first_byte) {
    text = {};
    int byte = first_byte;
    for (;;) {
        if (byte < 0) return -1;  // silence or end of input: swallowed as it is
        if (!inside_sequence(byte)) {
            read_again(t, byte);
            return -1;
        }
        if (!is_parameter(byte) && !is_intermediate(byte)) return byte;
        if (is_intermediate(byte)) text.has_intermediate = true;
        if (text.length < MAX_SEQUENCE_BYTES) {
            text.bytes[text.length++] = static_cast<char>(byte);
        } else {
            text.overflowed = true;
        }
        byte = read_rest(t, source);
    }
}

// "n", "n;m", ";m" or nothing; digits and at most one semicolon only.
SequenceNumbers parse_numbers(const SequenceText& text) {
    SequenceNumbers numbers = {0, 0, 0, !text.overflowed && !text.has_intermediate};
    unsigned* current = &numbers.first;
    if (text.length > 0) numbers.count = 1;
    for (int i = 0; i < text.length && numbers.valid; ++i) {
        const char c = text.bytes[i];
        if (c >= '0' && c <= '9') {
            if (*current < 1000) *current = *current * 10 + static_cast<unsigned>(c - '0');
        } else if (c == ';' && current == &numbers.first) {
            current = &numbers.second;
            numbers.count = 2;
        } else {
            numbers.valid = false;
        }
    }
    return numbers;
}

// xterm sends the modifiers as their bit set plus one.
uint8_t modifiers_from(unsigned parameter) {
    return parameter >= 2 && parameter <= 16 ? static_cast<uint8_t>(parameter - 1) : 0;
}

NamedKey built_in_key(uint8_t introducer, unsigned number, int final_byte, uint8_t modifiers) {
    if (number > 255) return {};
    const KeyCodes* codes = key_sequence_codes(introducer, static_cast<uint8_t>(number),
                                               static_cast<uint8_t>(final_byte), modifiers);
    return {0, codes, modifiers, false};
}

// The terminal type's key for exactly these bytes.
NamedKey named(const TableKey& key) {
    return {key.key_code, key.key_code != 0 ? nullptr : &key.codes, 0, key.swallowed};
}

NamedKey table_key(const KeyTranslator& t, const unsigned char* bytes, int length) {
    if (t.table == nullptr) return {};
    const TableKey* key = key_table_find(*t.table, bytes, length);
    return key != nullptr ? named(*key) : NamedKey{};
}

bool names_a_key(const NamedKey& key) { return key.key_code != 0 || key.codes != nullptr || key.swallowed; }

// Escape, the introducer and the text as they came, then the final byte.
NamedKey table_key_of(const KeyTranslator& t, const char* start, int start_length,
                      const SequenceText& text, int final_byte) {
    if (text.overflowed) return {};
    SequenceBytes whole = {{ESCAPE}, 1};
    for (int i = 0; i < start_length; ++i) whole.bytes[whole.length++] = static_cast<unsigned char>(start[i]);
    for (int i = 0; i < text.length; ++i) whole.bytes[whole.length++] = static_cast<unsigned char>(text.bytes[i]);
    whole.bytes[whole.length++] = static_cast<unsigned char>(final_byte);
    return table_key(t, whole.bytes, whole.length);
}

// Escape [ ...: the Linux console's Escape [ [ letter, or a control sequence.
NamedKey control_sequence(KeyTranslator& t, const KeyByteSource& source) {
    const int first = read_rest(t, source);
    SequenceText text = {};
    if (first == '[') {
        const int final_byte = read_rest(t, source);
        if (final_byte < 0) return {};
        if (!inside_sequence(final_byte)) {
            read_again(t, final_byte);
            return {};
        }
        const NamedKey own = table_key_of(t, "[[", 2, text, final_byte);
        if (names_a_key(own)) return own;
        return built_in_key(SEQ_LINUX_FKEY, 0, final_byte, 0);
    }
    const int final_byte = read_sequence_body(t, source, text, first);
    if (final_byte < 0) return {};
    const NamedKey own = table_key_of(t, "[", 1, text, final_byte);
    if (names_a_key(own)) return own;
    const SequenceNumbers numbers = parse_numbers(text);
    if (!numbers.valid) return {};
    return built_in_key(SEQ_CSI, numbers.first, final_byte, modifiers_from(numbers.second));
}

// Escape O ..., where a parameter is the modifier alone.
NamedKey single_shift_sequence(KeyTranslator& t, const KeyByteSource& source) {
    SequenceText text;
    const int final_byte = read_sequence_body(t, source, text, read_rest(t, source));
    if (final_byte < 0) return {};
    const NamedKey own = table_key_of(t, "O", 1, text, final_byte);
    if (names_a_key(own)) return own;
    const SequenceNumbers numbers = parse_numbers(text);
    if (!numbers.valid) return {};
    const unsigned modifier = numbers.count == 2 ? numbers.second : numbers.first;
    return built_in_key(SEQ_SS3, 0, final_byte, modifiers_from(modifier));
}

bool is_introducer(int byte) { return byte == '[' || byte == 'O'; }

NamedKey read_sequence(KeyTranslator& t, const KeyByteSource& source, int introducer) {
    return introducer == '[' ? control_sequence(t, source) : single_shift_sequence(t, source);
}

// Escape has come, and then next (a byte, or nothing within the gap): a
// sequence, a key of the terminal's that is Escape and one byte, or a lone
// Escape and a key of its own.
void translate_escape_then(KeyTranslator& t, const KeyByteSource& source, int next) {
    if (is_introducer(next)) {
        push_named(t, read_sequence(t, source, next));
        return;
    }
    if (next >= 0) {
        const unsigned char pair[] = {ESCAPE, static_cast<unsigned char>(next)};
        const NamedKey own = table_key(t, pair, 2);
        if (names_a_key(own)) {
            push_named(t, own);
            return;
        }
    }
    push_key(t, ESCAPE);
    if (next >= 0) read_again(t, next);
}

// rxvt sends Alt with a key as Escape before the key's sequence. A key
// with an Alt code of its own (F1-F10) gives it; any other is an Escape
// and then the key, as two keys typed quickly would be.
void translate_escape_escape(KeyTranslator& t, const KeyByteSource& source) {
    const int after = read_following(t, source);
    if (!is_introducer(after)) {
        push_key(t, ESCAPE);
        translate_escape_then(t, source, after);
        return;
    }
    const NamedKey key = read_sequence(t, source, after);
    if (key.codes != nullptr && key.codes->alt != 0) {
        push_scan_code(t, key.codes->alt);
        return;
    }
    push_key(t, ESCAPE);
    push_named(t, key);
}

void translate_escape(KeyTranslator& t, const KeyByteSource& source) {
    const int next = read_following(t, source);
    if (next == ESCAPE) {
        translate_escape_escape(t, source);
    } else {
        translate_escape_then(t, source, next);
    }
}

// A byte that stands for itself: the terminal's own one-byte keys are
// those keys (an IBM terminal's Insert is NUL), NUL is else the PC's 0 3,
// DEL is Backspace.
void translate_single(KeyTranslator& t, int byte) {
    const unsigned char single = static_cast<unsigned char>(byte);
    const NamedKey own = table_key(t, &single, 1);
    if (names_a_key(own)) {
        push_named(t, own);
    } else if (byte == 0) {
        push_scan_code(t, 3);
    } else if (byte == DELETE) {
        push_key(t, BACKSPACE);
    } else {
        push_key(t, byte);
    }
}

bool continues_in_table(const KeyTranslator& t, const unsigned char* bytes, int length) {
    return t.table != nullptr && key_table_continues(*t.table, bytes, length);
}

const TableKey* found_in_table(const KeyTranslator& t, const unsigned char* bytes, int length) {
    return t.table != nullptr ? key_table_find(*t.table, bytes, length) : nullptr;
}

// first begins a string of the terminal's table: the bytes that come in
// time are matched against its strings. The byte after the first must come
// within the gap; once two or more bytes can only be the beginning of a
// string, the rest may come however late, and a byte that continues no
// string ends it. Bytes that turn out to be no string of the table are read
// again: after Escape by the built-in sequences, after any other first byte
// as keys of their own.
void translate_table_string(KeyTranslator& t, const KeyByteSource& source, int first) {
    unsigned char bytes[KEY_STRING_MAX + 1];
    int length = 1;
    bytes[0] = static_cast<unsigned char>(first);
    for (;;) {
        const TableKey* exact = found_in_table(t, bytes, length);
        if (!continues_in_table(t, bytes, length)) {
            if (exact != nullptr) {
                push_named(t, named(*exact));
                return;
            }
            // The last byte took the bytes off every string.
            const TableKey* shorter = found_in_table(t, bytes, length - 1);
            if (shorter != nullptr) {
                push_named(t, named(*shorter));
                read_again(t, bytes[length - 1]);
            } else if (first == ESCAPE) {
                read_again(t, bytes + 1, length - 1);
                translate_escape(t, source);
            } else {
                translate_single(t, first);
                read_again(t, bytes + 1, length - 1);
            }
            return;
        }
        const int next = length == 1 ? read_following(t, source) : read_rest(t, source);
        if (next < 0) {
            if (exact != nullptr) {
                push_named(t, named(*exact));
            } else if (length == 1) {
                if (first == ESCAPE) {
                    translate_escape_then(t, source, next);
                } else {
                    translate_single(t, first);
                }
            }
            // An unfinished string is swallowed.
            return;
        }
        if (length == KEY_STRING_MAX) {
            read_again(t, next);
            translate_single(t, first);
            read_again(t, bytes + 1, length - 1);
            return;
        }
        bytes[length++] = static_cast<unsigned char>(next);
    }
}

// The bytes of a UTF-8 character that a lead byte begins: 2 to 4, or 1
// for a byte that begins none.
int utf8_length(int lead) {
    return lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 1;
}

// The terminal's erase character is Backspace, even where a character's
// byte could stand.
bool is_continuation(const KeyTranslator& t, int byte) { return byte >= 0x80 && byte <= 0xBF && byte != t.erase_char; }

// Takes the continuation bytes from the one numbered from on, up to the
// character's length; a byte that cannot continue it is read again.
void take_continuations(KeyTranslator& t, const KeyByteSource& source, int from, int length) {
    for (int i = from; i < length; ++i) {
        const int next = read_rest(t, source);
        if (next < 0) return;
        if (!is_continuation(t, next)) {
            read_again(t, next);
            return;
        }
    }
}

// A character of several bytes in UTF-8: its lead byte and the continuation
// bytes that come with it make one key, '?', and so does a byte that can
// begin no character.
void translate_utf8(KeyTranslator& t, const KeyByteSource& source, int lead) {
    take_continuations(t, source, 1, utf8_length(lead));
    push_key(t, '?');
}

// A byte from 0x80 on, in a locale that is not UTF-8: a terminal that is
// UTF-8 all the same (cron, ssh without LANG, env -i) sends a character as
// a lead byte and continuation bytes, which is one key, '?'. A lone byte of
// 0x80-0x9F is '?' too: folded to 7 bits it would be a control, 0x9A a ^Z
// that quits. Any other byte is itself, folded as on DOS.
void translate_high(KeyTranslator& t, const KeyByteSource& source, int byte) {
    if (byte <= 0x9F) {
        push_key(t, '?');
        return;
    }
    const int length = utf8_length(byte);
    // The first continuation byte comes with the lead, within the gap.
    const int next = length > 1 ? read_following(t, source) : -1;
    if (!is_continuation(t, next)) {
        if (next >= 0) read_again(t, next);
        translate_single(t, byte);
        return;
    }
    take_continuations(t, source, 2, length);
    push_key(t, '?');
}

// The 8-bit introducers, which a terminal set to 8-bit controls sends in
// place of Escape [ and Escape O (a VT220's or a Wyse 520's).
constexpr int C1_CSI = 0x9B;
constexpr int C1_SS3 = 0x8F;

// An 8-bit introducer that a byte of a sequence follows within the gap
// begins that sequence, read as its 7-bit form is, the entry's keys first:
// no byte of it is typed. Alone, or before any other byte, it is a byte
// of its own.
bool translate_c1_sequence(KeyTranslator& t, const KeyByteSource& source, int byte) {
    if (byte != C1_CSI && byte != C1_SS3) return false;
    const int next = read_following(t, source);
    if (next < 0) return false;
    read_again(t, next);
    if (!inside_sequence(next)) return false;
    push_named(t, read_sequence(t, source, byte == C1_CSI ? '[' : 'O'));
    return true;
}

void translate_byte(KeyTranslator& t, const KeyByteSource& source, int byte) {
    // The terminal's erase character is the operator's Backspace, whatever
    // the terminal type says.
    if (byte == t.erase_char) {
        push_key(t, BACKSPACE);
        return;
    }
    const unsigned char first = static_cast<unsigned char>(byte);
    if (continues_in_table(t, &first, 1)) {
        translate_table_string(t, source, byte);
    } else if (byte == ESCAPE) {
        translate_escape(t, source);
    } else if (byte >= 0x80 && found_in_table(t, &first, 1) == nullptr) {
        if (translate_c1_sequence(t, source, byte)) return;
        if (t.utf8) {
            translate_utf8(t, source, byte);
        } else {
            translate_high(t, source, byte);
        }
    } else {
        translate_single(t, byte);
    }
}

}  // namespace

void key_translator_init(KeyTranslator& translator, int erase_char) {
    translator = {};
    translator.erase_char = erase_char;
    translator.gap_ms = KEY_SEQUENCE_GAP_MS;
}

void key_translator_use_table(KeyTranslator& translator, const KeyTable* table) {
    translator.table = table;
}

void key_translator_set_utf8(KeyTranslator& translator, bool utf8) { translator.utf8 = utf8; }

void key_translator_set_gap(KeyTranslator& translator, int gap_ms) {
    translator.gap_ms = gap_ms < 0 ? KEY_SEQUENCE_GAP_MS : gap_ms;
}

int key_translator_next(KeyTranslator& t, const KeyByteSource& source) {
    // A swallowed sequence produces no key: read on until one comes.
    while (t.pending_count == 0) {
        const int byte = read_byte(t, source, -1);
        if (byte == KEY_BYTE_END) return KEY_BYTE_END;
        if (byte < 0) continue;
        translate_byte(t, source, byte);
    }
    return pop_key(t);
}
