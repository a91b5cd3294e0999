/*
 * Finds this console's record number, opens the catalog and the configuration file, and fills the
 * shared state with the catalog's version and count and the current terminal name. Both records
 * pass through the one record_buffer, so each is decoded before the next read overwrites it.
 */
#include "termset/startup.h"

#include "platform/host.h"
#include "runtime/program.h"
#include "runtime/text.h"
#include "termset/config_sys.h"
#include "termset/configuration_file.h"
#include "termset/record_view.h"
#include "termset/state.h"

namespace {

constexpr char DEFAULT_VERSION[] = "01.00";
// The functions that fill these two arrays get no size, so the lengths must agree here.
static_assert(sizeof catalog_version == CATALOG_VERSION_SHOWN + 1);
static_assert(sizeof current_terminal == TERMINAL_NAME_LENGTH + 1);

void read_record(FioHandle handle, int32_t record, char* file_name) {
    const int error = fio(FIO_READ, static_cast<void*>(record_buffer), record, RECORD_SIZE, handle);
    // The report does not return, so callers can decode the buffer without a check.
    if (error != 0) report_fio_error(static_cast<int16_t>(error), file_name);
}

void open_catalog() {
    catalog_missing = false;
    const int error = fio(FIO_OPEN, catalog_file_name, 0, &catalog_handle);
    if (error == 1) {
        // The screen lists no terminal then; the operator learns why.
        catalog_missing = true;
        host().diagnostic(catalog_file_name, "not found in the current directory: the catalog lists no terminal");
    } else if (error != 0) {
        report_fio_error(static_cast<int16_t>(error), catalog_file_name);
    }
}

void open_configuration_file() {
    int error = fio(FIO_OPEN, configuration_file_name, 1, &config_handle);
    if (error == 1) {
        create_configuration_file();
        // The second result replaces the 1, so a failed retry is reported below.
        error = fio(FIO_OPEN, configuration_file_name, 1, &config_handle);
    } else if (error == 7) {
        // Ends with exit_status as start_up left it, so that must be settled before this open.
        program_exit(exit_status);
    }
    if (error != 0) report_fio_error(static_cast<int16_t>(error), configuration_file_name);
}

void read_catalog_header() {
    // Without a catalog the handle is still -1, so nothing is read; the count becomes -1, not 0.
    if (catalog_missing) {
        catalog_version[0] = '\0';
        catalog_count = -1;
        return;
    }
    read_record(catalog_handle, 0, catalog_file_name);
    catalog_version_shown(record_buffer, catalog_version);
    catalog_count = catalog_entry_count(record_buffer);
}

void read_console_record() {
    read_record(config_handle, console_record, configuration_file_name);
    console_terminal_shown(record_buffer, current_terminal);
}

}  // namespace

void start_up() {
    text_copy(program_version, DEFAULT_VERSION);
    station_number = static_cast<int16_t>(fio(FIO_STATION));
    // Station 99 gives record 1, as station 0 does; station 3 gives record 4.
    console_record = station_number == SINGLE_USER_STATION
                         ? int16_t{1}
                         : static_cast<int16_t>(static_cast<uint16_t>(station_number) + 1u);
    if (system_type == SYSTEM_TYPE_PC) {
        check_config_sys();
    } else {
        exit_status = 0;
    }
    open_catalog();
    open_configuration_file();
    read_catalog_header();
    read_console_record();
}
