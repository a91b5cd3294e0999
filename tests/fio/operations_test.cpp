// The FIO operations on real files in a temporary directory.
#include <string>
#include <sys/stat.h>

#include "dos_seam.h"
#include "fio/fio_initialised.h"
#include "fio/fio_slots.h"
#include "fio_fixture.h"

namespace {

using OperationsTest = FioTest;

TEST_F(OperationsTest, UnknownOperationReturnsMinusOneButStillInitialisesTheTable) {
    for (const int op : {14, 15, -1}) {
        fio_initialised = false;
        // With flags 0 no slot counts as free, so the checks below pass only if the call filled
        // the table again, from the first slot to the last.
        for (FioSlot& slot : fio_slots) slot.flags = 0;
        DosSeam seam;
        EXPECT_EQ(fio(op), -1) << op;
        EXPECT_TRUE(seam.calls.empty());
        EXPECT_EQ(fio_free_slot(), 0);
        EXPECT_EQ(fio_slots[FIO_SLOT_COUNT - 1].flags, FIO_SLOT_FREE);
    }
}

TEST_F(OperationsTest, OpenOfAMissingFileIsNotFound) {
    Name name("MISSING.DAT");
    // Starts at 7 so that the -1 below proves the failed open wrote to it.
    FioHandle handle = 7;
    EXPECT_EQ(fio(FIO_OPEN, name.text, 0, &handle), 1);
    EXPECT_EQ(handle, -1);
}

// Mode 0 looks for the file first and answers 2 if it is there. That look takes a slot, which has
// to be given back, or each refused create would use up one more.
TEST_F(OperationsTest, CreateInModeZeroKeepsAnExistingFile) {
    write_host_file("KEEP.DAT", "contents");
    Name name("KEEP.DAT");
    FioHandle handle = 7;
    EXPECT_EQ(fio(FIO_CREATE, name.text, 0, &handle), 2);
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(read_host_file("KEEP.DAT"), "contents");
    EXPECT_EQ(fio_free_slot(), 0) << "the probe's slot is free again";
}

TEST_F(OperationsTest, CreateInModeOneEmptiesAnExistingFileAndStartsAtByteZero) {
    write_host_file("CUT.DAT", "contents");
    const FioHandle handle = create("CUT.DAT");
    char probe[1];
    EXPECT_EQ(fio(FIO_READ, probe, 0, 1, handle), 5) << "nothing to read at once";
    char record[] = "ab";
    // Record number -1 writes at the current position, so the seek puts "ab" at byte 0 whatever
    // the failed read did.
    ASSERT_EQ(fio(FIO_SEEK, handle, 0), 0);
    ASSERT_EQ(fio(FIO_WRITE, record, -1, 2, handle), 0);
    // What is written after a create stays out of the named file until FIO_CLOSE, so a run that
    // ends early leaves the old contents in place.
    EXPECT_EQ(read_host_file("CUT.DAT"), "contents") << "the committed file until the close";
    ASSERT_EQ(fio(FIO_CLOSE, handle), 0);
    EXPECT_EQ(read_host_file("CUT.DAT"), "ab");
}

TEST_F(OperationsTest, CreateInModeZeroMakesAMissingFile) {
    Name name("NEW.DAT");
    FioHandle handle = -1;
    EXPECT_EQ(fio(FIO_CREATE, name.text, 0, &handle), 0);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(fio(FIO_CLOSE, handle), 0);
    Name again("NEW.DAT");
    EXPECT_EQ(fio(FIO_OPEN, again.text, 0, &handle), 0) << "found by its name";
}

// The slot is looked for before DOS is asked anything. That is why a mode 0 create of an existing
// file answers 13 here and not 2: it has no slot to look with.
TEST_F(OperationsTest, FullTableRefusesOpenAndCreateWithoutAnyDosRequest) {
    for (int i = 0; i < FIO_SLOT_COUNT; ++i) {
        write_host_file("F" + std::to_string(i), "");
        EXPECT_EQ(open("F" + std::to_string(i)), i);
    }
    // Set up after the loop, so the opens that fill the table are not in its log.
    DosSeam seam;
    Name existing("F0");
    Name fresh("FRESH.DAT");
    FioHandle handle = 7;
    EXPECT_EQ(fio(FIO_OPEN, existing.text, 0, &handle), 13);
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(fio(FIO_CREATE, fresh.text, 1, &handle), 13);
    EXPECT_EQ(fio(FIO_CREATE, existing.text, 0, &handle), 13);
    EXPECT_EQ(handle, -1);
    EXPECT_TRUE(seam.calls.empty());
    EXPECT_FALSE(host_file_exists("FRESH.DAT"));
}

TEST_F(OperationsTest, CloseAnswersTwelveForAHandleThatNamesNoFile) {
    write_host_file("A.DAT", "");
    const FioHandle handle = open("A.DAT");
    EXPECT_EQ(fio(FIO_CLOSE, handle), 0);
    EXPECT_EQ(fio(FIO_CLOSE, handle), 12);
    // An unused slot and a number outside the table, such as -1, get the same answer.
    for (const int bad : {17, 20, -1, 5}) EXPECT_EQ(fio(FIO_CLOSE, bad), 12) << bad;
}

TEST_F(OperationsTest, HandlesAreReusedLowestFirst) {
    write_host_file("A.DAT", "");
    write_host_file("B.DAT", "");
    write_host_file("C.DAT", "");
    EXPECT_EQ(open("A.DAT"), 0);
    EXPECT_EQ(open("B.DAT"), 1);
    EXPECT_EQ(fio(FIO_CLOSE, 0), 0);
    // Slot 1 is still taken by B.DAT; the new file gets the freed 0, not the next unused 2.
    EXPECT_EQ(open("C.DAT"), 0);
}

TEST_F(OperationsTest, RecordsAreAddressedByNumberAndLength) {
    write_host_file("REC.DAT", "aaaabbbbccccdddd");
    const FioHandle handle = open("REC.DAT");
    char record[5] = {};
    // A record starts at number times length: record 2 of length 4 is bytes 8 to 11, "cccc". The
    // read leaves the position at 12, where the next one, with -1, goes on.
    ASSERT_EQ(fio(FIO_READ, record, 2, 4, handle), 0);
    EXPECT_STREQ(record, "cccc");
    ASSERT_EQ(fio(FIO_READ, record, -1, 4, handle), 0) << "-1 reads on behind the last record";
    EXPECT_STREQ(record, "dddd");
    char byte[2] = {};
    // The length belongs to the call, not to the handle: record 9 of length 1 is byte 9, in the
    // middle of "cccc".
    ASSERT_EQ(fio(FIO_READ, byte, 9, 1, handle), 0);
    EXPECT_STREQ(byte, "c");

    char replacement[] = "XXXX";
    ASSERT_EQ(fio(FIO_WRITE, replacement, 1, 4, handle), 0);
    // Unlike a file from FIO_CREATE, an opened one shows its writes on the host before it is
    // closed.
    EXPECT_EQ(read_host_file("REC.DAT"), "aaaaXXXXccccdddd");
}

TEST_F(OperationsTest, SeekThenReadsWithoutRecordNumberDeliverSuccessiveRecords) {
    write_host_file("REC.DAT", "aaabbbccc");
    const FioHandle handle = open("REC.DAT");
    char record[4] = {};
    // Reads the last record, which leaves the position at the end, byte 9. The reads with -1 can
    // then deliver "aaa" and "bbb" only if the seek really went back to 0.
    ASSERT_EQ(fio(FIO_READ, record, 2, 3, handle), 0);
    ASSERT_EQ(fio(FIO_SEEK, handle, 0), 0);
    ASSERT_EQ(fio(FIO_READ, record, -1, 3, handle), 0);
    EXPECT_STREQ(record, "aaa");
    ASSERT_EQ(fio(FIO_READ, record, -1, 3, handle), 0);
    EXPECT_STREQ(record, "bbb");
}

TEST_F(OperationsTest, ReadPastTheEndFailsWithTheBytesThatWereThere) {
    write_host_file("SHORT.DAT", "abcdef");
    const FioHandle handle = open("SHORT.DAT");
    // Eight dots and the ending zero. Six bytes arrive, and the two dots left over show that the
    // rest of the buffer is untouched.
    char record[9] = "........";
    EXPECT_EQ(fio(FIO_READ, record, 0, 8, handle), 5);
    EXPECT_STREQ(record, "abcdef..");
    EXPECT_EQ(fio(FIO_READ, record, 6, 1, handle), 5) << "a record wholly behind the end";
}

TEST_F(OperationsTest, ZeroLengthTransfers) {
    write_host_file("Z.DAT", "abc");
    const FioHandle handle = open("Z.DAT");
    char record[2] = {};
    // A read of length 0 succeeds but still moves the position, to 5 times 0.
    EXPECT_EQ(fio(FIO_READ, record, 5, 0, handle), 0);
    ASSERT_EQ(fio(FIO_READ, record, -1, 1, handle), 0);
    EXPECT_EQ(record[0], 'a') << "record 5 of length 0 is byte 0";
    // A DOS write with count 0 sets the file's length to the position, and record 1 of length 0 is
    // byte 0, so passing this on would empty the file. It has to fail with the contents kept.
    EXPECT_EQ(fio(FIO_WRITE, record, 1, 0, handle), 5);
    EXPECT_EQ(read_host_file("Z.DAT"), "abc");
}

TEST_F(OperationsTest, OpenForAppendingWritesBehindTheEnd) {
    write_host_file("LOG.DAT", "one");
    const FioHandle handle = open("LOG.DAT", 2);
    char more[] = "two";
    // Mode 2 leaves the position at the end, byte 3, and -1 writes there. A record number would
    // address from the start of the file again.
    ASSERT_EQ(fio(FIO_WRITE, more, -1, 3, handle), 0);
    EXPECT_EQ(read_host_file("LOG.DAT"), "onetwo");
}

TEST_F(OperationsTest, OpenModeZeroStillAllowsWriting) {
    write_host_file("CONFIG.SYS", "FILES=8\r\n");
    const FioHandle handle = open("CONFIG.SYS", 0);
    char text[] = "FILES=9";
    ASSERT_EQ(fio(FIO_WRITE, text, 0, 7, handle), 0);
    // Seven bytes replace seven; the line end behind them stays, as writing does not shorten the
    // file.
    EXPECT_EQ(read_host_file("CONFIG.SYS"), "FILES=9\r\n");
}

TEST_F(OperationsTest, TransfersAndSeekOnAHandleThatNamesNoFile) {
    char record[4] = {};
    EXPECT_EQ(fio(FIO_READ, record, 0, 4, 3), 12);
    // With -1 there is no record to seek to, so the handle has to be checked on this path too.
    EXPECT_EQ(fio(FIO_READ, record, -1, 4, 3), 12);
    EXPECT_EQ(fio(FIO_WRITE, record, 0, 4, 17), 12);
    EXPECT_EQ(fio(FIO_SEEK, 3, 0), 12);
    EXPECT_EQ(fio(FIO_SEEK, -1, 10), 12);
}

TEST_F(OperationsTest, OperationsWithAFixedAnswer) {
    DosSeam seam;
    // Handle 3 is not open, and the next call passes negative numbers; these operations answer 0
    // without checking their arguments.
    EXPECT_EQ(fio(FIO_LOCK, 3, 628, 9), 0);
    EXPECT_EQ(fio(FIO_UNLOCK, -1, 628, -4), 0);
    EXPECT_EQ(fio(FIO_NOOP8, 1, 2, 3), 0);
    EXPECT_EQ(fio(FIO_NOOP9), 0);
    EXPECT_EQ(fio(FIO_STATION), 99);
    Name program("menu.exe");
    EXPECT_EQ(fio(FIO_RUN, program.text), 0);
    EXPECT_TRUE(seam.calls.empty());
}

TEST_F(OperationsTest, DeleteRemovesTheFileOrSaysWhy) {
    write_host_file("GONE.DAT", "x");
    // Given in small letters, it still finds GONE.DAT because fio turns it into capitals first.
    Name gone("gone.dat");
    EXPECT_EQ(fio(FIO_DELETE, gone.text), 0);
    EXPECT_FALSE(host_file_exists("GONE.DAT"));
    EXPECT_EQ(fio(FIO_DELETE, gone.text), 1);
}

// The operations that take a name leave it in capitals, failed or not.
TEST_F(OperationsTest, NamesAreUpperCasedInPlace) {
    write_host_file("EXISTS.DAT", "");
    struct Case {
        int op;
        const char* name;
        int expected;
    };
    // The rows depend on their order: new-1.dat is made by the third and deleted by the fifth.
    const Case cases[] = {
        {FIO_OPEN, "exists.dat", 0},   {FIO_OPEN, "nofile.dat", 1},
        {FIO_CREATE, "new-1.dat", 0},  {FIO_CREATE, "nodir\\x.dat", 9},
        {FIO_DELETE, "new-1.dat", 0},  {FIO_DELETE, "nofile.dat", 1},
        {FIO_RUN, "setup.exe", 0},
    };
    for (const Case& c : cases) {
        Name name(c.name);
        FioHandle handle = -1;
        // Delete and run take just the name; open and create also take a mode and a place for the
        // handle.
        const int result = c.op == FIO_DELETE || c.op == FIO_RUN ? fio(c.op, name.text)
                                                                 : fio(c.op, name.text, 1, &handle);
        EXPECT_EQ(result, c.expected) << c.name;
        std::string upper = c.name;
        // Only a to z change, by 32, as from 97 to 65; digits, the dash, the dot and the backslash
        // stay as they are.
        for (char& ch : upper) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
        EXPECT_STREQ(name.text, upper.c_str());
        // Ends the create before a later row deletes the same file.
        if (handle >= 0) fio(FIO_CLOSE, handle);
    }
}

// Arguments that are missing or of the wrong kind read as nothing.
TEST_F(OperationsTest, MissingArgumentsAreHarmless) {
    EXPECT_EQ(fio(FIO_OPEN), 1) << "no name";
    EXPECT_EQ(fio(FIO_CLOSE), 12) << "handle 0, not open";
    write_host_file("A.DAT", "abcd");
    const FioHandle handle = open("A.DAT");
    EXPECT_EQ(fio(FIO_READ, 0, 0, 4, handle), 11) << "no buffer to read into";
    // Missing arguments read as 0, and handle 0 is A.DAT, open by now. This is thus a write of
    // length 0 to a real file, refused with 5, where the close above met an empty slot and got 12.
    EXPECT_EQ(fio(FIO_WRITE), 5) << "nothing to write to handle 0";
    char record[4] = {};
    EXPECT_EQ(fio(FIO_READ, record, 0, 4, handle), 0);
    // Starts at 5 to show that a create refused for its name still sets the handle to -1.
    FioHandle out = 5;
    EXPECT_EQ(fio(FIO_CREATE, 7, 1, &out), 11) << "an integer is no name";
    EXPECT_EQ(out, -1);

    const char fixed[4] = {'w', 'x', 'y', 'z'};
    // A write only reads from its buffer, so a constant one is accepted here, while the read below
    // has to refuse it.
    EXPECT_EQ(fio(FIO_WRITE, static_cast<const void*>(fixed), 0, 4, handle), 0);
    EXPECT_EQ(read_host_file("A.DAT"), "wxyz");
    EXPECT_EQ(fio(FIO_READ, static_cast<const void*>(fixed), 0, 4, handle), 11)
        << "a constant buffer cannot be read into";
}

}  // namespace
