/*
 * Turns the text form of a catalog into records, line by line, and stops at the first fault with
 * one diagnostic. parse_catalog_text cuts the text into lines and hands each to a Parser, which
 * picks a handler by the first word, while a LineReader takes the line apart. Bytes go to the
 * header until an entry line adds a record, and from then on to the newest entry. A map of the
 * current record's given bytes keeps two lines from setting the same byte. finish() has to run
 * after the last line, because it settles the entry count.
 */
#include <array>
#include <cstdlib>
#include <optional>

#include "termcat/catalog_text.h"
#include "termcat/diagnostics.h"

namespace termcat {

namespace {

// A word of the input as a message shows it, between double quotes.
std::string in_quotes(const std::string& word) {
    std::string text = "\"";
    text += printable(word);
    text += '"';
    return text;
}

// A carriage return counts as space, so lines that end in CR LF read the same as lines that end in
// LF.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Gives 0 to 15, or -1 for a character that is no hex digit; callers test for -1 before they
// combine two digits.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One line of the text, read from left to right.
class LineReader {
public:
    // Keeps a reference, so the line must outlive the reader.
    explicit LineReader(const std::string& line) : line_(line) {}

    void skip_space() {
        while (at_ < line_.size() && is_space(line_[at_])) ++at_;
    }
    // True at the end of the line or at a comment.
    bool at_end() {
        skip_space();
        return at_ >= line_.size() || line_[at_] == '#';
    }
    // Stops at # as well as at space, so a comment may follow a word directly. The word is empty
    // when nothing is left on the line.
    std::string word() {
        skip_space();
        const std::size_t start = at_;
        while (at_ < line_.size() && !is_space(line_[at_]) && line_[at_] != '#') ++at_;
        return line_.substr(start, at_ - start);
    }
    // A quoted text with the escapes \\, \" and \xHH.
    bool quoted(std::string& text, std::string& error) {
        skip_space();
        if (at_ >= line_.size() || line_[at_] != '"') {
            error = "expected a quoted text";
            return false;
        }
        text.clear();
        // at_ stands on the opening quote, so the loop first steps past it. A # in here is plain
        // text. On success at_ is left just after the closing quote, where line() looks for stray
        // text.
        for (++at_; at_ < line_.size(); ++at_) {
            const char c = line_[at_];
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c != '\\') {
                text += c;
                continue;
            }
            // A backslash that ends the line gives a NUL here, which matches no escape and so
            // leads to the error below.
            const char kind = at_ + 1 < line_.size() ? line_[at_ + 1] : '\0';
            if (kind == '\\' || kind == '"') {
                text += kind;
                ++at_;
            } else if (kind == 'x' && at_ + 3 < line_.size() && hex_value(line_[at_ + 2]) >= 0 &&
                       hex_value(line_[at_ + 3]) >= 0) {
                // For \x1b this is 1 * 16 + 11 = 27. at_ then moves on by 3 to the last digit, and
                // the loop's own step goes past it.
                text += static_cast<char>(hex_value(line_[at_ + 2]) * 16 + hex_value(line_[at_ + 3]));
                at_ += 3;
            } else {
                error = "a backslash takes \\\\, \\\" or \\x and two hex digits";
                return false;
            }
        }
        error = "the quoted text does not end on its line";
        return false;
    }

private:
    const std::string& line_;
    std::size_t at_ = 0;
};

// Reads a whole word as a signed decimal number. The limit of 6 characters keeps the value within
// a long. A word such as 12a leaves end on the a and is refused.
std::optional<long> decimal(const std::string& word) {
    if (word.empty() || word.size() > 6) return std::nullopt;
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, 10);
    if (*end != '\0') return std::nullopt;
    return value;
}

// The state of a parse: the record that offset lines fill, and which of its
// bytes are already given.
class Parser {
public:
    Parser(const std::string& file_name, ParsedCatalog& parsed) : file_(file_name), parsed_(parsed) {
        parsed_ = ParsedCatalog{};
        // The count byte is taken from the start, so no offset line of the header can set it;
        // finish() writes it.
        given_[CATALOG_COUNT_OFFSET] = BY_COUNT;
    }

