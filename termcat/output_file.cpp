/*
 * Replaces a file in one step: the target is resolved and vetted, the bytes go to a temporary file
 * in its directory, and a rename puts that over the target. Attributes, data and fsync must come
 * before the rename, the directory's fsync after it. The system-call helpers write_all and
 * take_over_attributes return false with the cause left in errno, while refuse prints a message
 * and returns false, so callers return its result directly.
 */
#include "termcat/output_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "termcat/diagnostics.h"

namespace termcat {

namespace {

// "a" gives ".", "/a" gives "/", and "/x/a" gives "/x".
std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool write_all(int fd, const std::vector<unsigned char>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure, so the loop cannot spin without progress.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The mode a plain new file gets: 0666 less the umask.
mode_t new_file_mode() {
    // The umask can be read only by setting it, so the next line puts it back. With a umask of 022
    // the result is 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// What is replaced: the file path names, through a symbolic link.
struct Target {
    std::string path;
    // While this is false, info is all zeros and must not be used.
    bool exists = false;
    struct stat info {};
};

bool refuse(const std::string& path, const std::string& why) {
    diagnose(path, why);
    return false;
}

// True means the write may go ahead, for a new file as for an existing one.
bool find_target(const std::string& path, Target& target) {
    target.path = path;
    struct stat link {};
    // lstat looks at the link itself, so a dangling link is not mistaken for a free name.
    if (lstat(path.c_str(), &link) != 0) {
        if (errno == ENOENT) return true;  // a new file
        return refuse(path, std::strerror(errno));
    }
    if (S_ISLNK(link.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved) == nullptr) {
            if (errno == ENOENT) {
                return refuse(path, "a symbolic link to a file that does not exist; give the file's own name");
            }
            return refuse(path, std::strerror(errno));
        }
        target.path = resolved;
    }
    if (stat(target.path.c_str(), &target.info) != 0) return refuse(path, std::strerror(errno));
    target.exists = true;
    const mode_t mode = target.info.st_mode;
    if (!S_ISREG(mode)) {
        return refuse(path, std::string(kind_of(mode)) + ", not a regular file: give a file name, or - for standard output");
    }
    // Root passes the access check below even without write bits, so the mode is tested by itself.
    if ((mode & 0222) == 0) {
        char octal[8];
        std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode & 07777));
        return refuse(path, std::string("read-only (mode ") + octal + "): not replaced");
    }
    if (access(target.path.c_str(), W_OK) != 0) return refuse(path, std::strerror(errno));
    if (target.info.st_nlink > 1) {
        return refuse(path, "has " + std::to_string(target.info.st_nlink) +
                                " hard links; replacing it would leave the other names with the old bytes: "
                                "build into another name with -o and copy that over it");
    }
    return true;
}

// The old file's mode, and its owner and group as far as the user may give
// them; a plain new file's mode for a new file.
bool take_over_attributes(int fd, const Target& target) {
    if (!target.exists) return fchmod(fd, new_file_mode()) == 0;
    // Giving a file away usually needs privilege, so the group alone is tried next; failing at
    // both is tolerated.
    if (fchown(fd, target.info.st_uid, target.info.st_gid) != 0) {
        if (fchown(fd, static_cast<uid_t>(-1), target.info.st_gid) != 0) errno = 0;
    }
    // This follows fchown, which can clear the set-user-ID and set-group-ID bits.
    return fchmod(fd, target.info.st_mode & 07777) == 0;
}

bool write_standard_output(const std::vector<unsigned char>& bytes) {
    if (isatty(STDOUT_FILENO) != 0) return refuse("standard output", "a terminal: a catalog is binary, and its bytes would drive the terminal; write it with -o FILE, or through a pipe");
    if (!write_all(STDOUT_FILENO, bytes)) return refuse("standard output", std::strerror(errno));
    return true;
}

}  // namespace

bool write_file_whole(const std::string& path, const std::vector<unsigned char>& bytes) {
    if (path == "-") return write_standard_output(bytes);
    Target target;
    if (!find_target(path, target)) return false;

    // The same directory means the same file system, which rename needs. mkstemp replaces the X's
    // in place, so this string then holds the real name.
    std::string temporary = target.path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return refuse(path, std::string("cannot create a file beside it: ") + std::strerror(errno));
    // The chain stops at the first failure, and errno is saved before close can overwrite it.
    const bool written = take_over_attributes(fd, target) && write_all(fd, bytes) && fsync(fd) == 0;
    const int error = errno;
    // close comes first in the test so that the descriptor is released even after a failed write.
    if (close(fd) != 0 || !written) {
        const int close_error = errno;
        unlink(temporary.c_str());
        return refuse(path, std::string("cannot write: ") + std::strerror(written ? close_error : error));
    }
    if (rename(temporary.c_str(), target.path.c_str()) != 0) {
        const int rename_error = errno;
        unlink(temporary.c_str());
        return refuse(path, std::string("cannot write: ") + std::strerror(rename_error));
    }
    // The new name is on the disk too once its directory is.
    const int directory = open(directory_of(target.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A file system that cannot commit a directory (EINVAL) commits names
    // with their files.
    if (directory < 0 || (fsync(directory) != 0 && errno != EINVAL)) {
        // Nothing is unlinked here, because the rename has already used up the temporary name.
        const int sync_error = errno;
        if (directory >= 0) close(directory);
        return refuse(path, std::string("written, but its directory could not be committed: ") +
                                std::strerror(sync_error));
    }
    close(directory);
    return true;
}

}  // namespace termcat
