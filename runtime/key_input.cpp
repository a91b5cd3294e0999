// The key wait and the line editor. Keys come from the console without any
// echo from the system; whatever the operator should see is echoed here.
#include "platform/host.h"
#include "runtime/console.h"
#include "runtime/program.h"

namespace {

constexpr int KEY_NUL = 0;
constexpr int KEY_CONTROL_D = 4;
constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_LINE_FEED = 10;
constexpr int KEY_ENTER = 13;
constexpr int KEY_CONTROL_X = 24;

void (*end_of_input_action)() = nullptr;

[[noreturn]] void input_has_ended() {
    if (end_of_input_action != nullptr) end_of_input_action();
    program_exit(0);
}

}  // namespace

void set_end_of_input_action(void (*action)()) { end_of_input_action = action; }

int key_wait(int echo) {
    const int byte = host().console_read();
    if (byte < 0) input_has_ended();
    const int key = byte & 0x7F;
    if ((echo & 0xFF) != 0) con_write_byte(key);
    return key;
}

void erase_last_char() {
    con_write_byte(8);
    con_write_byte(' ');
    con_write_byte(8);
}

// Without a buffer, or with no room even for the NUL, keys are still read
// until the line ends, but nothing is stored.
char* line_input(char* buffer, int size) {
    const int capacity = (buffer == nullptr || size < 1) ? -1 : size - 1;
    int position = 0;
    for (;;) {
        const int key = key_wait(0);
        if (capacity >= 0) buffer[position] = '\0';
        switch (key) {
        case KEY_NUL:
            return buffer;
        case KEY_LINE_FEED:
            // A line feed alone would leave the cursor in its column: the
            // line ends as a line does, with a carriage return first.
            con_write_byte(KEY_ENTER);
            con_write_byte(key);
            return buffer;
        case KEY_CONTROL_D:
        case KEY_ENTER:
            con_write_byte(key);
            return (key == KEY_CONTROL_D && position == 0) ? nullptr : buffer;
        case KEY_BACKSPACE:
            if (position > 0) {
                --position;
                erase_last_char();
            }
            break;
        case KEY_CONTROL_X:
            while (position > 0) {
                --position;
                erase_last_char();
            }
            break;
        default:
            // A key that would leave no room for the NUL is dropped unseen.
            if (position < capacity) {
                buffer[position++] = static_cast<char>(key);
                con_write_byte(key);
            }
            break;
        }
    }
}
