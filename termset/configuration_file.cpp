#include "termset/configuration_file.h"

#include "runtime/text.h"
#include "termset/state.h"

namespace {

struct DefaultTerminal {
    const char* name;
    uint16_t compared;  // the leading bytes of a catalog name that must match
};

constexpr DefaultTerminal PC_DEFAULT = {"IBM Pc", 6};
constexpr DefaultTerminal MULTIUSER_DEFAULT = {"Televideo 925", 13};

FioHandle new_file = -1;

// The file is made whole or not at all: the report undoes its creation (the
// file is neither closed nor committed before), so that the next run creates
// it afresh instead of failing on a short file.
void write_record(int32_t record) {
    const int error = fio(FIO_WRITE, static_cast<void*>(record_buffer), record, RECORD_SIZE, new_file);
    if (error != 0) report_fio_error(static_cast<int16_t>(error), configuration_file_name);
}

void read_catalog_record(int32_t record) {
    const int error = fio(FIO_READ, static_cast<void*>(record_buffer), record, RECORD_SIZE,
                          catalog_handle);
    if (error != 0) report_fio_error(static_cast<int16_t>(error), catalog_file_name);
}

// Leaves in record_buffer the first catalog entry whose name begins with the
// machine's default name, or 628 zero bytes when there is none.
void find_default_terminal() {
    const DefaultTerminal wanted = system_type == SYSTEM_TYPE_PC ? PC_DEFAULT : MULTIUSER_DEFAULT;
    if (!catalog_missing) {
        read_catalog_record(0);
        const int16_t count = catalog_entry_count(record_buffer);
        for (int16_t entry = 1; entry <= count; ++entry) {
            read_catalog_record(entry);
            if (text_compare_n(terminal_name(record_buffer), wanted.name, wanted.compared) == 0) {
                return;
            }
        }
    }
    mem_fill(record_buffer, RECORD_SIZE, 0);
}

}  // namespace

void create_configuration_file() {
    const int error = fio(FIO_CREATE, configuration_file_name, 1, &new_file);
    if (error != 0) report_fio_error(static_cast<int16_t>(error), configuration_file_name);

    mem_fill(record_buffer, RECORD_SIZE, 0);
    record_buffer[CONSOLE_COUNT_OFFSET] = static_cast<unsigned char>(CONSOLE_COUNT);
    write_record(0);

    find_default_terminal();
    for (int16_t record = 1; record <= CONSOLE_COUNT; ++record) write_record(record);

    mem_fill(record_buffer, RECORD_SIZE, 0);
    for (int16_t record = CONSOLE_COUNT + 1; record <= CONFIG_LAST_RECORD; ++record) {
        write_record(record);
    }
    // Closing commits the file; one that is not safely on the disk is a
    // failure too.
    const int closed = fio(FIO_CLOSE, new_file);
    new_file = -1;
    if (closed != 0) report_fio_error(static_cast<int16_t>(closed), configuration_file_name);
}
