// \CONFIG.SYS past 2 GB, up to the largest DOS file (4 GB - 1): positions
// from 2 GB on are positions, never negative ones. A file with the lines it
// needs is read to its end and left as it is; one without them is extended
// where its text ends, with an exact backup, or, where the addition would
// not fit in a DOS file, left as it is with the failure reported. The files
// are sparse: holes of zeros between a few lines.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "kit_files.h"
#include "kit_run.h"

namespace kit {
namespace {

// A sparse file of size bytes with head at its start and tail at its end.
void make_sparse(const std::string& path, int64_t size, const std::string& head, const std::string& tail) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), size - static_cast<int64_t>(tail.size())),
              static_cast<ssize_t>(tail.size()));
    ::close(fd);
}

int64_t size_of(const std::string& path) {
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

std::string bytes_at(const std::string& path, int64_t at, size_t count) {
    std::string bytes(count, '\0');
    const int fd = ::open(path.c_str(), O_RDONLY);
    const ssize_t got = fd < 0 ? -1 : ::pread(fd, bytes.data(), count, at);
    if (fd >= 0) ::close(fd);
    bytes.resize(got < 0 ? 0 : static_cast<size_t>(got));
    return bytes;
}

// Whether two files hold the same bytes, compared a large block at a time.
bool same_files(const std::string& a, const std::string& b, int64_t length) {
    const int fa = ::open(a.c_str(), O_RDONLY);
    const int fb = ::open(b.c_str(), O_RDONLY);
    bool same = fa >= 0 && fb >= 0;
    std::string x(1 << 20, '\0');
    std::string y(1 << 20, '\0');
    for (int64_t at = 0; same && at < length; at += static_cast<int64_t>(x.size())) {
        const auto wanted = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(x.size()), length - at));
        const ssize_t got_a = ::pread(fa, x.data(), wanted, at);
        const ssize_t got_b = ::pread(fb, y.data(), wanted, at);
        same = got_a == got_b && got_a > 0 && x.compare(0, static_cast<size_t>(got_a), y, 0, static_cast<size_t>(got_b)) == 0;
    }
    if (fa >= 0) ::close(fa);
    if (fb >= 0) ::close(fb);
    return same;
}

// Reading 4 GB takes a while, the sanitizer build's runs longer.
const RunTweaks kLongRun = {false, false, 0, 100000};

const std::string kNeeded = "DEVICE=ANSI.SYS\r\nFILES=30\r\n";
const std::string kLastLine = "\r\nBUFFERS=10\r\n";

struct SizeCase {
    const char* name;
    int64_t size;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class LargeConfigSys : public ::testing::TestWithParam<SizeCase> {};

TEST_P(LargeConfigSys, IsReadToItsEndAndLeftWhole) {
    Kit kit;
    kit.put("CONFIGUR.DAT", configuration(zero_record()));
    const std::string path = kit.root_path("CONFIG.SYS");
    make_sparse(path, GetParam().size, kNeeded, kLastLine);
    const RunResult result = kit.run(Build::pc, "Q\r", kLongRun);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_NE(result.output.find("\\CONFIG.SYS checks ok!"), std::string::npos);
    EXPECT_EQ(size_of(path), GetParam().size);
    EXPECT_EQ(bytes_at(path, 0, kNeeded.size()), kNeeded);
    EXPECT_EQ(bytes_at(path, GetParam().size - static_cast<int64_t>(kLastLine.size()), kLastLine.size()), kLastLine);
    EXPECT_FALSE(kit.has_root("CONFIG.OLD"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargeConfigSys,
                         ::testing::Values(SizeCase{"TwoGbLessOne", (int64_t{1} << 31) - 1},
                                           SizeCase{"TwoGb", int64_t{1} << 31},
                                           SizeCase{"FourGbLessTwo", (int64_t{1} << 32) - 2},
                                           SizeCase{"FourGbLessOne", (int64_t{1} << 32) - 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Past 2 GB the addition goes where the text ends, and the backup holds the
// text exactly.
TEST(LargeConfigSysExtension, GoesWhereTheTextEnds) {
    Kit kit;
    kit.put("CONFIGUR.DAT", configuration(zero_record()));
    const std::string path = kit.root_path("CONFIG.SYS");
    const int64_t size = (int64_t{1} << 31) + 14;
    make_sparse(path, size, "BREAK=ON\r\n", kLastLine);
    const RunResult result = kit.run(Build::pc, "bQ\r", kLongRun);
    EXPECT_EQ(result.exit_status, 1);
    const std::string addition = "DEVICE=ANSI.SYS\r\nFILES=25\r\n\x1a";
    EXPECT_EQ(size_of(path), size + static_cast<int64_t>(addition.size()));
    EXPECT_EQ(bytes_at(path, 0, 10), "BREAK=ON\r\n");
    EXPECT_EQ(bytes_at(path, size - static_cast<int64_t>(kLastLine.size()), kLastLine.size() + addition.size()),
              kLastLine + addition);
    const std::string backup = kit.root_path("CONFIG.OLD");
    ASSERT_EQ(size_of(backup), size + 1);
    EXPECT_EQ(bytes_at(backup, size, 1), "\x1a");
    EXPECT_TRUE(same_files(path, backup, size));
}

// Where the addition would make the file 4 GB or more, it is not made: the
// file stays as it was, and the failure is reported.
TEST(LargeConfigSysExtension, ThatWouldPassTheLargestDosFileLeavesItWhole) {
    Kit kit;
    kit.put("CONFIGUR.DAT", configuration(zero_record()));
    const std::string path = kit.root_path("CONFIG.SYS");
    const int64_t size = (int64_t{1} << 32) - 2;
    make_sparse(path, size, "BREAK=ON\r\n", kLastLine);
    const RunResult result = kit.run(Build::pc, "b\r\r", kLongRun);
    EXPECT_NE(result.exit_status, 0);
    EXPECT_NE(result.exit_status, 1);
    EXPECT_EQ(size_of(path), size);
    EXPECT_EQ(bytes_at(path, size - static_cast<int64_t>(kLastLine.size()), kLastLine.size()), kLastLine);
}

}  // namespace
}  // namespace kit
