// \CONFIG.SYS is read a block at a time and split into the same pieces as
// byte by byte: each ends after a carriage return or a line feed, before a ^Z (which ends
// the text), at the end of the file, or at 133 bytes. A read that fails is a
// read fault, never the end of the text.
#include <string>
#include <vector>

#include "fio/fio.h"
#include "scripted_host.h"
#include "termset/config_sys.h"

namespace {

// The pieces of a text, from the rule itself.
std::vector<std::string> expected_pieces(const std::string& file) {
    std::vector<std::string> pieces;
    std::string piece;
    for (char byte : file) {
        if (byte == '\x1a') break;
        piece += byte;
        if (byte == '\r' || byte == '\n' || piece.size() == CONFIG_LINE_MAX) {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty()) pieces.push_back(piece);
    return pieces;
}

std::string lines(size_t length, size_t line) {
    std::string text;
    for (size_t i = 0; text.size() < length; ++i) {
        text += (i % line == line - 2) ? '\r' : (i % line == line - 1) ? '\n' : static_cast<char>('A' + i % 26);
    }
    return text.substr(0, length);
}

struct Pass {
    std::vector<std::string> pieces;
    int16_t last = TEXT_END;  // what ended the pass
    uint32_t position = 0;
};

// The two readers of the pieces: one copies each, one points into the
// block where it can.
enum class Reader { copying, in_place };

Pass read_all(const char* name, Reader reader) {
    char file_name[64];
    std::snprintf(file_name, sizeof file_name, "%s", name);
    FioHandle handle = -1;
    Pass pass;
    if (fio(FIO_OPEN, file_name, 0, &handle) != 0) return pass;
    TextBlock block;
    block.valid = false;
    char line[CONFIG_LINE_MAX + 1];
    for (;;) {
        const char* piece = line;
        const int16_t result = reader == Reader::copying
                                   ? read_text_line(line, &pass.position, handle, block)
                                   : read_text_piece(&piece, line, &pass.position, handle, block);
        if (result != TEXT_PIECE) {
            pass.last = result;
            break;
        }
        // The piece's length from the position: NUL bytes are bytes too.
        size_t length = 0;
        for (const std::string& p : pass.pieces) length += p.size();
        pass.pieces.emplace_back(piece, static_cast<size_t>(pass.position) - length);
    }
    fio(FIO_CLOSE, handle);
    return pass;
}

using ConfigText = ScriptedHost;

TEST_F(ConfigText, BlocksGiveTheSamePiecesAsBytes) {
    const std::string long_line = std::string(4000, 'x') + std::string(300, 'y') + "\r\n";
    const std::string files[] = {
        "",
        "\x1a",
        std::string(4096, 'a'),                     // ends with a block, no line break
        std::string(4095, 'b') + "\r",              // carriage return as the block's last byte
        std::string(4096, 'c') + "d",               // one byte into the next block
        lines(8199, 40),                            // lines across two block boundaries
        long_line,                                  // pieces of 133 across a boundary
        lines(5000, 33) + "\x1a" + "after the end", // ^Z in the second block
        std::string("NUL\0inside\r\n", 12) + lines(4200, 50),
        std::string(4095, 'e') + "\n" + std::string(200, 'f') + "\nLF\n",  // LF-only lines
        // Control bytes that end nothing, beside those that do, at every
        // place in a word of eight.
        "\tA\x01" "B\x19" "C\x1b\r\n\x0b\x0c\x0e\n" + lines(300, 9) + "1234567\t\r" + "123\x1a",
        std::string("\t\t\t\t\t\t\t\t\x19\x19\x19\x19\x19\x19\x19\x19\r\xff\x80\x9b\n", 20),
    };
    for (const Reader reader : {Reader::copying, Reader::in_place}) {
        for (const std::string& file : files) {
            SCOPED_TRACE(file.size());
            SCOPED_TRACE(reader == Reader::copying ? "copying" : "in place");
            write_file("CONFIG.SYS", file);
            const Pass pass = read_all("CONFIG.SYS", reader);
            EXPECT_EQ(pass.last, TEXT_END);
            EXPECT_TRUE(pass.pieces == expected_pieces(file)) << pass.pieces.size() << " pieces";
        }
    }
}

TEST_F(ConfigText, AFailedReadIsNotTheEnd) {
    write_file("CONFIG.SYS", lines(9000, 40));
    // The reads of the first block succeed; those of the second fail.
    plant({DOS_READ, "CONFIG.SYS", "", 8, 30});
    const Pass pass = read_all("CONFIG.SYS", Reader::in_place);
    EXPECT_EQ(pass.last, 5) << "FIO_READ's error number, not the end";
    EXPECT_LE(pass.position, 4096);
    const std::vector<std::string> all = expected_pieces(lines(9000, 40));
    ASSERT_LE(pass.pieces.size(), all.size());
    for (size_t i = 0; i < pass.pieces.size(); ++i) EXPECT_EQ(pass.pieces[i], all[i]) << i;
}

}  // namespace
