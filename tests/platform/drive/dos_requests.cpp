/*
 * Builds each DOS request as a register block and passes it to host_dos_call, which answers in the
 * same block. The function number goes into the high byte of AX and AL into the low byte. Open,
 * create and delete share one path for requests that carry a name, while the others address a file
 * by its handle in BX. AX counts as a result only when the call returns 0.
 */
#include "dos_requests.h"

#include <gtest/gtest.h>

#include "platform/dos_request.h"
#include "platform/drive/host_dos.h"

namespace dos {

namespace {

DosRequest request(uint8_t function, uint8_t al = 0) {
    DosRequest r{};
    r.ax = static_cast<uint16_t>(function << 8 | al);
    return r;
}

// The const_cast is there only because the request's data pointer is not const.
int named(uint8_t function, const std::string& name, uint8_t al, uint16_t cx) {
    DosRequest r = request(function, al);
    r.cx = cx;
    r.data = const_cast<char*>(name.c_str());
    const int error = host_dos_call(r);
    return error != 0 ? -error : r.ax;
}

}  // namespace

int open(const std::string& name, uint8_t access) { return named(DOS_OPEN, name, access, 0); }

int create(const std::string& name, uint16_t attributes) { return named(DOS_CREATE, name, 0, attributes); }

int write(int handle, const std::string& bytes) {
    DosRequest r = request(DOS_WRITE);
    r.bx = static_cast<uint16_t>(handle);
    // CX holds 16 bits, so one call can carry at most 65535 bytes.
    r.cx = static_cast<uint16_t>(bytes.size());
    r.data = const_cast<char*>(bytes.data());
    const int error = host_dos_call(r);
    return error != 0 ? -error : r.ax;
}

std::string read(int handle, uint16_t count, int* error) {
    std::string bytes(count, '\0');
    DosRequest r = request(DOS_READ);
    r.bx = static_cast<uint16_t>(handle);
    r.cx = count;
    r.data = bytes.data();
    const int result = host_dos_call(r);
    if (error != nullptr) *error = result;
    // The buffer starts at the full count and is cut to what AX says arrived, or to nothing on an
    // error.
    bytes.resize(result == 0 ? r.ax : 0);
    return bytes;
}

long seek(int handle, int32_t offset, uint8_t origin) {
    DosRequest r = request(DOS_SEEK, origin);
    r.bx = static_cast<uint16_t>(handle);
    // The signed offset travels as two halves: -1 becomes FFFF in CX and FFFF in DX.
    r.cx = static_cast<uint16_t>(static_cast<uint32_t>(offset) >> 16);
    r.dx = static_cast<uint16_t>(static_cast<uint32_t>(offset));
    const int error = host_dos_call(r);
    return error != 0 ? -error : static_cast<long>(static_cast<uint32_t>(r.dx) << 16 | r.ax);
}

int close(int handle) {
    DosRequest r = request(DOS_CLOSE);
    r.bx = static_cast<uint16_t>(handle);
    return host_dos_call(r);
}

int call(uint8_t function, uint8_t al, uint16_t bx) {
    DosRequest r = request(function, al);
    r.bx = bx;
    return host_dos_call(r);
}

int remove(const std::string& name) {
    const int result = named(DOS_DELETE, name, 0, 0);
    // AX after a successful delete means nothing to the caller, so it is dropped.
    return result < 0 ? -result : 0;
}

void next_start_opens(const std::string& name) {
    host_dos_close_all();
    const int handle = open(name, 0);
    if (handle > 0) close(handle);
}

}  // namespace dos