    bool line(const std::string& text, std::size_t number) {
        line_ = number;
        LineReader reader(text);
        if (reader.at_end()) return true;
        // The line is not at its end here, so the keyword has at least one character and
        // keyword[0] is valid.
        const std::string keyword = reader.word();
        bool ok = false;
        if (keyword[0] == '+') {
            ok = offset_line(keyword, reader);
        } else if (keyword == "count") {
            ok = count_line(reader);
        } else if (keyword == "version") {
            ok = version_line(reader);
        } else if (keyword == "entry") {
            ok = entry_line(reader);
        } else {
            return fail("unknown keyword \"" + printable(keyword) + "\"");
        }
        if (ok && !reader.at_end()) return fail("unexpected text after the " + describe(keyword));
        return ok;
    }

    // Without a count line the count is the number of entries. A count below that number passes,
    // since a catalog may hold records that its count does not list. One above it is reported at
    // the count line, not at the last line read.
    bool finish() {
        Catalog& catalog = parsed_.catalog;
        const int entries = static_cast<int>(catalog.entries.size());
        if (!count_) count_ = entries;
        if (*count_ > entries) {
            line_ = count_line_;
            return fail("count " + std::to_string(*count_) + " is more than the " +
                        std::to_string(entries) + (entries == 1 ? " entry" : " entries") + " given");
        }
        // The count is stored as one signed byte: -1 becomes 0xFF.
        catalog.header[CATALOG_COUNT_OFFSET] = static_cast<unsigned char>(static_cast<signed char>(*count_));
        parsed_.header_line = count_line_ != 0 ? count_line_ : version_line_ != 0 ? version_line_ : 1;
        return true;
    }

private:
    static std::string describe(const std::string& keyword) {
        return keyword[0] == '+' ? std::string("bytes") : keyword + " line";
    }

    bool fail(const std::string& message) {
        diagnose(at_line(file_, line_), message);
        return false;
    }

    // A reference to an entry holds only until the next push_back, which may move the records, so
    // callers fetch it anew each time.
    Record& current() {
        if (parsed_.catalog.entries.empty()) return parsed_.catalog.header;
        return parsed_.catalog.entries.back();
    }

    enum Given : char { NOT_GIVEN = 0, BY_COUNT, BY_VERSION, BY_NAME, BY_BYTES };

    static const char* given_by(char kind) {
        switch (kind) {
            case BY_COUNT: return "the entry count (a count line gives it)";
            case BY_VERSION: return "the version text";
            case BY_NAME: return "the name";
            default: return "an earlier line";
        }
    }

    // Marks bytes begin..end of the current record as given by this line.
    bool claim(std::size_t begin, std::size_t end, Given kind) {
        // The byte at end is not part of the range. A clash can leave the range half marked, but
        // no later line sees that, because a failure ends the parse.
        for (std::size_t i = begin; i < end; ++i) {
            if (given_[i] != NOT_GIVEN) {
                return fail("offset " + std::to_string(i) + " is already given by " + given_by(given_[i]));
            }
            given_[i] = kind;
        }
        return true;
    }

    bool in_header() const { return parsed_.catalog.entries.empty(); }

    bool count_line(LineReader& reader) {
        if (!in_header()) return fail("count belongs before the first entry");
        if (count_) return fail("a second count line");
        const auto value = decimal(reader.word());
        // A count line without a number ends up here too, as decimal() gives no value for an empty
        // word.
        if (!value || *value < -128 || *value > kMaxEntries) {
            return fail("count takes a number from -128 to 127");
        }
        count_ = static_cast<int>(*value);
        count_line_ = line_;
        return true;
    }

