// A run killed at every call in turn, and then the operator copies a file
// of their own over each kit file that the run was changing or making, one
// with a journal or a part beside it (in place: the same file, cut and
// written again, as cp does; or a new file where none was). The next start
// must leave every such file as the operator wrote it.
#include <cstdio>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit_files.h"
#include "kit_runs.h"

namespace {

using namespace kit_runs;

const std::string kOperators = "REM The operator's own copy, put here after the run was killed\r\n";

// The kit's files that the killed run left a journal beside (a change of
// the file), or a part (the file being made).
std::vector<fs::path> left_beside(const Scratch& scratch) {
    std::vector<fs::path> files;
    for (const fs::path& path : {scratch.drive() / "CONFIG.SYS", scratch.drive() / "CONFIG.OLD",
                                 scratch.data() / "CONFIGUR.DAT"}) {
        const bool changed = fs::exists(path.string() + "+journal") && fs::is_regular_file(path);
        if (changed || fs::exists(path.string() + "+part")) files.push_back(path);
    }
    return files;
}

// Over the file in place: its identity stays, its bytes and length change.
// Where there is none, cp makes it.
void copy_over_in_place(const fs::path& path, const std::string& bytes = kOperators) {
    std::FILE* file = std::fopen(path.c_str(), fs::exists(path) ? "r+b" : "wb");
    ASSERT_NE(file, nullptr) << path;
    ASSERT_EQ(ftruncate(fileno(file), 0), 0);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    ASSERT_EQ(std::fclose(file), 0);
}

// The operator's bytes, of that length.
std::string operators_of_length(size_t length) {
    std::string bytes;
    while (bytes.size() < length) bytes += "DEVICE=ANSI.SYS\r\nFILES=25\r\n";
    return bytes.substr(0, length);
}

struct Figures {
    int kills = 0;
    int copied = 0;  // files copied over beside a journal or a part
    std::vector<std::string> broken;
};

Figures copy_over_after_every_kill(const Fixture& f) {
    const RecordedFixture fixture = record_fixture("copied-over", f);
    const Recording& clean = fixture.clean;
    EXPECT_FALSE(clean.calls.empty()) << "no host file calls were traced";
    Figures figures;
    std::mutex lock;
    on_every_call(fixture, [&](const fs::path& scratch_dir, size_t call) {
        Scratch scratch(scratch_dir, f.kit);
        const Run killed = scratch.termset(f.keys, {"BREVANDOR_FAULT_AT=" + std::to_string(call + 1),
                                                    "BREVANDOR_FAULT_CRASH=1"});
        std::ostringstream problems;
        if (killed.timed_out) problems << "did not end; ";
        scratch.wait_for_the_dead_runs_locks();
        const std::vector<fs::path> copied = left_beside(scratch);
        for (const fs::path& path : copied) copy_over_in_place(path);
        scratch.next_start();
        for (const fs::path& path : copied) {
            const std::optional<std::string> now = read_if_there(path);
            if (now != kOperators) {
                problems << path.filename().string() << " is " << describe(now) << ", not the operator's copy; ";
            }
        }
        std::lock_guard<std::mutex> hold(lock);
        ++figures.kills;
        figures.copied += static_cast<int>(copied.size());
        if (!problems.str().empty()) {
            figures.broken.push_back("killed at call " + std::to_string(call + 1) + " (" + clean.calls[call].name +
                                     " " + clean.calls[call].detail + "): " + problems.str());
        }
    });
    fs::remove_all(fixture.base);
    std::printf("%s: %d kills, %d files copied over beside a journal or a part a kill left; %zu broken\n", f.name, figures.kills,
                figures.copied, figures.broken.size());
    return figures;
}

// A run killed while it extends \CONFIG.SYS, then the operator's copy of
// every length from 0 to one past the extended length put over it in
// place: the copy is the operator's, whatever its length, and stays.
// Over the fixture's \CONFIG.SYS, whose addition goes over its ^Z and the
// bytes after it, and over one without a ^Z, whose addition lies wholly
// past its old end.
class CopiedOverAtEveryLength : public ::testing::TestWithParam<const char*> {};

TEST_P(CopiedOverAtEveryLength, KeepsTheOperatorsCopy) {
    Fixture f = incomplete_config_sys();
    if (GetParam()[0] != '\0') f.kit.drive["CONFIG.SYS"] = GetParam();
    const RecordedFixture fixture = record_fixture("copied-over-lengths", f);
    const Recording& clean = fixture.clean;
    const size_t extended = clean.states.back().config_sys ? clean.states.back().config_sys->size() : 0;
    ASSERT_GT(extended, 0u);
    Figures figures;
    std::mutex lock;
    on_every_call(fixture, [&](const fs::path& scratch_dir, size_t call) {
        std::ostringstream problems;
        int copied = 0;
        for (size_t length = 0; length <= extended + 1; ++length) {
            const fs::path dir = scratch_dir / std::to_string(length);
            Scratch scratch(dir, f.kit);
            (void)scratch.termset(f.keys, {"BREVANDOR_FAULT_AT=" + std::to_string(call + 1), "BREVANDOR_FAULT_CRASH=1"});
            scratch.wait_for_the_dead_runs_locks();
            const fs::path path = scratch.drive() / "CONFIG.SYS";
            if (!fs::exists(path.string() + "+journal")) break;  // no journal at this kill: nothing to copy over
            const std::string mine = operators_of_length(length);
            copy_over_in_place(path, mine);
            ++copied;
            scratch.next_start();
            const std::optional<std::string> now = read_if_there(path);
            if (now != mine) problems << "a copy of " << length << " bytes is " << describe(now) << "; ";
            fs::remove_all(dir);
        }
        std::lock_guard<std::mutex> hold(lock);
        ++figures.kills;
        figures.copied += copied;
        if (!problems.str().empty()) {
            figures.broken.push_back("killed at call " + std::to_string(call + 1) + ": " + problems.str());
        }
    });
    fs::remove_all(fixture.base);
    std::printf("%s: %d kills, %d copies of 0 to %zu bytes over a \\CONFIG.SYS with a journal; "
                "%zu broken\n",
                GetParam()[0] != '\0' ? "buffers-only-config-sys" : "incomplete-config-sys", figures.kills,
                figures.copied, extended + 1, figures.broken.size());
    EXPECT_GT(figures.copied, 0) << "no kill left a journal beside \\CONFIG.SYS";
    for (size_t i = 0; i < figures.broken.size() && i < 20; ++i) ADD_FAILURE() << figures.broken[i];
}

INSTANTIATE_TEST_SUITE_P(ConfigSys, CopiedOverAtEveryLength, ::testing::Values("", "BUFFERS=10\r\n"),
                         [](const auto& info) {
                             return std::string(info.index == 0 ? "AdditionOverItsEnd" : "AdditionPastItsEnd");
                         });

const char* const kFixtureNames[] = {"EmptyDrive", "IncompleteConfigSys", "TwoSelections"};

class CopiedOverAfterAKill : public ::testing::TestWithParam<Fixture (*)()> {};

TEST_P(CopiedOverAfterAKill, KeepsTheOperatorsCopy) {
    const Figures figures = copy_over_after_every_kill(GetParam()());
    EXPECT_GT(figures.copied, 0) << "no kill left a journal or a part beside a file";
    for (size_t i = 0; i < figures.broken.size() && i < 20; ++i) ADD_FAILURE() << figures.broken[i];
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CopiedOverAfterAKill,
                         ::testing::Values(&empty_drive, &incomplete_config_sys, &two_selections),
                         [](const auto& info) { return std::string(kFixtureNames[info.index]); });

}  // namespace
