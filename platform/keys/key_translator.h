// The PC key translation of a terminal's input: erase and DEL become
// Backspace, function and cursor keys become code 0 and the PC scan code,
// a lone Escape is 27 and every other escape sequence is swallowed whole.
// The keys of the terminal's own type, when it is handed a table of them,
// come before the built-in sequences of the common terminal families.
//
// The translator owns no file descriptor: bytes come from a KeyByteSource,
// so that it can be driven by a script in tests.
#pragma once

struct KeyTable;

// What a KeyByteSource returns instead of a byte.
constexpr int KEY_BYTE_END = -1;   // no byte will ever come again
constexpr int KEY_BYTE_NONE = -2;  // none arrived within the time asked

// How long, unless told otherwise, a byte that belongs to an escape
// sequence may take to follow the one before it. A lone Escape is known by
// this silence.
constexpr int KEY_SEQUENCE_GAP_MS = 50;

struct KeyByteSource {
    // The next byte 0-255, KEY_BYTE_END, or KEY_BYTE_NONE when timeout_ms
    // is not negative and nothing arrived within it. A negative timeout_ms
    // waits as long as it takes.
    int (*read_byte)(void* context, int timeout_ms);
    void* context;
};

struct KeyTranslator {
    int erase_char;         // the terminal's erase character, or -1 for none
    int gap_ms;             // the silence that ends a sequence
    const KeyTable* table;  // the terminal type's keys, or null
    int pending[4];         // keys produced but not yet handed out
    int pending_count;
    int pending_next;
    int pushed_back;        // a byte read ahead that is a key of its own, or -1
    bool ended;
};

// erase_char: the terminal's VERASE byte, or -1 when it has none. The gap
// is KEY_SEQUENCE_GAP_MS and there is no table of the terminal's keys.
void key_translator_init(KeyTranslator& translator, int erase_char);

// The keys of the terminal's type, looked up first; the table must stay in
// place as long as the translator is used. Null: the built-in ones only.
void key_translator_use_table(KeyTranslator& translator, const KeyTable* table);

// The silence, in milliseconds, after which an Escape is a key of its own
// and a sequence that has begun is cut off.
void key_translator_set_gap(KeyTranslator& translator, int gap_ms);

// The next key code 0-255, or KEY_BYTE_END once the input has ended (and
// at every call after that).
int key_translator_next(KeyTranslator& translator, const KeyByteSource& source);
