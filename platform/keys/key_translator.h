// The PC key translation of a terminal's input: erase and DEL become
// Backspace, function and cursor keys become code 0 and the PC scan code,
// a lone Escape is 27 and every other escape sequence is swallowed whole.
// The keys of the terminal's own type, when it is handed a table of them,
// come before the built-in sequences of the common terminal families,
// whatever byte their strings begin with. In a UTF-8 locale a character
// typed as several bytes is one key, '?'.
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

// Once the bytes so far can only be the beginning of a key's string
// (Escape [ or Escape O, or the first two bytes of one of the terminal's
// strings), the rest belongs to it however late it comes: a serial line or
// an ssh session may stall in the middle of a key. A byte that cannot
// continue it ends it: the unfinished string is swallowed and that byte
// is read as a key of its own. No key's tail is ever typed as text.

// Bytes read ahead that are to be read again: the longest replay is a
// string of the terminal's table that turned out to be none.
constexpr int KEY_REPLAY_MAX = 32;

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
    bool utf8;              // the locale's characters are UTF-8
    int pending[4];         // keys produced but not yet handed out
    int pending_count;
    int pending_next;
    // Bytes read ahead, to be read again before anything new.
    unsigned char replay[KEY_REPLAY_MAX];
    int replay_count;
    bool ended;
};

// erase_char: the terminal's VERASE byte, or -1 when it has none. The gap
// is KEY_SEQUENCE_GAP_MS and there is no table of the terminal's keys.
void key_translator_init(KeyTranslator& translator, int erase_char);

// The keys of the terminal's type, looked up first; the table must stay in
// place as long as the translator is used. Null: the built-in ones only.
void key_translator_use_table(KeyTranslator& translator, const KeyTable* table);

// The silence, in milliseconds, after which an Escape (or another byte that
// begins a key's string) is a key of its own.
void key_translator_set_gap(KeyTranslator& translator, int gap_ms);

// Whether the terminal's characters are UTF-8: a character of several bytes
// is then one key, '?', as no answer the kit asks for holds one.
void key_translator_set_utf8(KeyTranslator& translator, bool utf8);

// The next key code 0-255, or KEY_BYTE_END once the input has ended (and
// at every call after that).
int key_translator_next(KeyTranslator& translator, const KeyByteSource& source);
