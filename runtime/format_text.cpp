// The formatting engine: at every % a directive (flags, width, precision,
// size, conversion) is read, its argument turned into a text, and the text
// laid out in its field.
#include "runtime/console.h"
#include "runtime/format_convert.h"

namespace {

// A missing precision is held as this value, so texts are cut to it.
constexpr int32_t NO_PRECISION = 10000;
constexpr int DEFAULT_FLOATING_PRECISION = 6;

// Takes the arguments strictly left to right. An item that is missing or
// of another kind reads as zero or as an empty text.
struct ArgCursor {
    FormatArgs args;
    int next = 0;

    const FormatArg* take() {
        if (args.items == nullptr || next >= args.count) return nullptr;
        return &args.items[next++];
    }
    int32_t integer() {
        const FormatArg* item = take();
        return (item != nullptr && item->kind == FormatArg::INTEGER) ? item->integer : 0;
    }
    // An int argument: its low 16 bits, signed.
    int32_t short_integer() {
        return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(integer())));
    }
    const char* text() {
        const FormatArg* item = take();
        if (item == nullptr || item->kind != FormatArg::TEXT || item->text == nullptr) return "";
        return item->text;
    }
    double floating() {
        const FormatArg* item = take();
        return (item != nullptr && item->kind == FormatArg::FLOATING) ? item->floating : 0.0;
    }
};

struct Directive {
    bool left = false;
    char pad = ' ';
    int32_t width = 0;
    int32_t precision = NO_PRECISION;
    bool is_long = false;
    char conversion = '\0';
};

// What a conversion hands to the field layout.
struct Field {
    const char* text = "";
    int32_t limit = NO_PRECISION;  // at most this many characters of text
    char pad = ' ';
    bool left = false;
};

// Room for the text of any conversion.
struct Scratch {
    char area[FLOATING_AREA + 1];
};

struct Emitter {
    OutputRoutine out;
    int count = 0;

    void put(char ch) {
        if (out != nullptr) out(static_cast<unsigned char>(ch));
        ++count;
    }
};

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

// A run of decimal digits, accumulated like the 16-bit int that it is.
const char* parse_number(const char* p, int32_t& value) {
    uint16_t accumulated = 0;
    while (is_digit(*p)) {
        accumulated = static_cast<uint16_t>(accumulated * 10u + static_cast<unsigned>(*p - '0'));
        ++p;
    }
    value = static_cast<int16_t>(accumulated);
    return p;
}

// p is just past the %. Each part is taken at most once and only in this
// order: - 0 width .precision l; anything else there is the conversion
// character. Returns the position of the conversion character (a NUL when
// the format ends inside the directive).
const char* parse_directive(const char* p, ArgCursor& args, Directive& directive) {
    if (*p == '-') {
        directive.left = true;
        ++p;
    }
    if (*p == '0') {
        directive.pad = '0';
        ++p;
    }
    if (*p == '*') {
        directive.width = args.short_integer();
        ++p;
    } else {
        p = parse_number(p, directive.width);
    }
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            directive.precision = args.short_integer();
            ++p;
        } else {
            p = parse_number(p, directive.precision);
        }
        // A negative precision can only come from * or a wrapped number.
        if (directive.precision < 0) directive.precision = NO_PRECISION;
    }
    if (*p == 'l') {
        directive.is_long = true;
        ++p;
    }
    directive.conversion = *p;
    return p;
}

struct Conversion;
using Converter = void (*)(const Conversion&, const Directive&, ArgCursor&, Scratch&, Field&);

struct Conversion {
    char letter;
    Converter convert;
    unsigned base;
};

void convert_signed(const Conversion& c, const Directive& directive, ArgCursor& args, Scratch& s,
                    Field& f) {
    const int32_t value = directive.is_long ? args.integer() : args.short_integer();
    uint32_t magnitude = static_cast<uint32_t>(value);
    char* digits = s.area;
    if (value < 0) {
        *digits++ = '-';
        magnitude = 0u - magnitude;
    }
    unsigned_to_text(magnitude, c.base, digits);
    f.text = s.area;
}

