// Runs termset's logic in the test process: keys from a script, console
// bytes captured, the end of the program turned into an exception, the data
// files in a fresh directory that is also the drive root, and DOS requests
// passed to the real host unless a planted fault answers them.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "platform/dos_request.h"

// Thrown where the program would end.
struct ProgramEnded {
    int status;
};

// One planted DOS failure: requests of the DOS function on the named file
// (on its handle, or naming it for an open, create or delete) fail with
// dos_error, from the (skip + 1)-th such request on; with armed_by_close_of
// set, only once that file has been written and closed. A dos_error of 0
// makes a write short by one byte instead (a full disk).
struct DosFault {
    uint8_t function = 0;
    std::string file;
    std::string armed_by_close_of;
    int skip = 0;
    int dos_error = 0;
};

class ScriptedHost : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void keys(const std::string& script);
    // With armed_by_open_of, the fault holds only once that file has been
    // opened or created.
    void plant(const DosFault& fault, const std::string& armed_by_open_of = "");
    void clear_fault();
    const std::string& console() const;

    std::string path(const std::string& name) const { return directory_ + "/" + name; }
    void write_file(const std::string& name, const std::string& bytes) const;
    std::string read_file(const std::string& name) const;
    bool file_exists(const std::string& name) const;

private:
    std::string directory_;
    std::string previous_directory_;
};
