// DOS file requests made straight to the host's services, for the tests of
// the host file layer. Each answers the DOS error as a negative number.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/system/file_calls.h"

namespace dos {

// Open (access 0, 1 or 2) or create (attributes): the handle, or -error.
int open(const std::string& name, uint8_t access = 2);
int create(const std::string& name, uint16_t attributes = 0);
// The bytes written, or -error.
int write(int handle, const std::string& bytes);
// The bytes read (fewer at the end of the file); error set on failure.
std::string read(int handle, uint16_t count, int* error = nullptr);
// The new position, or -error.
long seek(int handle, int32_t offset, uint8_t origin = 0);
// 0, or the DOS error.
int close(int handle);
int remove(const std::string& name);
// Any request, by its function number, AL and BX: 0 or the DOS error.
int call(uint8_t function, uint8_t al, uint16_t bx);

// Runs the change in a child that then dies without a commit or any
// clean-up, as a killed program does.
void change_and_die(const std::function<void()>& change);
// What the next start of a program finds: a fresh host that opens the file.
void next_start_opens(const std::string& name);

}  // namespace dos

// Replaces entries of the host's file-call table for the life of the object.
class FileCallsScope {
public:
    FileCallsScope() = default;
    ~FileCallsScope() { host_file_calls = host_system_file_calls; }
    FileCallsScope(const FileCallsScope&) = delete;
    FileCallsScope& operator=(const FileCallsScope&) = delete;
};
