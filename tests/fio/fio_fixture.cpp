/*
 * Gives a test an empty scratch directory as its working directory, so a plain name means the same
 * file to fio and to the host file helpers. SetUp resets the file table there. TearDown closes
 * what is still open before it leaves and removes the directory.
 */
#include "fio_fixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/scratch.h"

#include "fio/fio_initialised.h"
#include "fio/fio_slots.h"
#include "platform/drive/host_dos.h"

Name::Name(const std::string& text) {
    std::memset(this->text, 0, sizeof this->text);
    // Copies at most 255 characters, so the zeroed last byte still ends an overlong name.
    std::strncpy(this->text, text.c_str(), sizeof this->text - 1);
}

void FioTest::SetUp() {
    saved_cwd_ = std::filesystem::current_path().string();
    directory = make_scratch_directory("fio_test_");
    ASSERT_FALSE(directory.empty());
    std::filesystem::current_path(directory);
    set_environment("BREVANDOR_DRIVE", nullptr);
    set_environment("BREVANDOR_PRINTER", nullptr);
    // Set by hand because fio_init is called directly; while it is false, fio sets up the table
    // itself.
    fio_initialised = true;
    fio_init();
}

void FioTest::TearDown() {
    for (int handle = 0; handle < FIO_SLOT_COUNT; ++handle) {
        if ((fio_slots[handle].flags & FIO_SLOT_FREE) == 0) fio(FIO_CLOSE, handle);
    }
    // Also closes DOS handles that a test opened below fio, which the slot loop cannot see.
    host_dos_close_all();
    std::filesystem::current_path(saved_cwd_);
    std::filesystem::remove_all(directory);
}

void FioTest::write_host_file(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

std::string FioTest::read_host_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool FioTest::host_file_exists(const std::string& name) { return std::filesystem::exists(name); }

FioHandle FioTest::open(const std::string& name, int mode) {
    Name text(name);
    // Starts at -1, so a failed open cannot pass for slot 0.
    FioHandle handle = -1;
    EXPECT_EQ(fio(FIO_OPEN, text.text, mode, &handle), 0) << name;
    return handle;
}

FioHandle FioTest::create(const std::string& name) {
    Name text(name);
    FioHandle handle = -1;
    EXPECT_EQ(fio(FIO_CREATE, text.text, 1, &handle), 0) << name;
    return handle;
}
