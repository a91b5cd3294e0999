// Writing a file whole or not at all on Windows: the bytes go to a new
// file beside the target, are committed to the disk and moved over it in
// one step, written through.
#include "termcat/output_file.h"

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "termcat/diagnostics.h"

namespace termcat {

namespace {

// Falls back to the number when the system has no text for the code: FormatMessageA then returns 0
// and message stays empty. Code 5 gives "Access is denied" on an English system, its full stop and
// line end stripped.
std::string system_message(DWORD error) {
    char text[256];
    // Without IGNORE_INSERTS, a system text holding %1 would call for arguments that are not
    // passed here.
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        error, 0, text, sizeof text, nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
        message.pop_back();
    }
    return message.empty() ? "error " + std::to_string(error) : message;
}

bool write_standard_output(const std::vector<unsigned char>& bytes) {
    if (_isatty(_fileno(stdout)) != 0) {
        diagnose("standard output", "a terminal: a catalog is binary, and its bytes would drive the terminal; write it with -o FILE, or through a pipe");
        return false;
    }
    // Must come before the first write: in text mode each 0x0A byte would go out as CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
    // fwrite may only fill the buffer, so a failed write can first show at fflush.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
        diagnose("standard output", "cannot write");
        return false;
    }
    return true;
}

// What is wrong with replacing the target, or nothing.
std::string refusal(DWORD attributes) {
    // A target that does not exist yet ends up here too, and is no obstacle.
    if (attributes == INVALID_FILE_ATTRIBUTES) return "";
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return "a directory, not a regular file: give a file name, or - for standard output";
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return "read-only: not replaced";
    return "";
}

}  // namespace

bool write_file_whole(const std::string& path, const std::vector<unsigned char>& bytes) {
    if (path == "-") return write_standard_output(bytes);
    const std::string refused = refusal(GetFileAttributesA(path.c_str()));
    if (!refused.empty()) {
        diagnose(path, refused);
        return false;
    }
    const std::string temporary = path + ".new";
    // CREATE_NEW fails if the name is taken, so an existing .new file is neither overwritten nor
    // deleted.
    const HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        diagnose(temporary, system_message(GetLastError()));
        return false;
    }
    DWORD written = 0;
    // The flush comes before the move, so that the target's name never passes to bytes not yet
    // committed.
    const bool complete = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                          written == bytes.size() && FlushFileBuffers(file);
    // Taken before CloseHandle, which may change the last error.
    const DWORD error = GetLastError();
    // Opened without sharing, the file could not be moved while this handle is open.
    CloseHandle(file);
    if (!complete ||
        !MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // Read before DeleteFileA can replace the move's error.
        const DWORD failure = complete ? GetLastError() : error;
        DeleteFileA(temporary.c_str());
        diagnose(path, system_message(failure));
        return false;
    }
    return true;
}

}  // namespace termcat
