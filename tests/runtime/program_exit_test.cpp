/*
 * Checks that program_exit ends the process with the low eight bits of its status, so 257 becomes
 * 1 and -1 becomes 255.
 */
#include <gtest/gtest.h>

#include "runtime/program.h"

namespace {

TEST(ProgramExit, StatusIsTheLowEightBits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        int status;
        int exit_code;
    } cases[] = {{256, 0}, {257, 1}, {2, 2}, {15, 15}, {-1, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EXIT(program_exit(c.status), ::testing::ExitedWithCode(c.exit_code), "");
    }
}

}  // namespace
