// The DOS file services over the Win32 table of file calls, in a scratch
// directory: DOS's errors for what Windows (and wine) answer in their own
// way, and every byte through unchanged.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include <windows.h>

#include "dos_requests.h"
#include "platform/drive/host_dos.h"
#include "platform/system/file_calls.h"

namespace {

class Win32Files : public ::testing::Test {
protected:
    // Each test gets a directory of its own, named by the process and a counter, so tests and
    // parallel runs do not meet. GetTempPathA ends its path with a backslash, so the name follows
    // directly.
    void SetUp() override {
        char base[MAX_PATH];
        ASSERT_NE(GetTempPathA(sizeof base, base), 0u);
        static int made = 0;
        dir_ = std::string(base) + "brevandor-" + std::to_string(GetCurrentProcessId()) + "-" +
               std::to_string(++made);
        ASSERT_TRUE(CreateDirectoryA(dir_.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        // _putenv_s changes the C runtime's environment, where getenv looks;
        // SetEnvironmentVariable would not reach it.
        ASSERT_EQ(_putenv_s("BREVANDOR_DRIVE", dir_.c_str()), 0);
    }
    void TearDown() override {
        // The handles must go first, because an open file can keep its name and so keep the
        // directory from being removed.
        host_dos_close_all();
        WIN32_FIND_DATAA entry;
        const HANDLE search = FindFirstFileA((dir_ + "\\*").c_str(), &entry);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::string path = dir_ + "\\" + entry.cFileName;
                // DeleteFileA refuses a file with the read-only attribute, which one of the tests
                // leaves behind. For the entries "." and ".." the delete merely fails.
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            } while (FindNextFileA(search, &entry));
            // An open search keeps the directory in use, so it ends before the removal.
            FindClose(search);
        }
        RemoveDirectoryA(dir_.c_str());
    }
    std::string host(const std::string& name) const { return dir_ + "\\" + name; }
    // Writes through Win32 itself, so a test's starting point does not depend on the services it
    // checks. The file is closed on return and can be opened in any mode. A failed ASSERT here
    // leaves only this function, not the test.
    void put(const std::string& name, const std::string& bytes) const {
        const HANDLE file = CreateFileA(host(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }
    bool exists(const std::string& name) const {
        return GetFileAttributesA(host(name).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    std::string dir_;
};

TEST_F(Win32Files, EveryByteGoesThroughUnchanged) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    // What a text mode would change: a line feed would gain a carriage return, and 0x1A would end
    // the reading before "after". The literal is in two pieces because the 'a' and 'f' of "after"
    // are hex digits and would join the escape.
    bytes += "\r\n\n\x1a" "after";
    const int handle = dos::create("\\BYTES.DAT");
    // DOS keeps handles 0 to 4 for its standard devices, so a file's handle is 5 or more.
    ASSERT_GT(handle, 4);
    EXPECT_EQ(dos::write(handle, bytes), static_cast<int>(bytes.size()));
    EXPECT_EQ(dos::close(handle), 0);
    const int again = dos::open("\\BYTES.DAT", 0);
    ASSERT_GT(again, 4);
    // The 265 bytes are asked for with room to spare, so extra bytes at the end would show as
    // well.
    EXPECT_EQ(dos::read(again, 1024), bytes);
    EXPECT_EQ(dos::close(again), 0);
}

TEST_F(Win32Files, NamesAreMatchedWithoutCase) {
    put("Mixed.Dat", "abc");
    const int handle = dos::open("\\MIXED.DAT", 0);
    ASSERT_GT(handle, 4);
    EXPECT_EQ(dos::read(handle, 10), "abc");
}

struct RefusalCase {
    const char* name;
    const char* path;
    // DOS's code as a positive number. open and create return it negated, since their positive
    // results are handles; remove returns it as it is.
    int error;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

// A string of the whole program's lifetime, because the case below keeps only a pointer to its
// text. Its 301 characters are more than MAX_PATH, 260.
const std::string LONG_NAME = "\\" + std::string(300, 'N');

class Win32Refusals : public Win32Files, public ::testing::WithParamInterface<RefusalCase> {};

// Opening, creating and deleting: each gives DOS's error, and nothing is made.
TEST_P(Win32Refusals, GiveDosErrors) {
    const RefusalCase& c = GetParam();
    EXPECT_EQ(dos::open(c.path, 2), -c.error) << "open";
    // A missing file is an error only for opening: create would make it, so that case stops here.
    if (c.error != 2) {
        EXPECT_EQ(dos::create(c.path), -c.error) << "create";
        EXPECT_EQ(dos::remove(c.path), c.error) << "delete";
    }
}

// 2 is file not found, 3 path not found and 5 access denied. The device names come in upper and
// lower case, with and without an extension or backslash, since Windows takes such forms for the
// device too.
INSTANTIATE_TEST_SUITE_P(
    Names, Win32Refusals,
    ::testing::Values(RefusalCase{"MissingFile", "\\NOFILE.DAT", 2},
                      RefusalCase{"MissingDirectory", "\\NODIR\\FILE.DAT", 3},
                      RefusalCase{"NameTooLong", LONG_NAME.c_str(), 3},
                      RefusalCase{"Nul", "\\NUL", 5}, RefusalCase{"NulWithExtension", "\\nul.dat", 5},
                      RefusalCase{"Con", "CON", 5}, RefusalCase{"Aux", "\\AUX.TXT", 5},
                      RefusalCase{"Prn", "\\prn", 5}, RefusalCase{"Com1", "\\COM1.DAT", 5},
                      RefusalCase{"Lpt9", "\\LPT9", 5}),
    [](const auto& info) { return std::string(info.param.name); });

// The read-only attribute holds for every user: no read/write open, no
// delete, and reading still works.
TEST_F(Win32Files, ReadOnlyFilesStayAsTheyAre) {
    put("LOCKED.DAT", "kept");
    ASSERT_TRUE(SetFileAttributesA(host("LOCKED.DAT").c_str(), FILE_ATTRIBUTE_READONLY));
    // Mode 2 is read and write, 1 write only and 0 read only. create must refuse as well, as it
    // would empty the file; the text read back at the end shows that it did not.
    EXPECT_EQ(dos::open("\\LOCKED.DAT", 2), -5);
    EXPECT_EQ(dos::open("\\LOCKED.DAT", 1), -5);
    EXPECT_EQ(dos::create("\\LOCKED.DAT"), -5);
    EXPECT_EQ(dos::remove("\\LOCKED.DAT"), 5);
    const int handle = dos::open("\\LOCKED.DAT", 0);
    ASSERT_GT(handle, 4);
    EXPECT_EQ(dos::read(handle, 10), "kept");
    EXPECT_TRUE(exists("LOCKED.DAT"));
}

TEST_F(Win32Files, ADirectoryIsNoFile) {
    ASSERT_TRUE(CreateDirectoryA(host("SUB").c_str(), nullptr));
    EXPECT_EQ(dos::open("\\SUB", 0), -5);
    EXPECT_EQ(dos::create("\\SUB"), -5);
    // Removed here because TearDown deletes files only, and a subdirectory left behind would keep
    // the scratch directory in place.
    RemoveDirectoryA(host("SUB").c_str());
}

TEST_F(Win32Files, DeleteRemovesTheFile) {
    put("GONE.DAT", "x");
    EXPECT_EQ(dos::remove("\\gone.dat"), 0);
    EXPECT_FALSE(exists("GONE.DAT"));
}

// The names in the directory, between blanks.
std::string names_in(const std::string& dir) {
    std::string names;
    WIN32_FIND_DATAA entry;
    const HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &entry);
    // "?" cannot be mistaken for an empty directory, which gives an empty string.
    if (search == INVALID_HANDLE_VALUE) return "?";
    do {
        if (entry.cFileName[0] != '.') names += (names.empty() ? "" : " ") + std::string(entry.cFileName);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return names;
}

// A file deleted while open loses its name at once, as on POSIX: a new
// file may take it, and a power cut cannot bring the old one back.
TEST_F(Win32Files, DeletingAnOpenFileFreesItsNameAtOnce) {
    put("HELD.DAT", "held");
    const std::string path = dir_ + "/HELD.DAT";
    // These calls go to the table of file calls directly with a host path, not through the DOS
    // services.
    const int held = host_file_calls.open(path.c_str(), HOST_OPEN_READ_WRITE, 0666);
    ASSERT_GE(held, 0);
    EXPECT_EQ(host_file_calls.unlink(path.c_str()), 0);
    EXPECT_FALSE(exists("HELD.DAT"));
    char bytes[8] = {};
    EXPECT_EQ(host_file_calls.pread(held, bytes, sizeof bytes, 0), 4) << "the held file stays readable";
    // The exclusive flag makes the open fail if the name is still taken, so success shows that it
    // is free while the old file is still held.
    const int again = host_file_calls.open(path.c_str(), HOST_OPEN_WRITE | HOST_OPEN_CREATE | HOST_OPEN_EXCLUSIVE, 0666);
    EXPECT_GE(again, 0) << "the name is free for a new file";
    EXPECT_EQ(host_file_calls.close(again), 0);
    // The old file's last handle closes here, after which nothing of it may remain in the
    // directory.
    EXPECT_EQ(host_file_calls.close(held), 0);
    EXPECT_EQ(names_in(dir_), "HELD.DAT") << "only the new file is left";
}

// POSIX replaces a file that is open; so does the layer on Windows, which
// alone would refuse: a rollback puts the original back over the new file
// it still holds.
TEST_F(Win32Files, RenameReplacesAFileThatIsOpen) {
    put("NEW.DAT", "new bytes");
    put("OLD.DAT", "old bytes");
    const std::string target = dir_ + "/OLD.DAT";
    const int held = host_file_calls.open(target.c_str(), HOST_OPEN_READ_WRITE, 0666);
    ASSERT_GE(held, 0);
    EXPECT_EQ(host_file_calls.rename((dir_ + "/NEW.DAT").c_str(), target.c_str()), 0);
    char bytes[16] = {};
    // The handle belongs to the old file and not to the name, so it still gives the 9 old bytes.
    // The buffer starts as zeros and is longer than that, which ends the text for the comparison
    // below.
    EXPECT_EQ(host_file_calls.pread(held, bytes, sizeof bytes, 0), 9) << "the held file stays readable";
    EXPECT_STREQ(bytes, "old bytes");
    EXPECT_EQ(host_file_calls.close(held), 0);
    // Opened anew by name, the file is the one moved there.
    const int handle = dos::open("\\OLD.DAT", 0);
    ASSERT_GT(handle, 4);
    EXPECT_EQ(dos::read(handle, 20), "new bytes");
    EXPECT_FALSE(exists("NEW.DAT"));
    EXPECT_EQ(names_in(dir_), "OLD.DAT") << "nothing is left beside it once the old file is closed";
}

}  // namespace
