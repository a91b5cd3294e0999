// One DOS service request: the registers that an INT 21h call loads and
// returns, as the record file service fills them.
#pragma once

#include <cstdint>

struct DosRequest {
    uint16_t ax;
    uint16_t bx;
    uint16_t cx;
    uint16_t dx;
    uint16_t es;
    // DS:DX names a buffer or a file name on DOS. A 16-bit DX cannot address
    // host memory, so the address travels in a field of its own; DX keeps its
    // DOS meaning for the requests that use it as a number (move pointer).
    void* data;
};

// DOS function numbers (AH) that the host answers.
enum : uint8_t {
    DOS_CREATE = 0x3C,
    DOS_OPEN = 0x3D,
    DOS_CLOSE = 0x3E,
    DOS_READ = 0x3F,
    DOS_WRITE = 0x40,
    DOS_DELETE = 0x41,
    DOS_SEEK = 0x42,
};

// The standard DOS handle of the printer device.
constexpr uint16_t DOS_PRINTER_HANDLE = 4;

// Attribute bits of a create request (CX).
constexpr uint16_t DOS_ATTRIBUTE_READ_ONLY = 0x01;
constexpr uint16_t DOS_ATTRIBUTE_VOLUME = 0x08;
constexpr uint16_t DOS_ATTRIBUTE_DIRECTORY = 0x10;

// Access codes of an open request (the low bits of AL).
constexpr uint8_t DOS_ACCESS_READ = 0;
constexpr uint8_t DOS_ACCESS_WRITE = 1;
constexpr uint8_t DOS_ACCESS_READ_WRITE = 2;
