// The benchmark's reading of strace, valgrind and loader output, on lines
// as those tools print them.
#include <gtest/gtest.h>

#include "counts.h"

namespace {

// One line of strace output and whether it has to count as a wait.
struct WaitCase {
    const char* call;
    bool wait;
};

TEST(TraceCalls, WaitsForAKeyAreTheCallsThatMayBlockOnInput) {
    // The cases come in pairs that differ in one point: standard input against another descriptor,
    // and an endless timeout against zero. The zero is written differently by poll, pselect6 and
    // select, so each form has its own line.
    const WaitCase cases[] = {
        {R"(read(0, "Q", 1)                   = 1)", true},
        {R"(read(3, "\177ELF\2\1\1"..., 832) = 832)", false},
        {R"(poll([{fd=0, events=POLLIN}], 1, -1) = 1 ([{fd=0, revents=POLLIN}]))", true},
        {R"(poll([{fd=0, events=POLLIN}], 1, 0) = 0 (Timeout))", false},
        {R"(pselect6(1, [0], [], [], NULL, NULL) = 1 (in [0]))", true},
        {R"(pselect6(4, [3], NULL, NULL, {tv_sec=0, tv_nsec=0}, NULL) = 0 (Timeout))", false},
        {R"(select(1, [0], NULL, NULL, {tv_sec=0, tv_usec=0}) = 0 (Timeout))", false},
        {R"(write(1, "\r\n", 2)               = 2)", false},
    };
    // The call is printed on failure, as the loop alone would not show which case broke.
    for (const WaitCase& c : cases) EXPECT_EQ(is_wait_for_input(c.call), c.wait) << c.call;
}

// strace -f: pid prefixes, a call cut in two, the notes of a signal and of
// the end.
const char TRACE[] =
    "101 execve(\"/bin/termset\", [\"termset\"], 0x7ffc /* 5 vars */) = 0\n"
    "101 write(1, \"screen\", 6)          = 6\n"
    "101 read(0, \"R\", 1)                 = 1\n"
    "101 write(1, \"R\", 1)                = 1\n"
    "101 read(0,  <unfinished ...>\n"
    "101 --- SIGWINCH {si_signo=SIGWINCH, si_code=SI_KERNEL} ---\n"
    "101 <... read resumed>\"\\r\", 1)      = 1\n"
    "101 lseek(5, 0, SEEK_SET)            = 0\n"
    "101 read(5, \"...\", 628)             = 628\n"
    "101 write(1, \"page 2\", 6)          = 6\n"
    "101 read(0, \"Q\", 1)                 = 1\n"
    "101 exit_group(0)                    = ?\n"
    "101 +++ exited with 0 +++\n";

TEST(TraceCalls, CountTheStartUpAndACommandOncePerCall) {
    const std::vector<std::string> calls = trace_calls(TRACE);
    // The trace has 13 lines. The signal and the exit note are dropped and the two halves of the
    // read become one, which leaves 10.
    ASSERT_EQ(calls.size(), 10u);
    // execve, write and the read of "R" make 3, the wait included.
    EXPECT_EQ(calls_to_first_wait(calls), 3);
    // The read cut in two is one call, and its Enter starts the count.
    EXPECT_EQ(calls[4], "read(0, \"\\r\", 1)      = 1");
    // From the Enter at position 4 come lseek, read(5), write and the read of "Q". The read of
    // descriptor 5 is a call but not a wait, or the count would stop at 2.
    EXPECT_EQ(calls_for_command(calls), 4);
}

TEST(TraceCalls, ACommandCountsFromItsEnterToTheNextWait) {
    const std::vector<std::string> calls = trace_calls(
        "7 read(0, \"R\", 1) = 1\n"
        "7 read(0, \"\\r\", 1) = 1\n"
        "7 lseek(5, 0, SEEK_SET) = 0\n"
        "7 write(1, \"page 2\", 6) = 6\n"
        "7 read(0, \"Q\", 1) = 1\n");
    EXPECT_EQ(calls_to_first_wait(calls), 1);
    // Here the first wait takes the "R" and not the Enter, so the count starts one call later:
    // lseek, write and read make 3.
    EXPECT_EQ(calls_for_command(calls), 3);
    // A trace that never waits gives -1, not the number of its calls.
    EXPECT_EQ(calls_to_first_wait(trace_calls("7 write(1, \"x\", 1) = 1\n")), -1);
}

TEST(HeapUsage, ReadsValgrindsSummaryWithItsThousandsSeparators) {
    long allocations = -1, bytes = -1;
    EXPECT_TRUE(heap_usage("==9==   total heap usage: 1,222 allocs, 1,220 frees, 269,990 bytes "
                           "allocated\n",
                           allocations, bytes));
    EXPECT_EQ(allocations, 1222);
    EXPECT_EQ(bytes, 269990);
    EXPECT_TRUE(heap_usage("==9==   total heap usage: 0 allocs, 0 frees, 0 bytes allocated\n",
                           allocations, bytes));
    // A program that allocates nothing is a valid result, so it must return true with 0 and
    // replace the earlier 1222.
    EXPECT_EQ(allocations, 0);
    // Without the summary line the answer is false, which count_heap needs to leave its figures
    // unset.
    EXPECT_FALSE(heap_usage("==9== Command: floor\n", allocations, bytes));
}

TEST(SharedLibraries, LeaveOutTheLoaderAndTheVdso) {
    // The first and last lines have no arrow and must disappear; the two between them also check
    // that the leading tab is removed.
    const std::string listing =
        "\tlinux-vdso.so.1 (0x00007ffd)\n"
        "\tlibnewt.so.0.52 => /lib/x86_64-linux-gnu/libnewt.so.0.52 (0x00007f1)\n"
        "\tlibc.so.6 => /lib/x86_64-linux-gnu/libc.so.6 (0x00007f2)\n"
        "\t/lib64/ld-linux-x86-64.so.2 (0x00007f3)\n";
    EXPECT_EQ(shared_libraries(listing),
              (std::vector<std::string>{"libnewt.so.0.52", "libc.so.6"}));
}

}  // namespace
