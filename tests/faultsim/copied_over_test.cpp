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
void copy_over_in_place(const fs::path& path) {
    std::FILE* file = std::fopen(path.c_str(), fs::exists(path) ? "r+b" : "wb");
    ASSERT_NE(file, nullptr) << path;
    ASSERT_EQ(ftruncate(fileno(file), 0), 0);
    ASSERT_EQ(std::fwrite(kOperators.data(), 1, kOperators.size(), file), kOperators.size());
    ASSERT_EQ(std::fclose(file), 0);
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