    bool version_line(LineReader& reader) {
        if (!in_header()) return fail("version belongs before the first entry");
        // Line numbers start at 1, so 0 means that no version line has come yet.
        if (version_line_ != 0) return fail("a second version line");
        std::string text, error;
        if (!reader.quoted(text, error)) return fail(error);
        if (text.size() > kVersionField) return fail("the version text has more than 603 bytes");
        if (text.find('\0') != std::string::npos) return fail("the version text holds a NUL byte");
        version_line_ = line_;
        std::copy(text.begin(), text.end(), current().begin() + kVersionOffset);
        // The NUL that ends a shorter text is part of it.
        const std::size_t end = std::min(kRecordSize, kVersionOffset + text.size() + 1);
        // "01.00" claims offsets 25 to 30, five characters and the NUL. A text of 603 bytes runs
        // to the end of the record and has no NUL to claim.
        return claim(kVersionOffset, end, BY_VERSION);
    }

    bool entry_line(LineReader& reader) {
        std::string name, error;
        if (!reader.quoted(name, error)) return fail(error);
        if (name.size() > kNameLength) return fail("the name has more than 22 bytes");
        if (name.find('\0') != std::string::npos) return fail("the name holds a NUL byte");
        if (parsed_.catalog.entries.size() == static_cast<std::size_t>(kMaxEntries)) {
            return fail("more than 127 entries: the entry count byte holds at most 127");
        }
        parsed_.catalog.entries.push_back(Record{});
        parsed_.entry_lines.push_back(line_);
        // The map belongs to one record. Without this reset, offsets given in the record before
        // would be refused in the new one.
        given_.fill(0);
        std::copy(name.begin(), name.end(), current().begin());
        // "IBM Pc" claims offsets 0 to 6 with its NUL, so an offset line may still fill 7 to 21. A
        // name of 22 bytes claims 0 to 21 and has no NUL.
        return claim(0, std::min(kNameLength, name.size() + 1), BY_NAME);
    }

    bool offset_line(const std::string& label, LineReader& reader) {
        const auto offset = decimal(label.substr(1));
        // decimal() accepts a sign of its own, so +-5 and ++5 have to be refused by their second
        // character.
        if (!offset || label.size() < 2 || label[1] == '-' || label[1] == '+' ||
            *offset >= static_cast<long>(kRecordSize)) {
            return fail(in_quotes(label) + " is not an offset from +0 to +627");
        }
        std::size_t at = static_cast<std::size_t>(*offset);
        const std::size_t begin = at;
        // The bytes are gathered apart from the record, so that claim() can refuse the line before
        // it changes the record.
        std::array<unsigned char, kRecordSize> bytes{};
        while (!reader.at_end()) {
            const std::string word = reader.word();
            if (word.size() % 2 != 0) return fail(in_quotes(word) + " is not whole hex bytes");
            // Digits may run together: "50 18" and "5018" give the same two bytes.
            for (std::size_t i = 0; i < word.size(); i += 2) {
                const int high = hex_value(word[i]);
                const int low = hex_value(word[i + 1]);
                if (high < 0 || low < 0) return fail(in_quotes(word) + " is not whole hex bytes");
                // A byte at +627 still fits and moves at to 628; one more is refused here.
                if (at >= kRecordSize) return fail("the bytes run past the end of the 628-byte record");
                bytes[at++] = static_cast<unsigned char>(high * 16 + low);
            }
        }
        if (at == begin) return fail("no bytes after the offset");
        if (!claim(begin, at, BY_BYTES)) return false;
        std::copy(bytes.begin() + static_cast<long>(begin), bytes.begin() + static_cast<long>(at),
                  current().begin() + static_cast<long>(begin));
        return true;
    }

    const std::string& file_;
    ParsedCatalog& parsed_;
    std::size_t line_ = 0;
    std::array<char, kRecordSize> given_{};  // which line kind gave each byte of the current record
    std::optional<int> count_;
    std::size_t count_line_ = 0;
    std::size_t version_line_ = 0;
};

}  // namespace

bool parse_catalog_text(const std::string& text, const std::string& file_name, ParsedCatalog& parsed) {
    Parser parser(file_name, parsed);
    std::size_t number = 0;
    std::size_t start = 0;
    // A newline at the end of the text opens no further line, and a last line without a newline is
    // still read. An empty text skips the loop and gives a catalog of 0 entries.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (!parser.line(text.substr(start, end - start), ++number)) return false;
        start = end + 1;
    }
    return parser.finish();
}

}  // namespace termcat
