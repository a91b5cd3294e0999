#include "termcat/records.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <sys/stat.h>

#include "termcat/diagnostics.h"

namespace termcat {

namespace {

// Well above the 128 records of a full catalog and the 65 of CONFIGUR.DAT.
constexpr std::size_t kLargestFile = 1024 * kRecordSize;

char fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_folded(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return fold(x) == fold(y); });
}

}  // namespace

bool load_record_file(const std::string& path, RecordFile& file) {
    file.name = path;
    file.bytes.clear();
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        diagnose(path, std::strerror(errno));
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        diagnose(path, "not a regular file");
        return false;
    }
    if (static_cast<std::size_t>(info.st_size) > kLargestFile) {
        diagnose(path, std::to_string(info.st_size) + " bytes is too large for a record file");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        diagnose(path, std::strerror(errno));
        return false;
    }
    file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        diagnose(path, "read error");
        return false;
    }
    return true;
}

std::string find_in_current_directory(const std::string& name) {
    std::error_code error;
    if (std::filesystem::exists(name, error)) return name;
    std::string best;
    for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
        const std::string candidate = entry.path().filename().string();
        if (same_folded(candidate, name) && (best.empty() || candidate < best)) best = candidate;
    }
    return best.empty() ? name : best;
}

std::string name_field(const unsigned char* record) {
    const auto* text = reinterpret_cast<const char*>(record + TERMINAL_NAME_OFFSET);
    return std::string(text, strnlen(text, kNameLength));
}

std::string printable(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            out += hex;
        }
    }
    return out;
}

}  // namespace termcat
