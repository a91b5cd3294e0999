// A CONFIGUR.DAT whose creation fails part way is removed before the report,
// so that the next run creates it afresh.
#include "fio/fio.h"
#include "scripted_host.h"
#include "termset/configuration_file.h"
#include "termset/state.h"

namespace {

constexpr std::size_t RECORD = 628;

// Each 628-byte record goes out in two DOS writes, of 512 and 116 bytes.
struct CreationFailure {
    const char* what;
    int failing_write;  // counted from 0 over the DOS write requests
    int dos_error;      // 0: the write comes out one byte short
    int fio_error;
};

int run_creation() {
    try {
        create_configuration_file();
    } catch (const ProgramEnded& ended) {
        return ended.status;
    }
    return -1;
}

std::string report(int fio_error, const std::string& file) {
    return "\r\n\r\nFIO ERROR #" + std::to_string(fio_error) + " while accessing file " + file +
           "\r\n\r\n";
}

void PrintTo(const CreationFailure& c, std::ostream* os) { *os << c.what; }

class ConfigurationFileFailure : public ScriptedHost,
                                 public ::testing::WithParamInterface<CreationFailure> {};

TEST_P(ConfigurationFileFailure, LeavesNoFileAndTheNextCreationIsComplete) {
    const CreationFailure& c = GetParam();
    catalog_missing = true;
    keys("k");
    plant({DOS_WRITE, "CONFIGUR.DAT", "", c.failing_write, c.dos_error});

    EXPECT_EQ(run_creation(), 2);
    EXPECT_EQ(console(), report(c.fio_error, "CONFIGUR.DAT"));
    EXPECT_FALSE(file_exists("CONFIGUR.DAT"));

    clear_fault();
    EXPECT_EQ(run_creation(), -1);
    const std::string file = read_file("CONFIGUR.DAT");
    ASSERT_EQ(file.size(), 65 * RECORD);
    EXPECT_EQ(file[0], '\x20');
    EXPECT_EQ(file.find_first_not_of('\0', 1), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    PartWay, ConfigurationFileFailure,
    ::testing::Values(CreationFailure{"Header", 0, 29, 9},
                      CreationFailure{"ConsoleRecord", 2 * 5, 19, 9},
                      CreationFailure{"SpareRecord", 2 * 40 + 1, 29, 9},
                      CreationFailure{"LastRecordDiskFull", 2 * 64 + 1, 0, 5}),
    [](const auto& info) { return std::string(info.param.what); });

class CatalogReadDuringCreation : public ScriptedHost {};

TEST_F(CatalogReadDuringCreation, FailingAfterTheHeaderLeavesNoConfigurationFile) {
    std::string catalog(2 * RECORD, '\0');
    catalog[0] = 3;  // three entries promised, one present
    catalog.replace(RECORD, 7, "Wyse 50");
    write_file("SCRNDEF.DAT", catalog);
    char name[] = "SCRNDEF.DAT";
    ASSERT_EQ(fio(FIO_OPEN, name, 0, &catalog_handle), 0);
    keys("k");

    EXPECT_EQ(run_creation(), 2);
    EXPECT_EQ(console(), report(5, "SCRNDEF.DAT"));
    EXPECT_FALSE(file_exists("CONFIGUR.DAT"));
    EXPECT_EQ(read_file("SCRNDEF.DAT"), catalog);
}

}  // namespace