void convert_unsigned(const Conversion& c, const Directive& directive, ArgCursor& args, Scratch& s,
                      Field& f) {
    uint32_t value = static_cast<uint32_t>(args.integer());
    if (!directive.is_long) value &= 0xFFFFu;
    unsigned_to_text(value, c.base, s.area);
    f.text = s.area;
}

void convert_char(const Conversion&, const Directive&, ArgCursor& args, Scratch& s, Field& f) {
    // A character 0 ends the text at once: the field is padded as if empty.
    s.area[0] = static_cast<char>(static_cast<uint32_t>(args.integer()) & 0xFFu);
    s.area[1] = '\0';
    f.text = s.area;
}

void convert_text(const Conversion&, const Directive&, ArgCursor& args, Scratch&, Field& f) {
    f.text = args.text();
}

void convert_floating(const Conversion&, const Directive& directive, ArgCursor& args, Scratch& s,
                      Field& f) {
    const double value = args.floating();
    const int precision =
        directive.precision == NO_PRECISION ? DEFAULT_FLOATING_PRECISION : directive.precision;
    floating_to_text(value, directive.conversion, precision, s.area);
    f.text = s.area;
    f.limit = FLOATING_AREA;  // precision counted digits, not characters
}

// Width copies of the argument character: an empty text padded with it.
void convert_repeat(const Conversion&, const Directive&, ArgCursor& args, Scratch&, Field& f) {
    f.text = "";
    f.pad = static_cast<char>(static_cast<uint32_t>(args.integer()) & 0xFFu);
    f.left = false;
}

// %% and any letter without a meaning: the letter itself.
void convert_literal(const Conversion&, const Directive& directive, ArgCursor&, Scratch& s,
                     Field& f) {
    s.area[0] = directive.conversion;
    s.area[1] = '\0';
    f.text = s.area;
}

constexpr Conversion CONVERSIONS[] = {
    {'d', convert_signed, 10},   {'u', convert_unsigned, 10}, {'o', convert_unsigned, 8},
    {'x', convert_unsigned, 16}, {'c', convert_char, 0},      {'s', convert_text, 0},
    {'e', convert_floating, 0},  {'f', convert_floating, 0},  {'g', convert_floating, 0},
    {'r', convert_repeat, 0},    {'R', convert_repeat, 0},
};
constexpr Conversion LITERAL = {'\0', convert_literal, 0};

const Conversion& conversion_for(char letter) {
    for (const Conversion& c : CONVERSIONS) {
        if (c.letter == letter) return c;
    }
    return LITERAL;
}

int32_t bounded_length(const char* text, int32_t limit) {
    int32_t length = 0;
    while (length < limit && text[length] != '\0') ++length;
    return length;
}

void lay_out(Emitter& emit, int32_t width, const Field& field) {
    const int32_t length = bounded_length(field.text, field.limit);
    if (!field.left) {
        for (; width > length; --width) emit.put(field.pad);
    }
    for (int32_t i = 0; i < length; ++i) emit.put(field.text[i]);
    if (field.left) {
        for (; width > length; --width) emit.put(' ');
    }
}

}  // namespace

int format_text(OutputRoutine out, const char* format, FormatArgs args) {
    Emitter emit{out};
    if (format == nullptr) return 0;
    ArgCursor cursor{args};
    Scratch scratch;
    const char* p = format;
    while (*p != '\0') {
        if (*p != '%') {
            emit.put(*p++);
            continue;
        }
        Directive directive;
        p = parse_directive(p + 1, cursor, directive);
        if (directive.conversion == '\0') break;  // the format ends inside the directive
        ++p;
        Field field;
        field.limit = directive.precision;
        field.pad = directive.left ? ' ' : directive.pad;
        field.left = directive.left;
        const Conversion& conversion = conversion_for(directive.conversion);
        conversion.convert(conversion, directive, cursor, scratch, field);
        lay_out(emit, directive.width, field);
    }
    return emit.count;
}
