#include "termcat/records.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) {
        diagnose(path, std::strerror(errno));
        if (fd >= 0) close(fd);
        return false;
    }
    const char* refused = !S_ISREG(info.st_mode) ? "not a regular file"
                          : static_cast<std::size_t>(info.st_size) > kLargestFile
                              ? "too large for a record file"
                              : nullptr;
    if (refused == nullptr) {
        file.bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (done < file.bytes.size()) {
            const ssize_t n = read(fd, file.bytes.data() + done, file.bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        // A file that changes while it is read is read as far as it goes.
        if (done < file.bytes.size()) file.bytes.resize(done);
    }
    close(fd);
    if (refused != nullptr) {
        diagnose(path, refused);
        return false;
    }
    return true;
}

std::string find_in_current_directory(const std::string& name) {
    if (access(name.c_str(), F_OK) == 0) return name;
    std::string best;
    DIR* directory = opendir(".");
    if (directory == nullptr) return name;
    while (const dirent* entry = readdir(directory)) {
        const std::string candidate = entry->d_name;
        if (same_folded(candidate, name) && (best.empty() || candidate < best)) best = candidate;
    }
    closedir(directory);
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
