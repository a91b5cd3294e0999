// The file table and the DOS-level steps, watched through the request seam.
#include <cstring>
#include <string>

#include "dos_seam.h"
#include "fio/fio_doscall.h"
#include "fio/fio_dos.h"
#include "fio/fio_end_of_file.h"
#include "fio/fio_last_error.h"
#include "fio/fio_slots.h"
#include "fio_fixture.h"

namespace {

using StepsTest = FioTest;

// Drives the file table, the single DOS steps and whole fio calls against host files, while a
// DosSeam records the DOS requests and, where a test needs it, fails or answers them itself. Most
// tests write and open their files first and set up the seam afterwards, so that its call list
// holds just the requests under test. A failing step answers -1 and leaves its reason in
// fio_last_error, whereas fio() answers an error number made from that reason. fio_free_slot()
// then tells whether a call took, kept or gave back a slot.
TEST_F(StepsTest, SlotLookupRefusesHandlesThatNameNoOpenFile) {
    write_host_file("A.DAT", "");
    ASSERT_EQ(open("A.DAT"), 0);
    // Cut to 16 bits, 65536 + 1 becomes 1, which is refused because slot 1 holds no open file;
    // 65536 becomes 0 and finds the open one below.
    for (const int handle : {-1, 17, 1, 16, 65536 + 1}) {
        // Cleared in each round, so that the code left by the previous handle cannot satisfy the
        // check.
        fio_last_error = 0;
        EXPECT_EQ(fio_slot(handle), nullptr) << handle;
        EXPECT_EQ(fio_last_error, FIO_BAD_HANDLE);
    }
    EXPECT_EQ(fio_slot(0), &fio_slots[0]);
    EXPECT_EQ(fio_slot(65536), &fio_slots[0]) << "handles are 16 bits wide";
}

TEST_F(StepsTest, EighteenthOpenFindsNoSlotAndAsksNothing) {
    write_host_file("A.DAT", "");
    Name name("A.DAT");
    // Opening one name repeatedly still takes a new slot each time, and the slots are handed out
    // upwards from 0.
    for (int i = 0; i < FIO_SLOT_COUNT; ++i) EXPECT_EQ(fio_dos_open(name.text), i);
    // Set up once the table is full, so the empty call list at the end shows that the slot is
    // looked for before DOS is asked.
    DosSeam seam;
    EXPECT_EQ(fio_dos_open(name.text), -1);
    EXPECT_EQ(fio_last_error, FIO_NO_SLOT);
    EXPECT_EQ(fio_dos_create(name.text), -1);
    EXPECT_EQ(fio_last_error, FIO_NO_SLOT);
    EXPECT_TRUE(seam.calls.empty());
}

TEST_F(StepsTest, FailedCreateOrOpenLeavesTheTableAsItWas) {
    write_host_file("A.DAT", "");
    ASSERT_EQ(open("A.DAT"), 0);
    DosSeam seam;
    // The two codes differ, so the second check cannot pass on the code that the failed create
    // left behind.
    seam.fail(DOS_CREATE, 5);
    seam.fail(DOS_OPEN, 2);
    Name name("B.DAT");
    EXPECT_EQ(fio_dos_create(name.text), -1);
    EXPECT_EQ(fio_last_error, 5);
    EXPECT_EQ(fio_dos_open(name.text), -1);
    EXPECT_EQ(fio_last_error, 2);
    // A.DAT holds slot 0, so slot 1 is still free provided neither failed call kept it.
    EXPECT_EQ(fio_free_slot(), 1);
}

TEST_F(StepsTest, SlotKeepsTheNameCutToSeventyNineCharacters) {
    const std::string long_name(100, 'L');
    const std::string short_name = "S.DAT";
    write_host_file(long_name, "");
    write_host_file(short_name, "");
    DosSeam seam;
    const FioHandle first = open(long_name);
    ASSERT_EQ(seam.count(DOS_OPEN), 1);
    EXPECT_EQ(seam.of(DOS_OPEN)[0].name, long_name) << "DOS is given the whole name";
    EXPECT_EQ(std::string(fio_slots[first].name), std::string(79, 'L'));
    EXPECT_EQ(fio_slots[first].name[79], '\0');

    // The same slot is used again for a shorter name. "S.DAT" fills bytes 0 to 4, so everything
    // from byte 5 on must be zero, with none of the earlier L's left.
    fio(FIO_CLOSE, first);
    ASSERT_EQ(open(short_name), first);
    EXPECT_STREQ(fio_slots[first].name, "S.DAT");
    for (int i = 5; i < FIO_NAME_SIZE; ++i) ASSERT_EQ(fio_slots[first].name[i], '\0') << i;
}

TEST_F(StepsTest, ReadOfNothingAsksNothing) {
    write_host_file("A.DAT", "abc");
    const FioHandle handle = open("A.DAT");
    DosSeam seam;
    // An arbitrary mark: a transfer of length 0 must neither set nor clear the last error.
    fio_last_error = 77;
    char buffer[1];
    EXPECT_EQ(fio_dos_read(handle, buffer, 0), 0);
    EXPECT_EQ(fio_dos_write(handle, buffer, 0), 0);
    EXPECT_EQ(fio_last_error, 77);
    EXPECT_TRUE(seam.calls.empty());
}

TEST_F(StepsTest, TransfersGoInPiecesOfAtMost512Bytes) {
    // 1256 is 2 x 628, so record 1 covers bytes 628 to 1255 and can be read in full.
    write_host_file("REC.DAT", std::string(1256, 'r'));
    const FioHandle handle = open("REC.DAT");
    char record[628];
    DosSeam seam;
    ASSERT_EQ(fio(FIO_READ, record, 1, 628, handle), 0);
    ASSERT_EQ(fio(FIO_WRITE, record, 0, 628, handle), 0);
    for (const uint8_t function : {DOS_READ, DOS_WRITE}) {
        const auto pieces = seam.of(function);
        ASSERT_EQ(pieces.size(), 2u);
        // 628 bytes go as 512 + 116, and the second piece carries on in the caller's buffer at
        // offset 512.
        EXPECT_EQ(pieces[0].issued.cx, 512);
        EXPECT_EQ(pieces[1].issued.cx, 116);
        EXPECT_EQ(pieces[0].issued.data, record);
        EXPECT_EQ(pieces[1].issued.data, record + 512);
    }
    const auto seeks = seam.of(DOS_SEEK);
    ASSERT_EQ(seeks.size(), 2u);
    // Each transfer is positioned once, before its first piece: the read of record 1 at 1 x 628,
    // the write of record 0 at 0.
    EXPECT_EQ(seeks[0].issued.dx, 628);
    EXPECT_EQ(seeks[1].issued.dx, 0);
}

TEST_F(StepsTest, ShortPieceEndsTheTransfer) {
    write_host_file("REC.DAT", std::string(300, 'r'));
    const FioHandle handle = open("REC.DAT");
    char record[628] = {};
    DosSeam seam;
    // The first piece asks for 512 bytes and gets the 300 there are, so the remaining 116 are not
    // asked for. Those 300 bytes stay in the buffer although the step answers -1.
    EXPECT_EQ(fio_dos_read(handle, record, 628), -1);
    EXPECT_EQ(fio_last_error, FIO_SHORT_TRANSFER);
    ASSERT_EQ(seam.count(DOS_READ), 1);
    EXPECT_EQ(seam.calls[0].answered.ax, 300);
    EXPECT_EQ(record[299], 'r');

    // DOS reports success here but took 511 of 512 bytes, so the step has to find the shortage by
    // comparing the counts.
    seam.answer(DOS_WRITE, [](DosRequest& request) {
        request.ax = static_cast<uint16_t>(request.cx - 1);
        return 0;
    });
    EXPECT_EQ(fio_dos_write(handle, record, 628), -1);
    EXPECT_EQ(fio_last_error, FIO_SHORT_TRANSFER);
    EXPECT_EQ(seam.count(DOS_WRITE), 1);
    // The same shortage seen through fio() is error 5; record number -1 leaves the positioning
    // out.
    EXPECT_EQ(fio(FIO_WRITE, record, -1, 628, handle), 5);
}

TEST_F(StepsTest, SeekToTheEndGivesTheFileLength) {
    // 70000 does not fit in 16 bits (it is 65536 + 4464), so the answer must be put together from
    // both halves of the position.
    write_host_file("A.DAT", std::string(70000, 'x'));
    const FioHandle handle = open("A.DAT");
    EXPECT_EQ(fio_dos_seek(handle, 0, 2), 70000);
    // Origin 1 counts from the current position, which the seek before has left at 70000; the two
    // calls depend on this order.
    EXPECT_EQ(fio_dos_seek(handle, -5, 1), 69995);
}

TEST_F(StepsTest, CloseFreesTheSlotWhateverDosSays) {
    write_host_file("A.DAT", "");
    const FioHandle handle = open("A.DAT");
    DosSeam seam;
    // Code 6 is dropped altogether: the close succeeds, the last error keeps its value and the
    // slot is free again.
    seam.fail(DOS_CLOSE, 6);
    fio_last_error = 0;
    EXPECT_EQ(fio(FIO_CLOSE, handle), 0);
    EXPECT_EQ(fio_last_error, 0);
    EXPECT_EQ(fio_free_slot(), handle);
}

// A write fault is the one answer that the close passes on: the file's data
// are not safely on the disk.
TEST_F(StepsTest, CloseThatCannotCommitTheFileFailsAndStillFreesTheSlot) {
    write_host_file("A.DAT", "");
    const FioHandle handle = open("A.DAT");
    DosSeam seam;
    seam.fail(DOS_CLOSE, 29);
    EXPECT_EQ(fio(FIO_CLOSE, handle), 11);
    EXPECT_EQ(fio_free_slot(), handle);
}

// FIO_READ answers 5 for both; the reader of a text asks which it was.
TEST_F(StepsTest, TheEndOfTheFileIsToldFromAReadFault) {
    write_host_file("A.DAT", "abc");
    const FioHandle handle = open("A.DAT");
    char buffer[8];
    // Eight bytes are asked of a file of three, so the read falls short without any DOS error.
    EXPECT_EQ(fio(FIO_READ, static_cast<void*>(buffer), 0, 8, handle), 5);
    EXPECT_TRUE(fio_read_met_end_of_file());
    DosSeam seam;
    seam.fail(DOS_READ, 30);
    EXPECT_EQ(fio(FIO_READ, static_cast<void*>(buffer), 0, 1, handle), 5);
    EXPECT_FALSE(fio_read_met_end_of_file());
    // Lifts the read failure, so that the next error 5 can come from the seek alone. Record number
    // 0 matters there, as a negative one would issue no seek.
    seam.pass_through();
    seam.fail(DOS_SEEK, 25);
    EXPECT_EQ(fio(FIO_READ, static_cast<void*>(buffer), 0, 1, handle), 5);
    EXPECT_FALSE(fio_read_met_end_of_file()) << "a failed positioning";
}

TEST_F(StepsTest, DeleteOfAMissingFileLeavesDosCodeTwo) {
    Name name("none.dat");
    EXPECT_EQ(fio_dos_delete(name.text), -1);
    EXPECT_EQ(fio_last_error, 2);
    // The name is put into upper case in the caller's own buffer, even though the delete fails, so
    // the buffer must be writable.
    EXPECT_STREQ(name.text, "NONE.DAT");
}

TEST_F(StepsTest, CreateAsksForTheFileThenReopensIt) {
    DosSeam seam;
    create("NEW.DAT");
    ASSERT_EQ(seam.calls.size(), 3u);
    EXPECT_EQ(seam.calls[0].issued.ax, fio_dos_ax(DOS_CREATE));
    EXPECT_EQ(seam.calls[0].issued.cx, 0);
    EXPECT_EQ(seam.calls[1].function(), DOS_CLOSE);
    // The close must name the handle that DOS gave back in AX for the create, not an fio slot
    // number.
    EXPECT_EQ(seam.calls[1].issued.bx, seam.calls[0].answered.ax);
    EXPECT_EQ(seam.calls[2].issued.ax, fio_dos_ax(DOS_OPEN, 2));

    seam.forget();
    Name existing("NEW.DAT");
    FioHandle handle = 3;
    // With 0 as the third argument an existing file is kept: the probe opens it, finds it there,
    // closes it and answers 2, and no create request is sent.
    EXPECT_EQ(fio(FIO_CREATE, existing.text, 0, &handle), 2);
    ASSERT_EQ(seam.calls.size(), 2u) << "the probe only";
    EXPECT_EQ(seam.calls[0].function(), DOS_OPEN);
    EXPECT_EQ(seam.calls[1].function(), DOS_CLOSE);
}

TEST_F(StepsTest, CreateWhoseReopenFailsTakesNoSlot) {
    DosSeam seam;
    // The create itself goes through and just the reopening fails, with code 5, which counts as 8
    // for a create.
    seam.fail(DOS_OPEN, 5);
    Name name("NEW.DAT");
    // Starts at a value other than -1, so that the check below proves the call wrote it.
    FioHandle handle = 3;
    EXPECT_EQ(fio(FIO_CREATE, name.text, 1, &handle), 8);
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(fio_free_slot(), 0);
    EXPECT_EQ(seam.count(DOS_CLOSE), 1) << "the created file was closed";
}

// Record n of length L starts at n x L, wrapping in 32 bits; a negative n
// asks for no positioning.
TEST_F(StepsTest, RecordOffsetTravelsInCxDx) {
    write_host_file("A.DAT", "");
    const FioHandle handle = open("A.DAT");
    // CX carries the high half of the offset and DX the low half. For example, 0x10000 x 0x10 is
    // 0x100000, so CX is 0x10 and DX 0; 0x7FFFFFFF x 628 wraps to -628, which is 0xFFFFFD8C.
    struct Case {
        int32_t n;
        int16_t length;
        uint16_t cx, dx;
    };
    const Case cases[] = {
        {3, 628, 0, 1884},
        {0x10000, 0x10, 0x10, 0},
        {0x10000, 0x7FFF, 0x7FFF, 0},
        {0x20000, 0x7FFF, 0xFFFE, 0},   // beyond 2^31: negative
        {2, -1, 0xFFFF, 0xFFFE},         // the length is signed
        {0x7FFFFFFF, 628, 0xFFFF, 0xFD8C},
    };
    char buffer[4] = {};
    for (const Case& c : cases) {
        // A new seam for each case keeps the count and the first seek from mixing with those of
        // earlier cases.
        DosSeam seam;
        seam.answer(DOS_SEEK, [](DosRequest&) { return 0; });
        seam.fail(DOS_READ, 30);  // nothing lands in the buffer
        EXPECT_EQ(fio(FIO_READ, buffer, c.n, c.length, handle), 5);
        ASSERT_EQ(seam.count(DOS_SEEK), 1);
        const DosRequest seek = seam.of(DOS_SEEK)[0].issued;
        EXPECT_EQ(seek.ax, fio_dos_ax(DOS_SEEK, 0));
        EXPECT_EQ(seek.cx, c.cx) << c.n << " x " << c.length;
        EXPECT_EQ(seek.dx, c.dx) << c.n << " x " << c.length;
    }
    DosSeam seam;
    // The file is empty, so these reads fall short and give 5 by themselves; what matters is that
    // no seek was issued, down to the lowest negative number.
    EXPECT_EQ(fio(FIO_READ, buffer, -1, 4, handle), 5);
    EXPECT_EQ(fio(FIO_READ, buffer, INT32_MIN, 4, handle), 5);
    EXPECT_EQ(seam.count(DOS_SEEK), 0);
}

TEST_F(StepsTest, OpenForAppendingSeeksToTheEndAndIgnoresAFailure) {
    write_host_file("A.DAT", "abc");
    DosSeam seam;
    // Mode 3 still has to give a usable handle when its seek to the end fails.
    seam.fail(DOS_SEEK, 25);
    Name name("A.DAT");
    FioHandle handle = -1;
    EXPECT_EQ(fio(FIO_OPEN, name.text, 3, &handle), 0);
    EXPECT_EQ(handle, 0);
    ASSERT_EQ(seam.count(DOS_SEEK), 1);
    const DosRequest seek = seam.of(DOS_SEEK)[0].issued;
    EXPECT_EQ(seek.ax, fio_dos_ax(DOS_SEEK, 2));
    EXPECT_EQ(seek.cx, 0);
    EXPECT_EQ(seek.dx, 0);

    seam.forget();
    handle = -1;
    EXPECT_EQ(fio(FIO_OPEN, name.text, 1, &handle), 0);
    EXPECT_EQ(seam.count(DOS_SEEK), 0) << "mode 1 does not append";
}

TEST_F(StepsTest, PrintIsOneUnsplitRequestAnsweredUntranslated) {
    // 700 bytes is more than the 512 at which a file transfer is split, so a single request shows
    // that printing takes another path.
    char text[700] = {};
    DosSeam seam;
    seam.answer(DOS_WRITE, [](DosRequest& request) {
        request.ax = 1;  // a count that is not examined
        return 0;
    });
    EXPECT_EQ(fio(FIO_PRINT, text, 700), 0);
    ASSERT_EQ(seam.calls.size(), 1u);
    EXPECT_EQ(seam.calls[0].issued.ax, fio_dos_ax(DOS_WRITE));
    EXPECT_EQ(seam.calls[0].issued.bx, DOS_PRINTER_HANDLE);
    EXPECT_EQ(seam.calls[0].issued.cx, 700);
    EXPECT_EQ(seam.calls[0].issued.data, text);
    // The DOS code comes back as it is: 162 stays 162 here, while a read turns it into 6.
    for (const int code : {6, 162, 255}) {
        seam.fail(DOS_WRITE, code);
        EXPECT_EQ(fio(FIO_PRINT, text, 5), code);
    }
}

TEST_F(StepsTest, DoscallWritesTheRegistersBackAndAnswersTheErrorByte) {
    DosSeam seam;
    // The handler changes the registers of the request it is given, and the checks below look for
    // them in the caller's own structure.
    seam.answer(0x30, [](DosRequest& request) {
        request.bx = 0x1234;
        request.es = 0x5678;
        request.ax = 0x0153;
        return 0x53;
    });
    DosRequest request{};
    request.ax = 0x3000;
    EXPECT_EQ(fio_doscall(request), 0x53);
    EXPECT_EQ(request.bx, 0x1234);
    EXPECT_EQ(request.es, 0x5678);
}

}  // namespace
