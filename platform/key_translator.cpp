#include "platform/key_translator.h"

#include <cstdint>

#include "platform/key_sequences.h"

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

void push_key(KeyTranslator& t, int key) { t.pending[t.pending_count++] = key; }

void push_scan_code(KeyTranslator& t, int scan_code) {
    push_key(t, 0);
    push_key(t, scan_code);
}

int pop_key(KeyTranslator& t) {
    const int key = t.pending[t.pending_next++];
    if (t.pending_next == t.pending_count) t.pending_count = t.pending_next = 0;
    return key;
}

int read_byte(KeyTranslator& t, const KeyByteSource& source, int timeout_ms) {
    if (t.pushed_back >= 0) {
        const int byte = t.pushed_back;
        t.pushed_back = -1;
        return byte;
    }
    if (t.ended) return KEY_BYTE_END;
    const int byte = source.read_byte(source.context, timeout_ms);
    if (byte == KEY_BYTE_END) t.ended = true;
    return byte;
}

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
            t.pushed_back = byte;
            return -1;
        }
        if (!is_parameter(byte) && !is_intermediate(byte)) return byte;
        if (is_intermediate(byte)) text.has_intermediate = true;
        if (text.length < MAX_SEQUENCE_BYTES) {
            text.bytes[text.length++] = static_cast<char>(byte);
        } else {
            text.overflowed = true;
        }
        byte = read_byte(t, source, KEY_SEQUENCE_GAP_MS);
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

// The scan code of Escape [ ..., or 0 when it names no key.
int control_sequence(KeyTranslator& t, const KeyByteSource& source) {
    const int first = read_byte(t, source, KEY_SEQUENCE_GAP_MS);
    if (first == '[') {
        const int final_byte = read_byte(t, source, KEY_SEQUENCE_GAP_MS);
        if (final_byte < 0) return 0;
        if (!inside_sequence(final_byte)) {
            t.pushed_back = final_byte;
            return 0;
        }
        return key_sequence_scan_code(SEQ_LINUX_FKEY, 0, static_cast<uint8_t>(final_byte), 0);
    }
    SequenceText text;
    const int final_byte = read_sequence_body(t, source, text, first);
    if (final_byte < 0) return 0;
    const SequenceNumbers numbers = parse_numbers(text);
    if (!numbers.valid || numbers.first > 255) return 0;
    return key_sequence_scan_code(SEQ_CSI, static_cast<uint8_t>(numbers.first),
                                  static_cast<uint8_t>(final_byte),
                                  modifiers_from(numbers.second));
}

// The scan code of Escape O ..., where a parameter is the modifier alone.
int single_shift_sequence(KeyTranslator& t, const KeyByteSource& source) {
    SequenceText text;
    const int final_byte =
        read_sequence_body(t, source, text, read_byte(t, source, KEY_SEQUENCE_GAP_MS));
    if (final_byte < 0) return 0;
    const SequenceNumbers numbers = parse_numbers(text);
    if (!numbers.valid) return 0;
    const unsigned modifier = numbers.count == 2 ? numbers.second : numbers.first;
    return key_sequence_scan_code(SEQ_SS3, 0, static_cast<uint8_t>(final_byte),
                                  modifiers_from(modifier));
}

// Escape has come: a lone Escape, Escape and a key, or a sequence.
void translate_escape(KeyTranslator& t, const KeyByteSource& source) {
    const int next = read_byte(t, source, KEY_SEQUENCE_GAP_MS);
    int scan_code = 0;
    if (next == '[') {
        scan_code = control_sequence(t, source);
    } else if (next == 'O') {
        scan_code = single_shift_sequence(t, source);
    } else {
        push_key(t, ESCAPE);
        if (next >= 0) t.pushed_back = next;
        return;
    }
    if (scan_code != 0) push_scan_code(t, scan_code);
}

void translate_byte(KeyTranslator& t, const KeyByteSource& source, int byte) {
    if (byte == 0) {
        push_scan_code(t, 3);
    } else if (byte == DELETE || byte == t.erase_char) {
        push_key(t, BACKSPACE);
    } else if (byte == ESCAPE) {
        translate_escape(t, source);
    } else {
        push_key(t, byte);
    }
}

}  // namespace

void key_translator_init(KeyTranslator& translator, int erase_char) {
    translator = {};
    translator.erase_char = erase_char;
    translator.pushed_back = -1;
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
