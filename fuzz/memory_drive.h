// An in-memory DOS drive for the fuzz targets: one directory of files held
// in memory, the DOS file-handle services over it (create, open, close,
// read, write, delete, move pointer) and a disk that can fill up. It answers
// the requests as the host layer answers them on a real disk, so the
// programs' file logic runs unchanged and every byte can be looked at.
//
// The drive root and the current directory are the same directory here, as
// when BREVANDOR_DRIVE is not set: "\CONFIG.SYS" and "CONFIG.SYS" name one file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos_request.h"

class MemoryDrive {
public:
    // One request as the drive answered it.
    struct Access {
        uint8_t function;
        std::string name;     // the file's name in the drive, empty when none
        uint32_t position;    // read and write: where the transfer began
        uint16_t asked;       // read and write: CX
        uint16_t done;        // read and write: bytes moved
        int result;           // 0 or the DOS error code
    };

    // The largest file and the most space the drive holds, whatever
    // set_free_space says.
    static constexpr size_t CAPACITY = 4u << 20;

    MemoryDrive();

    void put(const std::string& name, const std::string& bytes, bool read_only = false);
    bool has(const std::string& name) const;
    std::string bytes(const std::string& name) const;  // empty when missing
    bool read_only(const std::string& name) const;
    std::vector<std::string> names() const;            // as the drive keeps them

    // From now on the disk takes at most this many more bytes; writes
    // beyond come back short, as on a full DOS disk.
    void set_free_space(size_t bytes);

    int open_handles() const;
    const std::vector<Access>& accesses() const { return accesses_; }
    void forget_accesses() { accesses_.clear(); }

    int dos_call(DosRequest& request);

    // The host layer's promise, kept in memory: commit() makes every change
    // so far permanent (a wait for a key), the close of a handle that wrote
    // commits its file, and rollback() puts back every file as it was at
    // its last commit, as the failure report asks before it speaks.
    void commit();
    void rollback();
    static void rollback_current();

    // The drive that dispatch answers with; HostOps::dos_call can point at it.
    static MemoryDrive* current;
    static int dispatch(DosRequest& request);

    // The key under which a DOS name is kept: separators dropped at the
    // start, A-Z folded. Empty for a name that names no file of the drive.
    static std::string key_of(const char* name);

private:
    struct File {
        std::vector<unsigned char> bytes;
        bool read_only = false;
    };
    struct Handle {
        std::shared_ptr<File> file;
        std::string name;
        uint8_t access = 0;
        uint32_t position = 0;
        bool wrote = false;
    };
    struct Committed {
        bool exists = false;
        File file;
    };

    static constexpr uint16_t FIRST_HANDLE = 5;
    static constexpr int HANDLE_COUNT = 32;

    Handle* handle(uint16_t number);
    int new_handle(DosRequest& request, const std::string& name, std::shared_ptr<File> file,
                   uint8_t access);
    size_t used_space() const;
    // Sets the file's length, within the space left; false when it did not fit.
    bool resize(File& file, size_t length);

    int create(DosRequest& request);
    int open(DosRequest& request);
    int close(DosRequest& request);
    int read(DosRequest& request);
    int write(DosRequest& request);
    int remove(DosRequest& request);
    int seek(DosRequest& request);

    void commit_file(const std::string& name);

    std::map<std::string, std::shared_ptr<File>> files_;
    std::map<std::string, Committed> committed_;  // every name seen since the last commit
    Handle handles_[HANDLE_COUNT];
    size_t space_limit_ = CAPACITY;  // the most the files may hold in all
    std::vector<Access> accesses_;
};
