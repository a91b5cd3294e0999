// A fresh file table in an empty temporary working directory, with the
// drive and printer variables unset. Every file left open is closed after
// the test.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "fio/fio.h"

class FioTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static void write_host_file(const std::string& name, const std::string& bytes);
    static std::string read_host_file(const std::string& name);
    static bool host_file_exists(const std::string& name);

    // FIO_OPEN or FIO_CREATE (mode 1) of a name; the handle, checked.
    static FioHandle open(const std::string& name, int mode = 0);
    static FioHandle create(const std::string& name);

    std::string directory;

private:
    std::string saved_cwd_;
};

// A modifiable name text, as fio upper-cases names in place.
struct Name {
    explicit Name(const std::string& text);
    char text[256];
    operator char*() { return text; }
};
