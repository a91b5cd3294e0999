/*
 * Builds the benchmark's input data in memory and moves whole files to and from disk. The catalog
 * is one header record followed by the definitions, all of one size, so entry N starts at N times
 * RECORD_SIZE. Writing throws when a file cannot be opened or written, while reading reports no
 * error and hands back whatever it got.
 */
#include "kit.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr size_t RECORD_SIZE = 628;
constexpr size_t NAME_LENGTH = 22;
constexpr size_t VERSION_OFFSET = 25;
constexpr size_t SEQUENCES_OFFSET = 24;
constexpr size_t SEQUENCE_SLOT = 32;

// Makers and models enough for 127 different names of up to 22 characters.
const char* const MAKERS[] = {"Adler", "Brixton", "Corvane", "Delmar", "Estrel", "Falkor",
                              "Garnet", "Holmark", "Istrien", "Jarvel", "Kestor", "Lumara",
                              "Morwen", "Norvik", "Ostral", "Pellan"};
const char* const MODELS[] = {"100", "220 Color", "30", "410 Mono", "55", "6000",
                              "7 Graphics", "80"};

std::string definition(int entry) {
    std::string record(RECORD_SIZE, '\0');
    // Entries count from 1. The maker changes with every entry and the model after every 16, which
    // keeps the names distinct: entry 1 is "Adler 100", entry 17 "Adler 220 Color", entry 127
    // "Ostral 80".
    const std::string name = std::string(MAKERS[(entry - 1) % 16]) + " " + MODELS[(entry - 1) / 16];
    // Replaces as many bytes as it puts in, so the record keeps its 628 bytes and later offsets
    // stay valid.
    record.replace(0, std::min(name.size(), NAME_LENGTH), name.substr(0, NAME_LENGTH));
    record[22] = 80;  // columns
    record[23] = 24;  // lines
    const char* const sequences[] = {"\x1b[2J\x1b[H", "\x1b[", "\x1b[K", "\x1b[7m", "\x1b[0m"};
    for (size_t s = 0; s < 5; ++s) {
        const std::string bytes = sequences[s];
        // A slot is a length byte and room for 31 bytes; the five slots start at 24, 56, 88, 120
        // and 152.
        const size_t slot = SEQUENCES_OFFSET + s * SEQUENCE_SLOT;
        record[slot] = static_cast<char>(bytes.size());
        record.replace(slot + 1, bytes.size(), bytes);
    }
    return record;
}

}  // namespace

void write_catalog(const std::string& path) {
    std::string header(RECORD_SIZE, '\0');
    header[0] = static_cast<char>(CATALOG_ENTRIES);
    header.replace(VERSION_OFFSET, 5, "01.00");
    std::string bytes = header;
    for (int entry = 1; entry <= CATALOG_ENTRIES; ++entry) bytes += definition(entry);
    write_file(path, bytes);
}

std::string config_sys_text(size_t size, bool complete) {
    std::string text = "BREAK=ON\r\nBUFFERS=30\r\nDEVICE=C:\\DOS\\HIMEM.SYS\r\nDOS=HIGH,UMB\r\n";
    if (complete) text += "DEVICE=ANSI.SYS\r\nFILES=20\r\n";
    for (int line = 1; text.size() < size; ++line) {
        char filler[64];
        std::snprintf(filler, sizeof filler, "REM Settings of workstation %05d: see the kit\r\n",
                      line);
        text += filler;
    }
    if (size < 2) return text;
    // The loop adds whole lines and so may overshoot; the cut gives the exact size, and the last
    // two bytes become a line end because the cut may fall inside a remark. Sizes 0 and 1 have no
    // room for one and return uncut above.
    text.resize(size);
    text.replace(size - 2, 2, "\r\n");
    return text;
}

void write_file(const std::string& path, const std::string& bytes, bool commit) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot write " + path);
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take only part of the bytes, so the loop goes on from where it stopped.
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            close(fd);
            throw std::runtime_error("cannot write " + path);
        }
        done += static_cast<size_t>(n);
    }
    if (commit) fsync(fd);
    close(fd);
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string read_file(const std::string& path) {
    std::string bytes;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char buffer[65536];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
    close(fd);
    return bytes;
}
