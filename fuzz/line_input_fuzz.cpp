// The line editor with any keys and any buffer size.
//
// Input: the buffer size as a signed byte (-128 stands for no buffer at
// all), then the keys. The end of the keys is the end of the input, which
// ends the program (status 0) as the runtime does when nothing is set.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_check.h"
#include "runtime/console.h"
#include "scripted_program.h"

namespace {

constexpr int KEY_CONTROL_D = 4;
constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_LINE_FEED = 10;
constexpr int KEY_ENTER = 13;
constexpr int KEY_CONTROL_X = 24;

bool ends_line(int key) { return key == 0 || key == KEY_CONTROL_D || key == KEY_LINE_FEED || key == KEY_ENTER; }

// What the echo leaves on a screen line: characters written, and erased
// again by Backspace, space, Backspace. False when it erases what is not
// there or has a Backspace of any other kind.
bool replay_echo(const std::string& echo, std::string& line) {
    line.clear();
    for (size_t i = 0; i < echo.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(echo[i]);
        if (c == KEY_BACKSPACE) {
            if (echo.compare(i, 3, "\b \b") != 0 || line.empty()) return false;
            line.pop_back();
            i += 2;
        } else {
            line += static_cast<char>(c);
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int size_byte = static_cast<int8_t>(data[0]);
    const bool no_buffer = size_byte == -128;
    const int buffer_size = no_buffer ? 0 : size_byte;
    const std::string keys(reinterpret_cast<const char*>(data + 1), size - 1);

    // Exactly the size asked for, so that a byte beyond it is caught.
    const size_t allocated = buffer_size > 0 ? static_cast<size_t>(buffer_size) : 1;
    auto buffer = std::make_unique<char[]>(allocated);
    std::memset(buffer.get(), 'Z', allocated);
    char* const given = no_buffer ? nullptr : buffer.get();

    // The line ends at the first Enter, line feed, ^D or NUL (keys count
    // with their low 7 bits), or at the end of the keys.
    size_t end_key = keys.size();
    for (size_t i = 0; i < keys.size(); ++i) {
        if (ends_line(keys[i] & 0x7F)) {
            end_key = i;
            break;
        }
    }
    const bool input_ends = end_key == keys.size();

    char* result = nullptr;
    bool ended = false;
    int status = -1;
    {
        ScriptedProgram program(keys, nullptr);
        set_end_of_input_action(nullptr);
        try {
            result = line_input(given, buffer_size);
        } catch (const ProgramEnded& end) {
            ended = true;
            status = end.status;
        }
        FUZZ_CHECK(ScriptedProgram::key_requests() == end_key + 1,
                   std::to_string(ScriptedProgram::key_requests()) + " keys read, the line ends at key " +
                       std::to_string(end_key));
        FUZZ_CHECK(ended == input_ends && (!ended || status == 0),
                   ended ? "ended with status " + std::to_string(status) : "returned before the end");
        if (ended) return 0;

        // The terminating key is echoed, except NUL, a line feed as a line
        // ends (carriage return first); nothing follows it.
        std::string echo = ScriptedProgram::console();
        const int terminator = keys[end_key] & 0x7F;
        if (terminator != 0) {
            FUZZ_CHECK(!echo.empty() && static_cast<unsigned char>(echo.back()) == terminator,
                       "terminator not echoed: " + fuzz_quote(echo));
            echo.pop_back();
            if (terminator == '\n') {
                FUZZ_CHECK(!echo.empty() && echo.back() == '\r', "line feed echoed alone: " + fuzz_quote(echo));
                echo.pop_back();
            }
        }
        std::string shown;
        FUZZ_CHECK(replay_echo(echo, shown), "echo " + fuzz_quote(echo));

        if (given == nullptr || buffer_size < 1) {
            FUZZ_CHECK(shown.empty(), "echo without a buffer: " + fuzz_quote(echo));
            FUZZ_CHECK(buffer[0] == 'Z', "a buffer without room was written");
            FUZZ_CHECK(result == given || (result == nullptr && terminator == KEY_CONTROL_D),
                       "result without a buffer");
            return 0;
        }
        const size_t length = strnlen(buffer.get(), allocated);
        FUZZ_CHECK(length < allocated && length <= static_cast<size_t>(buffer_size - 1),
                   "line of " + std::to_string(length) + " in a buffer of " + std::to_string(buffer_size));
        const std::string line(buffer.get(), length);
        FUZZ_CHECK(line == shown, fuzz_quote(line) + " stored, " + fuzz_quote(shown) + " shown");

        // Only ^D on an empty line gives no line.
        const bool no_line = terminator == KEY_CONTROL_D && line.empty();
        FUZZ_CHECK(result == (no_line ? nullptr : given), "result pointer");

        // The keys worked on a plain line: Backspace takes the last character
        // back, ^X all of them, any other key goes in while there is room.
        std::string model;
        for (size_t i = 0; i < end_key; ++i) {
            const int key = keys[i] & 0x7F;
            if (key == KEY_BACKSPACE) {
                if (!model.empty()) model.pop_back();
            } else if (key == KEY_CONTROL_X) {
                model.clear();
            } else if (model.size() < static_cast<size_t>(buffer_size - 1)) {
                model += static_cast<char>(key);
            }
        }
        FUZZ_CHECK(line == model, fuzz_quote(line) + " for " + fuzz_quote(model));
    }
    return 0;
}
