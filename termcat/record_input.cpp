// Reading a record file and finding a name in the current directory, on a
// POSIX system.
#include "termcat/records.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "termcat/diagnostics.h"

namespace termcat {

namespace {

// Reads what fd holds up to its end, or one byte past limit.
bool read_stream(int fd, std::vector<unsigned char>& bytes, std::size_t limit) {
    unsigned char piece[65536];
    while (bytes.size() <= limit) {
        const ssize_t n = read(fd, piece, sizeof piece);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        bytes.insert(bytes.end(), piece, piece + n);
    }
    return true;
}

bool read_regular(int fd, std::size_t size, std::vector<unsigned char>& bytes) {
    bytes.resize(size);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    // A file that changes while it is read is read as far as it goes.
    bytes.resize(done);
    return true;
}

}  // namespace

bool load_record_file(const std::string& path, RecordFile& file) {
    const bool standard_input = path == "-";
    file.name = standard_input ? "standard input" : path;
    file.bytes.clear();
    // Opened without waiting, so that a FIFO with no writer yet is found out
    // before the read waits for one, as cat waits.
    int fd = standard_input ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) {
        diagnose(file.name, std::strerror(errno));
        if (fd >= 0 && !standard_input) close(fd);
        return false;
    }
    const char* refused = S_ISDIR(info.st_mode) ? "a directory, not a record file" : nullptr;
    bool loaded = false;
    if (refused == nullptr && S_ISREG(info.st_mode)) {
        if (static_cast<std::size_t>(info.st_size) > kLargestFile) {
            refused = "too large for a record file";
        } else {
            loaded = read_regular(fd, static_cast<std::size_t>(info.st_size), file.bytes);
        }
    } else if (refused == nullptr) {
        // A pipe, a FIFO, a terminal: read as a stream up to its end. A FIFO
        // is opened again, to wait for its writer.
        if (S_ISFIFO(info.st_mode) && !standard_input) {
            close(fd);
            fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        } else if (!standard_input) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        }
        loaded = fd >= 0 && read_stream(fd, file.bytes, kLargestFile);
        if (loaded && file.bytes.size() > kLargestFile) refused = "too large for a record file";
    }
    const int error = errno;
    if (!standard_input && fd >= 0) close(fd);
    if (refused != nullptr) {
        diagnose(file.name, refused);
        return false;
    }
    if (!loaded) {
        diagnose(file.name, std::strerror(error));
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
        if (same_name_folded(candidate, name) && (best.empty() || candidate < best)) best = candidate;
    }
    closedir(directory);
    return best.empty() ? name : best;
}

}  // namespace termcat
