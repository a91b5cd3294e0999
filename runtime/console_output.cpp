// The two front ends of the formatting engine and the console's byte output.
#include "platform/host.h"
#include "runtime/console.h"

namespace {

// Where buf_print puts the next character; valid only during one call.
char* buffer_position = nullptr;

void put_in_buffer(int ch) { *buffer_position++ = static_cast<char>(ch); }

}  // namespace

void con_write_byte(int byte) { host().console_write(static_cast<unsigned char>(byte)); }

void con_put_char(int ch) {
    if ((ch & 0xFF) == '\n') con_write_byte('\r');
    con_write_byte(ch);
}

int con_print_list(const char* format, FormatArgs args) {
    return format_text(con_put_char, format, args);
}

int buf_print_list(char* buffer, const char* format, FormatArgs args) {
    if (buffer == nullptr) return format_text(nullptr, format, args);
    buffer_position = buffer;
    const int count = format_text(put_in_buffer, format, args);
    *buffer_position = '\0';
    buffer_position = nullptr;
    return count;
}
