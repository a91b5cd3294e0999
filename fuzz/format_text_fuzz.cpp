// The formatting engine with any format and any argument list.
//
// Input: the format up to the first NUL byte (all of the input when there
// is none), then the arguments, each a tag byte and its value:
//   tag % 5 == 0  an item of no kind
//              1  an integer, the next 4 bytes (little-endian)
//              2  a text, the bytes up to the next NUL
//              3  a floating value, the next 8 bytes as they stand
//              4  a text item without a text (a null pointer)
// The format and every text sit in heap blocks of exactly their size, so
// AddressSanitizer catches a read one byte past a NUL.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/host.h"
#include "runtime/console.h"
#include "runtime/format_convert.h"

namespace {

constexpr int MAX_ITEMS = 16;
// Width and precision are read like a 16-bit int: no field is wider.
constexpr size_t WIDEST_FIELD = 32767;

std::string handed;
void collect(int ch) { handed += static_cast<char>(ch & 0xFF); }

std::string console;
void capture(unsigned char byte) { console += static_cast<char>(byte); }

struct Arguments {
    std::vector<std::unique_ptr<char[]>> texts;
    std::vector<FormatArg> items;
    size_t longest_text = 0;

    FormatArgs list() const {
        if (items.empty()) return {nullptr, 0};
        return {items.data(), static_cast<int>(items.size())};
    }
};

std::unique_ptr<char[]> exact_copy(const uint8_t* bytes, size_t length) {
    auto copy = std::make_unique<char[]>(length + 1);
    if (length > 0) std::memcpy(copy.get(), bytes, length);
    copy[length] = '\0';
    return copy;
}

Arguments parse_arguments(const uint8_t* data, size_t size) {
    Arguments args;
    size_t at = 0;
    while (at < size && args.items.size() < MAX_ITEMS) {
        const uint8_t tag = data[at++];
        switch (tag % 5) {
            case 0: args.items.emplace_back(); break;
            case 1: {
                uint32_t value = 0;
                for (int i = 0; i < 4 && at < size; ++i) value |= uint32_t{data[at++]} << (8 * i);
                args.items.emplace_back(static_cast<int32_t>(value));
                break;
            }
            case 2: {
                size_t end = at;
                while (end < size && data[end] != 0) ++end;
                args.texts.push_back(exact_copy(data + at, end - at));
                args.items.emplace_back(static_cast<const char*>(args.texts.back().get()));
                if (end - at > args.longest_text) args.longest_text = end - at;
                at = end < size ? end + 1 : end;
                break;
            }
            case 3: {
                unsigned char bytes[sizeof(double)] = {};
                for (size_t i = 0; i < sizeof bytes && at < size; ++i) bytes[i] = data[at++];
                double value;
                std::memcpy(&value, bytes, sizeof value);
                args.items.emplace_back(value);
                break;
            }
            default: args.items.emplace_back(static_cast<const char*>(nullptr)); break;
        }
    }
    return args;
}

std::string with_carriage_returns(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t format_length = 0;
    while (format_length < size && data[format_length] != 0) ++format_length;
    const std::unique_ptr<char[]> format = exact_copy(data, format_length);
    const size_t rest = format_length < size ? format_length + 1 : size;
    const Arguments args = parse_arguments(data + rest, size - rest);
    const std::string format_text_bytes(format.get(), format_length);

    handed.clear();
    const int count = format_text(collect, format.get(), args.list());
    const std::string first = handed;
    FUZZ_CHECK(count >= 0 && static_cast<size_t>(count) == first.size(),
               "returned " + std::to_string(count) + ", handed " + std::to_string(first.size()));

    // The same call gives the same characters.
    handed.clear();
    FUZZ_CHECK(format_text(collect, format.get(), args.list()) == count && handed == first,
               "second run of " + fuzz_quote(format_text_bytes));

    // Without a conversion the format is copied as it stands; the text before
    // the first % always is.
    const size_t first_percent = format_text_bytes.find('%');
    if (first_percent == std::string::npos) {
        FUZZ_CHECK(first == format_text_bytes, fuzz_quote(first));
    } else {
        FUZZ_CHECK(first.compare(0, first_percent, format_text_bytes, 0, first_percent) == 0,
                   fuzz_quote(first));
    }

    // No field is wider than a 16-bit width, and none holds more than the
    // longest text a conversion makes; without any width in the format no
    // field is padded at all.
    const size_t directives = static_cast<size_t>(
        std::count(format_text_bytes.begin(), format_text_bytes.end(), '%'));
    const size_t longest = std::max({args.longest_text, size_t{FLOATING_AREA}, size_t{INTEGER_AREA}});
    const bool has_width =
        format_text_bytes.find_first_of("0123456789*") != std::string::npos;
    const size_t bound = format_length + directives * ((has_width ? WIDEST_FIELD : 0) + longest);
    FUZZ_CHECK(first.size() <= bound,
               std::to_string(first.size()) + " characters, bound " + std::to_string(bound));

    // Into a buffer of exactly the length and its NUL.
    auto buffer = std::make_unique<char[]>(first.size() + 1);
    FUZZ_CHECK(buf_print_list(buffer.get(), format.get(), args.list()) == count, "buf_print count");
    FUZZ_CHECK(std::memcmp(buffer.get(), first.data(), first.size()) == 0 && buffer[first.size()] == '\0',
               "buf_print bytes");
    FUZZ_CHECK(buf_print_list(nullptr, format.get(), args.list()) == count, "buf_print count without a buffer");

    // Onto the console, every line feed after a carriage return.
    const HostOps saved = host();
    host().console_write = capture;
    console.clear();
    const int printed = con_print_list(format.get(), args.list());
    host() = saved;
    FUZZ_CHECK(printed == count && console == with_carriage_returns(first), fuzz_quote(console));
    return 0;
}
