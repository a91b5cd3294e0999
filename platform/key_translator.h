// The PC key translation of a terminal's input: erase and DEL become
// Backspace, function and cursor keys become code 0 and the PC scan code,
// a lone Escape is 27 and every other escape sequence is swallowed whole.
//
// The translator owns no file descriptor: bytes come from a KeyByteSource,
// so that it can be driven by a script in tests.
#pragma once

// What a KeyByteSource returns instead of a byte.
constexpr int KEY_BYTE_END = -1;   // no byte will ever come again
constexpr int KEY_BYTE_NONE = -2;  // none arrived within the time asked

// How long a byte that belongs to an escape sequence may take to follow
// the one before it. A lone Escape is known by this silence.
constexpr int KEY_SEQUENCE_GAP_MS = 50;

struct KeyByteSource {
    // The next byte 0-255, KEY_BYTE_END, or KEY_BYTE_NONE when timeout_ms
    // is not negative and nothing arrived within it. A negative timeout_ms
    // waits as long as it takes.
    int (*read_byte)(void* context, int timeout_ms);
    void* context;
};

struct KeyTranslator {
    int erase_char;       // the terminal's erase character, or -1 for none
    int pending[2];       // keys produced but not yet handed out
    int pending_count;
    int pending_next;
    int pushed_back;      // a byte read ahead that is a key of its own, or -1
    bool ended;
};

// erase_char: the terminal's VERASE byte, or -1 when it has none.
void key_translator_init(KeyTranslator& translator, int erase_char);

// The next key code 0-255, or KEY_BYTE_END once the input has ended (and
// at every call after that).
int key_translator_next(KeyTranslator& translator, const KeyByteSource& source);
