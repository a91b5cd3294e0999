// The repair itself killed: a run of each fixture is killed before a call
// that leaves a journal beside a kit file, and then the next start, which
// puts that file back, is killed before each of its own calls in turn.
// The start after that must leave the kit exactly as an uninterrupted
// repair does: the same files, and the same names beside them.
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit_files.h"
#include "kit_runs.h"

namespace {

using namespace kit_runs;

bool journal_left(const Scratch& scratch) {
    for (const fs::path& dir : {scratch.drive(), scratch.data()}) {
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name.size() > 8 && name.compare(name.size() - 8, 8, "+journal") == 0) return true;
        }
    }
    return false;
}

// The kit's files and the other names there.
std::string whole_state(const Scratch& scratch) {
    const State state = scratch.state();
    std::ostringstream out;
    for (int f = 0; f < 3; ++f) out << kFileNames[f] << ": " << describe(state.*kFiles[f]) << "; ";
    for (const std::string& name : scratch.strangers()) out << name << " ";
    return out.str();
}

struct Figures {
    int journals = 0;  // kills of the run that left a journal
    int repairs_killed = 0;
    std::vector<std::string> broken;
};

Figures kill_every_repair(const Fixture& f) {
    const RecordedFixture fixture = record_fixture("repair-kill", f);
    EXPECT_FALSE(fixture.clean.calls.empty()) << "no host file calls were traced";
    Figures figures;
    std::mutex lock;
    on_every_call(fixture, [&](const fs::path& dir, size_t call) {
        const std::string at = "BREVANDOR_FAULT_AT=" + std::to_string(call + 1);
        // The same kill again gives the same files, with their identities.
        auto killed_kit = [&]() {
            Scratch scratch(dir, f.kit);
            scratch.termset(f.keys, {at, "BREVANDOR_FAULT_CRASH=1"});
            scratch.wait_for_the_dead_runs_locks();
            return scratch;
        };
        const Scratch first = killed_kit();
        if (!journal_left(first)) return;
        const fs::path trace = dir.string() + "-trace";
        first.next_start({"BREVANDOR_FAULT_TRACE=" + trace.string()});
        const std::string repaired = whole_state(first);
        int calls = 0;
        std::ifstream lines(trace);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line[0] >= '0' && line[0] <= '9') calls = std::stoi(line);
        }
        std::ostringstream problems;
        for (int call = 1; call <= calls; ++call) {
            const Scratch scratch = killed_kit();
            scratch.next_start({"BREVANDOR_FAULT_AT=" + std::to_string(call), "BREVANDOR_FAULT_CRASH=1"});
            scratch.next_start();
            const std::string now = whole_state(scratch);
            if (now != repaired) problems << "repair killed at its call " << call << ": " << now << "; ";
        }
        std::lock_guard<std::mutex> hold(lock);
        ++figures.journals;
        figures.repairs_killed += calls;
        if (!problems.str().empty()) {
            figures.broken.push_back("run killed at call " + std::to_string(call + 1) + ", then " +
                                     problems.str() + "an uninterrupted repair leaves " + repaired);
        }
    });
    fs::remove_all(fixture.base);
    std::printf("%s: %d kills of the run left a journal; %d repairs killed; %zu broken\n", f.name,
                figures.journals, figures.repairs_killed, figures.broken.size());
    return figures;
}

class RepairKilled : public ::testing::TestWithParam<Fixture (*)()> {};

TEST_P(RepairKilled, TheNextStartEndsIt) {
    const Figures figures = kill_every_repair(GetParam()());
    EXPECT_GT(figures.repairs_killed, 0) << "no repair was killed";
    for (size_t i = 0; i < figures.broken.size() && i < 20; ++i) ADD_FAILURE() << figures.broken[i];
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RepairKilled, ::testing::Values(&incomplete_config_sys, &two_selections),
                         [](const auto& info) {
                             return std::string(info.index == 0 ? "IncompleteConfigSys" : "TwoSelections");
                         });

}  // namespace
