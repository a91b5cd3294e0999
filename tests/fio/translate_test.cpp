// Every DOS error code that an operation can meet, and what fio answers.
#include <string>

#include "dos_seam.h"
#include "fio/fio_translate.h"
#include "fio_fixture.h"

namespace {

// Checks the translation of DOS error codes into fio errors from one table, in two ways. Each row
// is first given to fio_translate directly. Where an operation can meet the code in a request of
// its own, the row is then run through fio() with a DosSeam failing that request, which shows that
// the code reaches the translation unchanged. The fixture opens a real file for the operations
// that need a handle and closes it after the seam has gone.
struct TranslationCase {
    int op;
    int dos_code;  // answer of the failing request, or an internal code
    int expected;
};

// op, DOS code -> FIO error. Close, lock and unlock never see a DOS code
// from their steps, so their rows are checked on fio_translate itself.
const TranslationCase translation_cases[] = {
    {FIO_CREATE, 82, 3}, {FIO_CREATE, 5, 8},   {FIO_CREATE, 3, 9},   {FIO_CREATE, 15, 9},
    {FIO_CREATE, 8, 2},  {FIO_CREATE, 128, 7}, {FIO_CREATE, 153, 3}, {FIO_CREATE, 152, 9},
    {FIO_CREATE, 255, 7}, {FIO_CREATE, 2, 11},

    {FIO_DELETE, 2, 1}, {FIO_DELETE, 5, 8}, {FIO_DELETE, 3, 9}, {FIO_DELETE, 4, 13},
    {FIO_DELETE, 128, 7}, {FIO_DELETE, 255, 11},

    {FIO_OPEN, 2, 1},   {FIO_OPEN, 3, 9},    {FIO_OPEN, 4, 13},  {FIO_OPEN, 15, 9},
    {FIO_OPEN, 128, 7}, {FIO_OPEN, 129, 13}, {FIO_OPEN, 152, 9}, {FIO_OPEN, 255, 1},
    {FIO_OPEN, 5, 11},

    {FIO_CLOSE, 6, 1}, {FIO_CLOSE, 2, 8}, {FIO_CLOSE, 5, 11},

    {FIO_READ, 25, 5}, {FIO_READ, 30, 5}, {FIO_READ, 24, 9}, {FIO_READ, 162, 6},
    {FIO_READ, 29, 11},

    {FIO_WRITE, 19, 9}, {FIO_WRITE, 29, 9}, {FIO_WRITE, 30, 11},

    {FIO_LOCK, 4, 5},   {FIO_LOCK, 6, 5},     {FIO_LOCK, 8, 6},     {FIO_LOCK, 24, 9},
    {FIO_LOCK, 162, 6}, {FIO_LOCK, 255, 6},   {FIO_LOCK, 2, 11},
    {FIO_UNLOCK, 4, 5}, {FIO_UNLOCK, 6, 5},   {FIO_UNLOCK, 8, 6},   {FIO_UNLOCK, 24, 9},
    {FIO_UNLOCK, 162, 6}, {FIO_UNLOCK, 255, 6}, {FIO_UNLOCK, 2, 11},

    // No list: every DOS failure is 11.
    {FIO_SEEK, 2, 11}, {FIO_SEEK, 6, 11}, {FIO_SEEK, 25, 11},

    // Internal codes come before any list.
    {FIO_CREATE, -13, 13}, {FIO_OPEN, -13, 13}, {FIO_READ, -5, 5}, {FIO_WRITE, -5, 5},
    {FIO_SEEK, -12, 12}, {FIO_CLOSE, -12, 12}, {FIO_STATION, -12, 12},
};

class TranslateTest : public FioTest {
protected:
    // Runs op with its DOS request failing with the code; fio's result.
    int run_failing(int op, int code) {
        // The file is written and opened before the seam exists, so these requests are not counted
        // as part of the operation.
        write_host_file("DATA.DAT", "0123456789");
        const FioHandle handle = open("DATA.DAT");
        // The seam lives inside run_with_seam and ends with it, so the close below does not meet
        // the failure set there.
        const int result = run_with_seam(op, code, handle);
        fio(FIO_CLOSE, handle);
        return result;
    }

    static int run_with_seam(int op, int code, FioHandle handle) {
        DosSeam seam;
        Name name("data.dat");
        char buffer[4] = {};
        // Starts as 0, a possible handle, so that finding -1 proves the failed call wrote it.
        FioHandle handle_out = 0;
        int result = -1;
        // The arguments make the failing request the first one sent: create with 1 skips the probe
        // for an existing file, open with mode 0 does not seek to the end, and record number -1
        // spares read and write their positioning.
        switch (op) {
            case FIO_CREATE:
                seam.fail(DOS_CREATE, code);
                result = fio(FIO_CREATE, name.text, 1, &handle_out);
                EXPECT_EQ(handle_out, -1);
                break;
            case FIO_OPEN:
                seam.fail(DOS_OPEN, code);
                result = fio(FIO_OPEN, name.text, 0, &handle_out);
                EXPECT_EQ(handle_out, -1);
                break;
            case FIO_DELETE: seam.fail(DOS_DELETE, code); result = fio(FIO_DELETE, name.text); break;
            case FIO_READ: seam.fail(DOS_READ, code); result = fio(FIO_READ, buffer, -1, 4, handle); break;
            case FIO_WRITE: seam.fail(DOS_WRITE, code); result = fio(FIO_WRITE, buffer, -1, 4, handle); break;
            case FIO_SEEK: seam.fail(DOS_SEEK, code); result = fio(FIO_SEEK, handle, 0); break;
            default: ADD_FAILURE() << "no failing request for op " << op;
        }
        // Catches an operation that asks DOS for more after its request has failed.
        EXPECT_EQ(seam.calls.size(), 1u) << "one request, the failing one";
        return result;
    }
};

TEST_F(TranslateTest, EveryOperationAndCodeGivesItsFioError) {
    for (const TranslationCase& c : translation_cases) {
        SCOPED_TRACE("op " + std::to_string(c.op) + ", code " + std::to_string(c.dos_code));
        EXPECT_EQ(fio_translate(c.op, c.dos_code), c.expected);
        // Negative codes are fio's own and no DOS request answers them, so {FIO_READ, -5, 5} stops
        // at the direct check, while {FIO_OPEN, 5, 11} is also run through fio().
        const bool has_failing_request = c.dos_code > 0 && c.op != FIO_CLOSE && c.op != FIO_LOCK &&
                                         c.op != FIO_UNLOCK;
        if (!has_failing_request) continue;
        EXPECT_EQ(run_failing(c.op, c.dos_code), c.expected);
    }
}

}  // namespace
